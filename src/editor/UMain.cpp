// The editing screen: drawing the level and the palette, placing and erasing blocks, painting
// by dragging and in mirror images, the whole-level tools, undo and redo, and the five buttons.
#include "editor/UMain.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "display/DxUse.h"
#include "display/UColors.h"
#include "editor/LevelRecovery.h"
#include "editor/LevelTools.h"
#include "editor/UChooseMission.h"
#include "editor/USaveLoad.h"
#include "modes/PrMessages.h"
#include "modes/UMessage.h"
#include "platform/Window.h"
#include "resources/data5.h"
#include "services/Ulog.h"

tLevelRecord EditLevel{};
int32_t SelectedKind = kFirstOrdinaryKind;
tMainMode* MainMode = nullptr;

namespace {
// The grid's edges, and its cell lines drawn once into the background picture.
constexpr int kGridRight = kGridLeft + kLevelCols * kCellWidth;
constexpr int kGridBottom = kGridTop + kLevelRows * kCellHeight;
constexpr uint32_t kGridLineColour = PackRGB(80, 80, 80);
// The divisions work on positive numbers only: a point left of or above the grid must give a
// cell number below 1, not 0 or 1 by truncation towards zero.
constexpr int kPositiveCells = 100;

// A palette image sits 3 pixels right of and 1 pixel above its cell's corner; the two frames
// of the selection mark lie around it.
constexpr int kPaletteImageDX = 3;
constexpr int kPaletteImageDY = -1;
constexpr int kInnerMarkDX = 1;
constexpr int kInnerMarkDY = -3;
constexpr int kInnerMarkWidth = 53;
constexpr int kInnerMarkHeight = 29;
constexpr int kOuterMarkDY = -4;
constexpr int kOuterMarkWidth = 55;
constexpr int kOuterMarkHeight = 31;
constexpr uint32_t kInnerMarkColour = PackRGB(255, 220, 200);
constexpr uint32_t kOuterMarkColour = PackRGB(210, 210, 180);
// The palette begins below this line; the row division counts from it.
constexpr int kPaletteLineY = 440;

// The mission's name, right-aligned above the grid's lower right corner.
constexpr int kLabelRight = 770;
constexpr int kLabelY = 405;
constexpr int kLabelFont = 1;
constexpr int kLeftAligned = 1;
constexpr int kRightAligned = 3;

// The status line starts at the grid's lower left corner, on the mission label's line: what an
// action could not do in orange, else the mirrors that are on in the frame's light blue, which
// also draws a switched on mirror's centre line over the grid.
constexpr int kStatusLeft = 30;
constexpr uint32_t kStatusFace = PackRGB(255, 180, 90);
constexpr uint32_t kStatusShadow = PackRGB(120, 60, 20);
constexpr uint32_t kMirrorColour = PackRGB(64, 216, 255);
constexpr uint32_t kMirrorShadow = PackRGB(16, 60, 90);
constexpr int kAxisWidth = 2;

// A cell holding a kind no block image stands for shows a red cross inside its lines.
constexpr int kUnknownMarkInset = 3;
constexpr uint32_t kUnknownKindColour = PackRGB(255, 0, 0);

constexpr const char* kCannonRefusal = "You cannot place a cannon";
constexpr const char* kLastLineRefusal = "in the bottom row.";
constexpr const char* kStackedRefusal = "directly above or below another.";

constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr uint32_t kKeyY = 'Y';
constexpr uint32_t kKeyZ = 'Z';
constexpr uint32_t kKeyCopy = 'C';
constexpr uint32_t kKeyPaste = 'V';
constexpr uint32_t kKeyMirrorAcrossVertical = 'M';
constexpr uint32_t kKeyMirrorAcrossHorizontal = 'N';
constexpr uint32_t kKeyFlipLeftRight = 'H';
constexpr uint32_t kKeyFlipTopBottom = 'V';

// Cell (row, col)'s top-left corner on the screen.
int CellX(int col) { return kGridLeft + (col - 1) * kCellWidth; }
int CellY(int row) { return kGridTop + (row - 1) * kCellHeight; }
int PaletteColumn(int kind) { return (kind - 1) / kPaletteRows; }
int PaletteRow(int kind) { return (kind - 1) % kPaletteRows; }

void ShowRefusal(const tPlacementRefusal& refusal) {
    MesMode->Title = "NOT ALLOWED"; // not whatever the box showed last
    MesMode->Line1 = refusal.Line1;
    MesMode->Line2 = refusal.Line2;
    RunModal(MesMode);
}

const char* RuleLine(CannonPlacement rule) {
    return rule == CannonPlacement::LastRow ? kLastLineRefusal : kStackedRefusal;
}

// The status line after a mirrored stroke left the cells `left` as they were, because a cannon
// may not stand in the bottom row (`lastRow`) or above or below another (`stacked`).
std::string MirrorCellsLeft(const std::vector<tCell>& left, bool lastRow, bool stacked) {
    std::string why = "no cannon ";
    if (lastRow) why += "in the bottom row";
    if (lastRow && stacked) why += " nor ";
    if (stacked) why += "directly above or below another";
    if (left.size() == 1)
        return "Mirror cell at row " + std::to_string(left[0].Row) + ", column " +
               std::to_string(left[0].Col) + " left as it was: " + why;
    return std::to_string(left.size()) + " mirror cells left as they were: " + why;
}
} // namespace

