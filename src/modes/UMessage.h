// The message box: a notice closed by any key, a notice with OK, or a yes/no question.
#pragma once

#include <string>

#include "modes/UWindowedMode.h"

class tMesMode : public tWindowedMode {
  public:
    enum : int { kNotice = 0, kNoticeWithOk = 1, kQuestion = 2 };

    int Kind = kNotice;
    bool Answer = false;
    std::string Title;
    std::string Line1;
    std::string Line2;
    std::string Line3;

    void MouseDown(int button, int x, int y) override;
    void KeyDown(uint32_t key, int character) override;
    void ButtonClick(int button) override;
    void Enter() override;
    void DrawBackground() override;
    void Load() override;
};

// The program's one message box (created at unit initialisation).
extern tMesMode* MesMode;
void CreateMessageMode();

// Shows a notice with an OK button and returns once the box has closed.
void Notice(const std::string& title, const std::string& line1, const std::string& line2);
// Asks a yes/no question and returns the answer once the box has closed.
bool Question(const std::string& title, const std::string& line1, const std::string& line2);
