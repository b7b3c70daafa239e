// The init screen: shown first, it loads fonts, sound, settings and every other screen, stays
// for at least 1.5 s and opens the start menu above itself.
#pragma once

#include <cstdint>

#include "modes/UModes.h"

// The least time the init screen stays, counted from the start of loading.
constexpr uint32_t kInitScreenMinimumMs = 1500;

class tInitMode : public tmode {
  public:
    void Enter() override;
    void DrawBackground() override;
    void Load() override;

  private:
    void LoadEverything();
};

extern tInitMode* InitMode;
void CreateInitMode();