bool GridCellAt(int x, int y, int& row, int& col) {
    col = (x - kGridLeft + kPositiveCells * kCellWidth) / kCellWidth - (kPositiveCells - 1);
    row = (y - kGridTop + kPositiveCells * kCellHeight) / kCellHeight - (kPositiveCells - 1);
    return col >= 1 && col <= kLevelCols && row >= 1 && row <= kLevelRows;
}

int PaletteKindAt(int x, int y) {
    if (y <= kPaletteLineY || x < kPaletteLeft) return 0;
    const int col = (x - kPaletteLeft) / kPaletteCellWidth;
    const int row = (y - kPaletteLineY) / kPaletteCellHeight;
    if (col >= kPaletteColumns || row >= kPaletteRows) return 0;
    return kPaletteRows * col + row + 1;
}

tPlacementRefusal CheckPlacement(const tLevelRecord& level, int row, int col, int kind) {
    if (!IsCannonKind(kind)) return {};
    switch (CheckCannonPlacement(level, row, col)) {
    case CannonPlacement::LastRow:
        return {kCannonRefusal, kLastLineRefusal};
    case CannonPlacement::Stacked:
        return {kCannonRefusal, kStackedRefusal};
    case CannonPlacement::Allowed:
        break;
    }
    return {};
}

void CreateMainMode() {
    static tMainMode instance;
    instance.Create();
    MainMode = &instance;
    LoadMission(CurrentMission);
    SelectedKind = kFirstOrdinaryKind;
    WriteLog("main");
}

void tMainMode::Load() {
    Name = "EditMain";
    tmode::Load();
    CurrentColour = kGridLineColour;
    for (int i = 0; i <= kLevelCols; ++i)
        DxLine(Background, kGridLeft + kCellWidth * i, kGridTop, kGridLeft + kCellWidth * i,
               kGridBottom + 1);
    for (int i = 0; i <= kLevelRows; ++i)
        DxLine(Background, kGridLeft, kGridTop + kCellHeight * i, kGridRight + 1,
               kGridTop + kCellHeight * i);
    for (int kind = 1; kind <= kMaxBlockKind; ++kind) {
        loadsurface("Modes\\Main\\Block" + std::to_string(kind), BlockImages[kind]);
        BlockImages[kind]->SetColourKey(kBlackKey);
    }
    EditLevel.marker = kNewLevelMarker;
}

void MarkUnknownKind(const Surface& target, int left, int top, int width, int height) {
    const int right = left + width - 1;
    const int bottom = top + height - 1;
    CurrentColour = kUnknownKindColour;
    DxFrameRect(target, left, top, width, height);
    DxLine(target, left, top, right + 1, bottom + 1);
    DxLine(target, left, bottom, right + 1, top - 1);
}

