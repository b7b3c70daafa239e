// The editing screen: the level as a 16 × 16 grid of block kinds, the palette of the 27 kinds,
// the mission's name and five buttons. It stays at the bottom of the stack for the whole run.
#pragma once

#include <cstdint>
#include <string>

#include "editor/LevelHistory.h"
#include "modes/UModes.h"
#include "services/MissionFiles.h"

// The grid: cell (row, col), both 1..16, has its top-left corner at
// (kGridLeft + (col - 1) × kCellWidth, kGridTop + (row - 1) × kCellHeight).
constexpr int kGridLeft = 17;
constexpr int kGridTop = 40;
constexpr int kCellWidth = 48;
constexpr int kCellHeight = 24;
// The palette: kind k in column (k - 1) / 3 and row (k - 1) % 3.
constexpr int kPaletteColumns = 9;
constexpr int kPaletteRows = 3;
constexpr int kPaletteLeft = 247;
constexpr int kPaletteTop = 441;
constexpr int kPaletteCellWidth = 56;
constexpr int kPaletteCellHeight = 52;
constexpr int kFirstOrdinaryKind = 1;

class tMainMode : public tmode {
  public:
    enum : int {
        kSaveButton = 1,
        kLoadButton = 2,
        kClearButton = 3,
        kLeaveButton = 4,
        kMissionsButton = 5
    };

    // Entry k holds the image of block kind k (1..27).
    Surface BlockImages[kMaxBlockKind + 1];
    // Every change to EditLevel, undoable with Ctrl+Z and redoable with Ctrl+Y or Ctrl+Shift+Z.
    tLevelHistory History;

    void MouseDown(int button, int x, int y) override;
    void MouseUp(int button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void KeyDown(uint32_t key, int character) override;
    void ButtonClick(int button) override;
    void Idle() override;
    void DrawBackground() override;
    void Load() override;

    // Replaces the whole edited level as one undoable step (loading a slot, opening a mission).
    void ReplaceLevel(const tLevelRecord& level);
    // The grid now matches a level of the mission file (just loaded from it or saved into it).
    void MarkLevelSaved();
    // Whether the grid holds work that no mission file has: blocks placed since it was last
    // loaded or saved. An empty grid holds none.
    bool LevelUnsaved() const;

  private:
    bool KeptLevelOffered = false;
    tLevelRecord SavedLevel{kNewLevelMarker, {}};

    // A press on the grid starts a stroke: the cells it paints while the button is held are
    // undone together.
    bool StrokeActive = false;
    bool StrokeRecorded = false;
    int StrokeButton = 0;
    tLevelRecord StrokeStart{};

    // Puts `kind` into a cell as part of the current stroke; true when the cell changed.
    bool PaintCell(int row, int col, uint8_t kind);
    void GridClick(int button, int row, int col);
    void PaletteClick(int x, int y);
    void UndoOrRedo(bool redo);
    void DrawLevel();
    void DrawPalette();
};

// The level on screen.
extern tLevelRecord EditLevel;
// The kind a left click on the grid places, 1..27.
extern int32_t SelectedKind;
extern tMainMode* MainMode;

// Unit initialisation: the one instance, the empty mission read, kind 1 selected.
void CreateMainMode();

// A cell whose byte is no block kind (a damaged or hand-made file) is drawn empty with a red
// cross in this rectangle; its byte stays as it is until the designer puts a block there.
void MarkUnknownKind(const Surface& target, int left, int top, int width, int height);

// The grid cell under a screen point; false when the point lies outside the grid.
bool GridCellAt(int x, int y, int& row, int& col);
// The palette kind under a screen point, or 0.
int PaletteKindAt(int x, int y);
// Why a kind cannot go into a cell of `level`: the two lines of the refusal, or empty lines when
// it may go there.
struct tPlacementRefusal {
    std::string Line1;
    std::string Line2;
    bool Refused() const { return !Line1.empty(); }
};
tPlacementRefusal CheckPlacement(const tLevelRecord& level, int row, int col, int kind);
