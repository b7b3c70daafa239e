// The one-time notice before the very first game: a picture that any key or click closes.
#pragma once

#include <cstdint>

#include "modes/UWindowedMode.h"

class tAttentionMode : public tWindowedMode {
  public:
    void MouseDown(int button, int x, int y) override;
    void KeyDown(uint32_t key, int character) override;
    void ButtonClick(int button) override;
    void Enter() override;
    void Load() override;
};

extern tAttentionMode* AttentionMode;
void CreateAttentionMode();
// Shows the notice modally; returns once it has closed.
void RunAttentionNotice();
