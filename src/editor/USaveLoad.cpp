// The save and load window, and reading and writing the edited mission.
#include "editor/USaveLoad.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/UColors.h"
#include "editor/UMain.h"
#include "modes/UMessage.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "services/Errors.h"
#include "services/MissionFiles.h"
#include "services/Ulog.h"

// Written to and read from the mission file with its levels; CreateSaveLoadMode sets it back to
// kFirstOrder.
uint8_t MissionOrder = 1;
tSaveLoadMode* SaveLoadMode = nullptr;

namespace {
constexpr uint8_t kFirstOrder = 1;

// Slot s lies in column (s - 1) % 5 and row (s - 1) / 5 of a table whose cells are 36 × 24
// pixels from (238, 82) of the window; its mark and number sit inside.
constexpr int kSlotsLeft = 238;
constexpr int kSlotsTop = 82;
constexpr int kSlotWidth = 36;
constexpr int kSlotHeight = 24;
constexpr int kMarkDX = 2;
constexpr int kMarkDY = 2;
constexpr int kNumberDX = 17;
constexpr int kNumberDY = 5;
constexpr int kSelectionWidth = 34;
// Keeps the divisions on positive numbers, so a point left of or above the table is outside.
constexpr int kPositiveSlots = 100;

// The preview: a cell of the level as 12 × 6 pixels from (8, 58) of the window, so the 16 × 16
// grid spans (20, 64) to (211, 159).
constexpr int kPreviewLeft = 8;
constexpr int kPreviewTop = 58;
constexpr int kPreviewCellWidth = 12;
constexpr int kPreviewCellHeight = 6;
constexpr int kEmptyTextDX = 120;
constexpr int kEmptyTextDY = 110;

constexpr int kCentreX = 400;
constexpr int kTitleDY = 12;
constexpr int kTitleFont = 2;
constexpr int kSlotFont = 1;

void SetTextColours(uint32_t face, uint32_t edge) {
    TextColours[0] = face;
    TextColours[1] = edge;
}
} // namespace

// The offset keeps the divisions on positive numbers, so that a point up to a cell left of or
// above the table lands in column or row -1 rather than 0. Example: dx 315, dy 109 give col (77 +
// 3600) / 36 - 100 = 2 and row (27 + 2400) / 24 - 100 = 1, so slot 5 × 1 + 2 + 1 = 8; dx 230 gives
// col -1, so 0.
int SlotAt(int dx, int dy) {
    const int col = (dx - kSlotsLeft + kPositiveSlots * kSlotWidth) / kSlotWidth - kPositiveSlots;
    const int row =
        (dy - kSlotsTop + kPositiveSlots * kSlotHeight) / kSlotHeight - kPositiveSlots;
    if (col < 0 || col >= kSlotColumns || row < 0 || row >= kSlotRows) return 0;
    return kSlotColumns * row + col + 1;
}

// Starts from copies of the current levels and order, so ReadMission works on values that are
// thrown away if it fails. Only an EInOutError is caught; any other exception leaves this function
// with the globals untouched.
bool LoadMission(const std::string& name) {
    // Read aside first: a file that cannot be read leaves the edited mission as it was.
    tMissionLevels levels = MissionLevels;
    uint8_t order = MissionOrder;
    try {
        ReadMission(name, levels, &order);
    } catch (const EInOutError& error) {
        WriteLog("Can't read mission " + name + ": " + error.what());
        Notice("READ FAILED", "Can't read mission " + name, "Check its file in the Levels folder.");
        return false;
    }
    // Reached only after a read without error, so the name, levels and order change together.
    CurrentMission = name;
    MissionLevels = levels;
    MissionOrder = order;
    SelectedKind = kFirstOrdinaryKind;
    return true;
}

// Reports the reason from LastSaveFailure when there is one, and the exception's own text
// otherwise; both outcomes also go to the log.
bool SaveMission() {
    if (CurrentMission.empty()) return true;
    try {
        WriteMission(CurrentMission, MissionOrder, MissionLevels);
        return true;
    } catch (const EInOutError& error) {
        WriteLog(error.what());
        const std::string reason = LastSaveFailure();
        Notice("SAVE FAILED", "Can't save mission " + CurrentMission,
               reason.empty() ? error.what() : reason);
        return false;
    }
}

void CreateSaveLoadMode() {
    static tSaveLoadMode instance;
    instance.Create();
    SaveLoadMode = &instance;
    CurrentMission.clear();
    MissionOrder = kFirstOrder;
    WriteLog("saveload");
}

