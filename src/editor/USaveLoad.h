// The save and load window: the 20 level slots of the edited mission, a preview of the
// selected one, and saving, loading, deleting, moving and inserting levels. Every change is
// written to the mission file at once.
#pragma once

#include <cstdint>
#include <string>

#include "modes/UWindowedMode.h"

constexpr int kSlotColumns = 5;
constexpr int kSlotRows = 4;

class tSaveLoadMode : public tWindowedMode {
  public:
    enum : int {
        kCarryOutButton = 1,
        kCloseButton = 2,
        kDeleteButton = 3,
        kEarlierButton = 4,
        kLaterButton = 5,
        kInsertButton = 6
    };

    bool IsSave = false;
    // The slot the buttons act on, 1..20; kept from one opening to the next.
    int32_t SelectedSlot = 1;
    Surface PresentImage;
    Surface AbsentImage;

    void MouseDown(int button, int x, int y) override;
    void ButtonClick(int button) override;
    void DrawBackground() override;
    void Load() override;

  private:
    // Makes `change` to MissionLevels (and the selection) and writes the mission. When the file
    // cannot be written, both go back to what the file still holds and the answer is false.
    template <typename Change>
    bool RewriteMission(Change change);
    // RewriteMission for a change that puts the grid into the mission: once written, the grid
    // counts as saved and the window closes; otherwise it stays open for another try.
    template <typename Change>
    void PutGridIntoMission(Change change);
    void Save();
    void LoadSelected();
    void Delete();
    // Swaps the selected level with its neighbour `by` slots on; the selection goes with it.
    void Move(int by);
    // Puts the grid into the selected slot, the levels from there on one slot later.
    void Insert();
    void DrawSlots();
    void DrawPreview();
};

// The order byte of the edited mission, 1 until a mission file is read.
extern uint8_t MissionOrder;
extern tSaveLoadMode* SaveLoadMode;

// Unit initialisation: the one instance, no mission, order 1.
void CreateSaveLoadMode();

// The slot under a point relative to the window's corner, or 0.
int SlotAt(int dx, int dy);

// Makes `name` the edited mission: CurrentMission, its levels in MissionLevels and its order
// byte in MissionOrder; a mission without a file has no levels. Kind 1 is selected again. A file
// that cannot be read shows the notice "Can't read mission NAME" and returns false with
// everything as it was.
bool LoadMission(const std::string& name);
// Writes MissionLevels to the file of CurrentMission, replacing it in one step. Does nothing
// without a current mission. A file that cannot be written shows a notice with the system's
// reason and returns false; nothing in memory changes, so the designer can free space and save
// again.
bool SaveMission();