void tMainMode::DrawLevel() {
    for (int row = 1; row <= kLevelRows; ++row)
        for (int col = 1; col <= kLevelCols; ++col)
            if (!IsKnownKind(EditLevel.Cell(row, col)))
                MarkUnknownKind(StaticSurface, CellX(col) + kUnknownMarkInset,
                                CellY(row) + kUnknownMarkInset, kCellWidth - 2 * kUnknownMarkInset,
                                kCellHeight - 2 * kUnknownMarkInset);
    // Cannons stand over the ordinary blocks: a second pass draws them last.
    for (const bool cannons : {false, true})
        for (int row = 1; row <= kLevelRows; ++row)
            for (int col = 1; col <= kLevelCols; ++col) {
                const int kind = EditLevel.Cell(row, col);
                if (kind == kEmptyKind || !IsKnownKind(kind) || IsCannonKind(kind) != cannons)
                    continue;
                StaticSurface->Copy(CellX(col), CellY(row), BlockImages[kind], nullptr,
                                    Keying::Keyed);
            }
}

void tMainMode::DrawPalette() {
    const int markX = kPaletteLeft + kPaletteCellWidth * PaletteColumn(SelectedKind);
    const int markY = kPaletteTop + kPaletteCellHeight * PaletteRow(SelectedKind);
    CurrentColour = kInnerMarkColour;
    DxFrameRect(StaticSurface, markX + kInnerMarkDX, markY + kInnerMarkDY, kInnerMarkWidth,
                kInnerMarkHeight);
    CurrentColour = kOuterMarkColour;
    DxFrameRect(StaticSurface, markX, markY + kOuterMarkDY, kOuterMarkWidth, kOuterMarkHeight);
    for (int kind = 1; kind <= kMaxBlockKind; ++kind)
        StaticSurface->Copy(kPaletteLeft + kPaletteImageDX +
                                kPaletteCellWidth * PaletteColumn(kind),
                            kPaletteTop + kPaletteImageDY + kPaletteCellHeight * PaletteRow(kind),
                            BlockImages[kind], nullptr, Keying::Keyed);
}

void tMainMode::DrawMirrorAxes() {
    CurrentColour = kMirrorColour;
    const int middleX = kGridLeft + kCellWidth * kLevelCols / 2;
    const int middleY = kGridTop + kCellHeight * kLevelRows / 2;
    for (int i = 0; i < kAxisWidth; ++i) {
        if (MirrorAcrossVertical)
            DxLine(StaticSurface, middleX - i, kGridTop, middleX - i, kGridBottom + 1);
        if (MirrorAcrossHorizontal)
            DxLine(StaticSurface, kGridLeft, middleY - i, kGridRight + 1, middleY - i);
    }
}

void tMainMode::DrawStatus() {
    // With nothing to say, the line tells which mirrors are on.
    std::string text = Status;
    uint32_t face = kStatusFace;
    uint32_t shadow = kStatusShadow;
    if (text.empty() && (MirrorAcrossVertical || MirrorAcrossHorizontal)) {
        text = MirrorAcrossVertical && MirrorAcrossHorizontal ? "Mirror: left-right and top-bottom"
               : MirrorAcrossVertical                        ? "Mirror: left-right"
                                                             : "Mirror: top-bottom";
        face = kMirrorColour;
        shadow = kMirrorShadow;
    }
    if (!text.empty())
        DxDrawShadowText(StaticSurface, kStatusLeft, kLabelY, kLabelFont, face, shadow, text,
                         kLeftAligned);
}

void tMainMode::DrawBackground() {
    StaticSurface->Copy(0, 0, Background);
    DrawLevel();
    DrawMirrorAxes();
    DrawPalette();
    if (!CurrentMission.empty())
        DxDrawShadowText(StaticSurface, kLabelRight, kLabelY, kLabelFont,
                         PackRGB(240, 240, 150), PackRGB(150, 150, 50),
                         "Mission: " + CurrentMission, kRightAligned);
    DrawStatus();
}

void tMainMode::Idle() {
    tmode::Idle();
    // A level kept when the editor last ended without its designer's leave comes first.
    if (!KeptLevelOffered) {
        KeptLevelOffered = true;
        OfferKeptLevel();
    }
    // The editor always edits a mission: until one is chosen or created the list comes back.
    if (CurrentMission.empty()) PushMode(MissionListMode);
}

bool tMainMode::PaintCell(int row, int col, uint8_t kind) {
    uint8_t& cell = EditLevel.Cell(row, col);
    if (cell == kind) return false;
    if (!StrokeRecorded) {
        History.Record(StrokeStart);
        StrokeRecorded = true;
    }
    cell = kind;
    return true;
}

