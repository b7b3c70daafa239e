// The scrolling list of missions both programs show in a window: nine rows of names, a scroll
// bar with a draggable thumb, the wheel and the scrolling keys. What a click on a name does, the
// window's folder and its buttons are each program's own.
#pragma once

#include <cstdint>

#include "modes/UWindowedMode.h"
#include "services/MissionFiles.h"

// Rows of the list shown at once, and the height of one row in pixels.
constexpr int kVisibleMissionRows = 9;
constexpr int kMissionRowHeight = 22;

class tMissionListMode : public tWindowedMode {
  public:
    int32_t ScrollPos = 0;
    int32_t HotRow = 0;
    tMissionsInfo Missions;
    Surface ThumbImage;
    Surface TrackImage;

    void MouseDown(int button, int x, int y) override;
    void MouseUp(int button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void MouseWheel(int delta) override;
    void KeyDown(uint32_t key, int character) override;
    // Empties the input queue, scans the "Levels" folder and starts at the top.
    void Enter() override;
    void DrawControls() override;
    // Places the window 40 pixels lower than centred and loads the scroll bar's images; the
    // program sets Name first.
    void Load() override;

    // The largest scroll offset: the last nine rows shown (negative with nine or fewer).
    int MaxScroll() const;
    // The first entry shown, less one (entries count from 1).
    int FirstShown() const;
    // The top of the scroll bar's thumb on the screen.
    int ThumbTop() const;
    // The entry whose name is drawn under a screen point, or 0.
    int EntryAt(int x, int y) const;

  protected:
    // A click has chosen entry HotRow.
    virtual void OpenHotRow() = 0;

  private:
    void ClampScroll();
    void DrawScrollBar();
};

// kNoDrag when no drag of the thumb runs; during a drag the pointer's y at the last scroll step.
constexpr int kNoDrag = -1;
extern int DragY;