// Black pixels of both marks are made transparent, so the Keyed copies in DrawSlots leave the
// window's background around each mark.
void tSaveLoadMode::Load() {
    Name = "SaveLoad";
    tWindowedMode::Load();
    SelectedSlot = 1;
    loadsurface("modes\\saveload\\present", PresentImage);
    loadsurface("modes\\saveload\\absent", AbsentImage);
    for (Surface* image : {&PresentImage, &AbsentImage})
        (*image)->SetColourKey(kBlackKey);
}

// Because a mission has no gaps, slots 1..count show the present mark and every later slot shows
// the absent one.
void tSaveLoadMode::DrawSlots() {
    for (int slot = 1; slot <= kMaxMissionLevels; ++slot) {
        const int left = X + kSlotsLeft + kSlotWidth * ((slot - 1) % kSlotColumns);
        const int top = Y + kSlotsTop + kSlotHeight * ((slot - 1) / kSlotColumns);
        const Surface& mark = slot <= MissionLevels.count ? PresentImage : AbsentImage;
        StaticSurface->Copy(left + kMarkDX, top + kMarkDY, mark, nullptr, Keying::Keyed);
        SetTextColours(RGBToPixel(160, 160, 160), RGBToPixel(0, 0, 0));
        DxDrawText(StaticSurface, left + kNumberDX, top + kNumberDY, kSlotFont,
                   std::to_string(slot), true);
    }
}

// Cells are placed by their 1-based row and col, so col 1 starts at 8 + 12 = 20 and col 16 ends at
// 8 + 192 + 12 = 212 (exclusive). Each block image is stretched into its 12 × 6 rectangle, and
// empty cells are left as the background.
void tSaveLoadMode::DrawPreview() {
    const tLevelRecord& level = MissionLevels.Level(SelectedSlot);
    for (int row = 1; row <= kLevelRows; ++row)
        for (int col = 1; col <= kLevelCols; ++col) {
            const int kind = level.Cell(row, col);
            if (kind == kEmptyKind) continue;
            const int left = X + kPreviewLeft + kPreviewCellWidth * col;
            const int top = Y + kPreviewTop + kPreviewCellHeight * row;
            if (!IsKnownKind(kind)) {
                MarkUnknownKind(StaticSurface, left, top, kPreviewCellWidth, kPreviewCellHeight);
                continue;
            }
            const Rect target{left, top, left + kPreviewCellWidth, top + kPreviewCellHeight};
            StaticSurface->Stretch(&target, MainMode->BlockImages[kind], nullptr, Keying::Keyed);
        }
}

// The title is drawn at a fixed x of 400 but at the window's own y. The white selection frame is
// 34 pixels wide, 2 narrower than a slot.
void tSaveLoadMode::DrawBackground() {
    tWindowedMode::DrawBackground();
    SetTextColours(RGBToPixel(240, 240, 100), RGBToPixel(140, 140, 0));
    DxDrawText(StaticSurface, kCentreX, Y + kTitleDY, kTitleFont,
               (IsSave ? "SAVE LEVEL: " : "LOAD LEVEL: ") + CurrentMission, true);
    DrawSlots();
    if (SelectedSlot > MissionLevels.count) {
        SetTextColours(RGBToPixel(255, 255, 100), RGBToPixel(10, 10, 0));
        DxDrawText(StaticSurface, X + kEmptyTextDX, Y + kEmptyTextDY, kSlotFont, "Empty level",
                   true);
    } else {
        DrawPreview();
    }
    const int col = (SelectedSlot - 1) % kSlotColumns;
    const int row = (SelectedSlot - 1) / kSlotColumns;
    CurrentColour = PackRGB(255, 255, 255);
    DxFrameRect(StaticSurface, X + kSlotsLeft + kSlotWidth * col,
                Y + kSlotsTop + kSlotHeight * row, kSelectionWidth, kSlotHeight);
}

// Coordinates are passed relative to the window's corner. A press outside the table gives slot 0
// and leaves the selection as it was.
void tSaveLoadMode::MouseDown(int button, int x, int y) {
    tWindowedMode::MouseDown(button, x, y);
    if (const int slot = SlotAt(x - X, y - Y)) {
        SelectedSlot = slot;
        Redraw(true);
    }
}

// The snapshot is taken before `change` runs, so a failed write can put back both the levels and
// the selected slot exactly.
template <typename Change>
bool tSaveLoadMode::RewriteMission(Change change) {
    const tMissionLevels before = MissionLevels;
    const int32_t selectedBefore = SelectedSlot;
    change();
    if (SaveMission()) return true;
    // The file still holds the mission as it was: so does memory, and the window stays open for
    // another try.
    MissionLevels = before;
    SelectedSlot = selectedBefore;
    return false;
}