bool tMainMode::PaintMirrorImages(int row, int col, uint8_t kind) {
    const std::vector<tCell> cells =
        MirroredCells({row, col}, MirrorAcrossVertical, MirrorAcrossHorizontal);
    std::vector<tCell> left;
    bool lastRow = false;
    bool stacked = false;
    bool changed = false;
    // Each image is judged on the grid as the cells before it left it: two images side by side
    // across the horizontal line would stand one above the other.
    for (size_t i = 1; i < cells.size(); ++i) {
        const tCell cell = cells[i];
        if (IsCannonKind(kind)) {
            const CannonPlacement rule = CheckCannonPlacement(EditLevel, cell.Row, cell.Col);
            if (rule != CannonPlacement::Allowed) {
                left.push_back(cell);
                (rule == CannonPlacement::LastRow ? lastRow : stacked) = true;
                continue;
            }
        }
        changed = PaintCell(cell.Row, cell.Col, kind) || changed;
    }
    if (!left.empty()) Status = MirrorCellsLeft(left, lastRow, stacked);
    return changed;
}

void tMainMode::GridClick(int button, int row, int col) {
    StrokeActive = true;
    StrokeRecorded = false;
    StrokeButton = button;
    StrokeStart = EditLevel;
    Status.clear();
    if (button == kLeftButton) {
        const tPlacementRefusal refusal = CheckPlacement(EditLevel, row, col, SelectedKind);
        if (refusal.Refused()) {
            StrokeActive = false;
            ShowRefusal(refusal);
            return;
        }
        PaintCell(row, col, static_cast<uint8_t>(SelectedKind));
        PaintMirrorImages(row, col, static_cast<uint8_t>(SelectedKind));
    } else {
        PaintCell(row, col, kEmptyKind);
        PaintMirrorImages(row, col, kEmptyKind);
    }
    // A cannon's rules are shown on a click; dragging paints ordinary blocks and erases only.
    if (button == kLeftButton && IsCannonKind(SelectedKind)) StrokeActive = false;
    Redraw(true);
}

void tMainMode::PaletteClick(int x, int y) {
    const int kind = PaletteKindAt(x, y);
    if (kind == 0) return;
    SelectedKind = kind;
    Redraw(true);
}

void tMainMode::MouseDown(int button, int x, int y) {
    tmode::MouseDown(button, x, y);
    int row = 0;
    int col = 0;
    if (GridCellAt(x, y, row, col))
        GridClick(button, row, col);
    else
        PaletteClick(x, y);
}

void tMainMode::MouseMove(int x, int y) {
    int row = 0;
    int col = 0;
    const bool held = StrokeButton == kLeftButton ? LeftButtonDown : RightButtonDown;
    if (StrokeActive && !held) StrokeActive = false;
    if (StrokeActive && GridCellAt(x, y, row, col)) {
        const uint8_t kind =
            StrokeButton == kLeftButton ? static_cast<uint8_t>(SelectedKind) : kEmptyKind;
        const bool cellChanged = PaintCell(row, col, kind);
        if (PaintMirrorImages(row, col, kind) || cellChanged) Redraw(true);
    }
    tmode::MouseMove(x, y);
}

void tMainMode::MouseUp(int button, int x, int y) {
    StrokeActive = false;
    tmode::MouseUp(button, x, y);
}

void tMainMode::ReplaceLevel(const tLevelRecord& level) {
    if (std::memcmp(&level, &EditLevel, sizeof level) == 0) return;
    History.Record(EditLevel);
    EditLevel = level;
}

void tMainMode::MarkLevelSaved() {
    SavedLevel = EditLevel;
}

bool tMainMode::LevelUnsaved() const {
    const bool empty = std::all_of(std::begin(EditLevel.cells), std::end(EditLevel.cells),
                                   [](uint8_t cell) { return cell == kEmptyKind; });
    return !empty && std::memcmp(&EditLevel, &SavedLevel, sizeof EditLevel) != 0;
}

void tMainMode::ApplyLevelTool(const tLevelRecord& changed, const std::string& tool) {
    const tCannonRuleBreak broken = FindCannonRuleBreak(changed);
    if (broken.Broken()) {
        ShowRefusal({tool + " would put a cannon", RuleLine(broken.Rule)});
        return;
    }
    ReplaceLevel(changed);
    Redraw(true);
}

