// The mission choice: a scrolling list of the missions of the "Levels" folder; a click on a name
// starts a new game of that mission.
#pragma once

#include <cstdint>

#include "modes/UWindowedMode.h"
#include "services/MissionFiles.h"

// Rows of the list shown at once, and the height of one row in pixels.
constexpr int kVisibleMissionRows = 9;
constexpr int kMissionRowHeight = 22;

class tChooseMode : public tWindowedMode {
  public:
    enum : int { kHiddenButton = 1, kBackButton = 2 };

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
    void ButtonClick(int button) override;
    void Enter() override;
    void DrawControls() override;
    void Load() override;

    // The largest scroll offset: the last nine rows shown.
    int MaxScroll() const;
    // The first entry shown, less one (entries count from 1).
    int FirstShown() const;

  private:
    void ClampScroll();
    void ChooseMission();
    void DrawScrollBar(int s);
};

// -1 when no drag of the thumb runs; during a drag the pointer's y at the last scroll step.
extern int DragY;

extern tChooseMode* ChooseMode;
// Unit initialisation: the one instance, no drag, no mission chosen.
void CreateChooseMode();