// On failure, the redraw shows the restored slots and preview while the window stays open.
template <typename Change>
void tSaveLoadMode::PutGridIntoMission(Change change) {
    if (!RewriteMission(change)) {
        Redraw(true);
        return;
    }
    MainMode->MarkLevelSaved();
    PopMode();
}

// The question is asked only when the slot already holds a level. Example: with 3 levels and slot
// 12 selected, the count becomes 4 and the grid goes into slot 4, which becomes the selection.
void tSaveLoadMode::Save() {
    if (SelectedSlot <= MissionLevels.count &&
        !Question("REPLACE LEVEL", "Replace the level in this slot?", ""))
        return;
    PutGridIntoMission([this] {
        if (MissionLevels.count < SelectedSlot) {
            // A level saved into any empty slot follows the last level: a mission has no gaps.
            ++MissionLevels.count;
            SelectedSlot = MissionLevels.count;
        }
        MissionLevels.Level(SelectedSlot) = EditLevel;
    });
}

// Example: with 3 levels and slot 2 selected, level 3 moves to 4, level 2 moves to 3, the count
// becomes 4 and the grid fills slot 2. With slot 9 selected, the selection is first clamped to 4,
// so no level moves.
void tSaveLoadMode::Insert() {
    if (MissionLevels.count >= kMaxMissionLevels) {
        Notice("MISSION FULL", "A mission holds 20 levels.", "Delete one to make room.");
        return;
    }
    PutGridIntoMission([this] {
        // Before an empty slot is after the last level: a mission has no gaps.
        SelectedSlot = std::min(SelectedSlot, MissionLevels.count + 1);
        for (int level = MissionLevels.count; level >= SelectedSlot; --level)
            MissionLevels.Level(level + 1) = MissionLevels.Level(level);
        ++MissionLevels.count;
        MissionLevels.Level(SelectedSlot) = EditLevel;
    });
}

// Both the selected slot and the target must hold levels, so a level never moves into an empty
// slot. The redraw runs whether or not the write succeeded.
void tSaveLoadMode::Move(int by) {
    const int32_t to = SelectedSlot + by;
    if (SelectedSlot > MissionLevels.count || to < 1 || to > MissionLevels.count) return;
    RewriteMission([this, to] {
        std::swap(MissionLevels.Level(SelectedSlot), MissionLevels.Level(to));
        SelectedSlot = to;
    });
    Redraw(true);
}

// ReplaceLevel makes the load one undoable step. MarkLevelSaved then records that the grid matches
// the file, so LevelUnsaved reports nothing to lose.
void tSaveLoadMode::LoadSelected() {
    if (SelectedSlot <= MissionLevels.count) {
        MainMode->ReplaceLevel(MissionLevels.Level(SelectedSlot));
        MainMode->MarkLevelSaved();
        PopMode();
        return;
    }
    MesMode->Title = "EMPTY SLOT";
    MesMode->Line1 = "There is no level in this slot.";
    MesMode->Kind = tMesMode::kNoticeWithOk;
    RunModal(MesMode);
}

// Example: with 4 levels, deleting slot 2 shifts levels 3 and 4 down to 2 and 3, the count becomes
// 3, and the selection moves to slot 4, the first empty one. Without confirmation nothing changes,
// but the window is still redrawn.
void tSaveLoadMode::Delete() {
    if (SelectedSlot <= MissionLevels.count &&
        Question("DELETE LEVEL", "Really delete this level?", "")) {
        RewriteMission([this] {
            for (int level = SelectedSlot; level < kMaxMissionLevels; ++level)
                MissionLevels.Level(level) = MissionLevels.Level(level + 1);
            --MissionLevels.count;
            SelectedSlot = MissionLevels.count + 1;
        });
    }
    Redraw(true);
}

// The carry-out button saves or loads depending on IsSave, so one window serves both directions.
void tSaveLoadMode::ButtonClick(int button) {
    switch (button) {
    case kCarryOutButton:
        if (IsSave)
            Save();
        else
            LoadSelected();
        break;
    case kCloseButton:
        PopMode();
        break;
    case kDeleteButton:
        Delete();
        break;
    case kEarlierButton:
        Move(-1);
        break;
    case kLaterButton:
        Move(1);
        break;
    case kInsertButton:
        Insert();
        break;
    default:
        break;
    }
}