void tMainMode::UndoOrRedo(bool redo) {
    if (redo ? History.Redo(EditLevel) : History.Undo(EditLevel)) Redraw(true);
}

void tMainMode::ToggleMirror(bool& mirrorSwitch) {
    mirrorSwitch = !mirrorSwitch;
    Redraw(true);
}

void tMainMode::CopyGrid() {
    std::memcpy(CopiedGrid.cells, EditLevel.cells, sizeof CopiedGrid.cells);
    GridCopied = true;
    Status = "Grid copied: Ctrl+V puts it into any level";
    Redraw(true);
}

void tMainMode::PasteGrid() {
    if (!GridCopied) {
        Status = "Nothing to paste: Ctrl+C copies the grid first";
        Redraw(true);
        return;
    }
    // The grid's own marker byte stays: only the cells are the copied grid.
    tLevelRecord pasted = EditLevel;
    std::memcpy(pasted.cells, CopiedGrid.cells, sizeof pasted.cells);
    ApplyLevelTool(pasted, "Pasting");
}

bool tMainMode::ToolKey(uint32_t key, bool control) {
    if (control) {
        switch (key) {
        case kKeyZ:
        case kKeyY:
            UndoOrRedo(key == kKeyY || KeyHeld(VK_SHIFT));
            return true;
        case kKeyCopy:
            CopyGrid();
            return true;
        case kKeyPaste:
            PasteGrid();
            return true;
        case VK_LEFT:
            ApplyLevelTool(Shifted(EditLevel, 0, -1), "This shift");
            return true;
        case VK_RIGHT:
            ApplyLevelTool(Shifted(EditLevel, 0, 1), "This shift");
            return true;
        case VK_UP:
            ApplyLevelTool(Shifted(EditLevel, -1, 0), "This shift");
            return true;
        case VK_DOWN:
            ApplyLevelTool(Shifted(EditLevel, 1, 0), "This shift");
            return true;
        default:
            return false;
        }
    }
    switch (key) {
    case kKeyMirrorAcrossVertical:
        ToggleMirror(MirrorAcrossVertical);
        return true;
    case kKeyMirrorAcrossHorizontal:
        ToggleMirror(MirrorAcrossHorizontal);
        return true;
    case kKeyFlipLeftRight:
        ApplyLevelTool(FlippedLeftRight(EditLevel), "This flip");
        return true;
    case kKeyFlipTopBottom:
        ApplyLevelTool(FlippedTopBottom(EditLevel), "This flip");
        return true;
    default:
        return false;
    }
}

void tMainMode::KeyDown(uint32_t key, int character) {
    // What the status line said belongs to the action before this key.
    if (!Status.empty()) {
        Status.clear();
        Redraw(true);
    }
    if (ToolKey(key, KeyHeld(VK_CONTROL))) {
        // The grid changed under the stroke in progress: painting on would join two steps.
        StrokeActive = false;
        return;
    }
    tmode::KeyDown(key, character);
}

void tMainMode::Leave() {
    if (LevelUnsaved()) {
        switch (QuestionOrCancel("UNSAVED LEVEL", "Save the level first?",
                                 "Escape goes back to the level.")) {
        case tReply::Cancel:
            return;
        case tReply::Yes:
            SaveLoadMode->IsSave = true;
            RunModal(SaveLoadMode);
            Redraw(true);
            // The window closed without a save: the level stays on the grid, and so does the
            // editor.
            if (LevelUnsaved()) return;
            break;
        case tReply::No:
            break;
        }
    }
    PopMode();
}

void tMainMode::ButtonClick(int button) {
    switch (button) {
    case kSaveButton:
    case kLoadButton:
        SaveLoadMode->IsSave = button == kSaveButton;
        RunModal(SaveLoadMode);
        Redraw(true);
        break;
    case kClearButton: {
        tLevelRecord cleared = EditLevel;
        std::memset(cleared.cells, kEmptyKind, sizeof cleared.cells);
        ReplaceLevel(cleared);
        Redraw(true);
        break;
    }
    case kLeaveButton:
        Leave();
        break;
    case kMissionsButton:
        PushMode(MissionListMode);
        break;
    default:
        break;
    }
}
