// The mission list window both programs share: the rows, the scroll bar with its thumb, the
// wheel and the keys.
#include "modes/UMissionList.h"

#include <algorithm>

#include "display/DxUse.h"
#include "display/UColors.h"
#include "modes/PrMessages.h"
#include "platform/Keys.h"
#include "resources/data5.h"

int DragY = -1;

namespace {
constexpr int kWindowLower = 40;
constexpr int kMarginWithScrollBar = 9;
constexpr int kMarginWithoutScrollBar = 15;
constexpr int kNameIndent = 25;

// The list's rows, relative to the window.
constexpr int kFirstRowBaseY = 82;
constexpr int kHoverTop = 64;
constexpr int kHoverBottom = 295;
constexpr int kHoverWidth = 245;
constexpr int kHoverRowOrigin = 78;

// The scroll bar, in screen coordinates.
constexpr int kTrackX = 502;
constexpr int kTrackY = 200;
constexpr int kTrackLength = 200;
constexpr int kThumbX = 503;
constexpr int kThumbWidth = 16;
constexpr int kPressLeft = 501;  // a press must lie strictly between these two columns
constexpr int kPressRight = 522;
// A press on the thumb's last four rows does not take it.
constexpr int kThumbPressShort = 4;
// The thumb image: its top seven and bottom eight rows are the caps, row 8 is repeated between.
constexpr int kThumbCapRows = 8;
constexpr int kThumbMiddleRow = 8;
constexpr int kThumbImageRows = 16;
constexpr int kThumbScale = kTrackLength * kVisibleMissionRows;

constexpr int kWheelNotch = 120;
constexpr int kWheelRows = 3;
constexpr int kPage = kVisibleMissionRows * kMissionRowHeight;

constexpr int kListFont = 4;
constexpr int kLeftAligned = 1;
constexpr int kNormalCursor = 1;

int ThumbRow(int k, int thumbSize) {
    if (k <= thumbSize / 2) return k < kThumbCapRows ? k - 1 : kThumbMiddleRow;
    return k > thumbSize - kThumbCapRows ? k - thumbSize + kThumbImageRows : kThumbMiddleRow;
}
} // namespace

int tMissionListMode::MaxScroll() const {
    return (Missions.Count() - kVisibleMissionRows) * kMissionRowHeight;
}

int tMissionListMode::FirstShown() const {
    const int first = (ScrollPos + kMissionRowHeight / 2) / kMissionRowHeight;
    return std::clamp(first, 0, std::max(0, Missions.Count() - kVisibleMissionRows));
}

int tMissionListMode::ThumbTop() const {
    const int p = std::clamp(ScrollPos, 0, std::max(0, MaxScroll()));
    return kTrackY + (kTrackLength - Missions.ThumbSize) * p / MaxScroll();
}

int tMissionListMode::EntryAt(int x, int y) const {
    const int left = X + Missions.ListMargin;
    if (x < left || x > left + kHoverWidth || y < Y + kHoverTop || y > Y + kHoverBottom) return 0;
    // The row under the pointer shows the entry the drawing put there: both count from
    // FirstShown, so an offset between two rows (after a drag of the thumb) cannot make them
    // disagree. Above the first row the division gives 0.
    const int row = (y - Y - kHoverRowOrigin) / kMissionRowHeight;
    const int n = FirstShown() + row;
    return row >= 1 && row <= kVisibleMissionRows && n <= Missions.Count() ? n : 0;
}

void tMissionListMode::ClampScroll() { ScrollPos = std::max(std::min(ScrollPos, MaxScroll()), 0); }

void tMissionListMode::Load() {
    WindowOffsetY = kWindowLower;
    tWindowedMode::Load();
    loadsurface("modes\\MissionEdit\\scroll", ThumbImage);
    loadsurface("modes\\MissionEdit\\Extscroll", TrackImage);
    for (Surface* image : {&ThumbImage, &TrackImage})
        if (*image) (*image)->SetColourKey(kBlackKey);
}

void tMissionListMode::Enter() {
    InputCount = 0;
    if (!Loaded) Load();
    ScanMissions(Missions);
    const int count = Missions.Count();
    if (count > kVisibleMissionRows) {
        Missions.ListMargin = kMarginWithScrollBar;
        Missions.ThumbSize = kThumbScale / count;
    } else {
        Missions.ListMargin = kMarginWithoutScrollBar;
    }
    ScrollPos = 0;
    HotRow = 0;
    tWindowedMode::Enter();
}

void tMissionListMode::DrawScrollBar() {
    const int thumbSize = Missions.ThumbSize;
    BackBuffer->Copy(kTrackX, kTrackY, TrackImage, nullptr, Keying::Keyed);
    const int top = ThumbTop();
    for (int k = 1; k <= thumbSize; ++k) {
        const int row = ThumbRow(k, thumbSize);
        const Rect source{0, row, kThumbWidth, row + 1};
        BackBuffer->Copy(kThumbX, top + k - 1, ThumbImage, &source, Keying::Keyed);
    }
}

void tMissionListMode::DrawControls() {
    tWindowedMode::DrawControls();
    const int count = Missions.Count();
    if (count > kVisibleMissionRows && ThumbImage && TrackImage) DrawScrollBar();
    const int first = FirstShown();
    for (int i = 1; i <= kVisibleMissionRows && first + i <= count; ++i) {
        const int n = first + i;
        const uint32_t face = n == HotRow ? PackRGB(60, 255, 60) : PackRGB(40, 200, 40);
        DxDrawShadowText(BackBuffer, X + Missions.ListMargin + kNameIndent,
                         Y + kFirstRowBaseY + kMissionRowHeight * i, kListFont, face,
                         PackRGB(40, 120, 40), Missions.Entry(n).name, kLeftAligned);
    }
}

void tMissionListMode::MouseMove(int x, int y) {
    if (DragY != kNoDrag) {
        const int d = Missions.Count() * (y - DragY) * kMissionRowHeight / kTrackLength;
        if (d != 0) {
            // Not clamped while dragging: the drawing limits its own copy, and the release
            // brings the offset back into range.
            ScrollPos += d;
            DragY = y;
            Redraw(false);
        }
    } else {
        const int n = EntryAt(x, y);
        if (n != HotRow) {
            HotRow = n;
            Redraw(false);
        }
    }
    tWindowedMode::MouseMove(x, y);
}

void tMissionListMode::MouseDown(int button, int x, int y) {
    const int count = Missions.Count();
    if (count > kVisibleMissionRows && x > kPressLeft && x < kPressRight) {
        // The thumb is taken where it is drawn.
        const int top = ThumbTop();
        if (y >= top && y <= top + Missions.ThumbSize - kThumbPressShort) DragY = y;
    }
    tWindowedMode::MouseDown(button, x, y);
}

void tMissionListMode::MouseUp(int button, int x, int y) {
    SetCursorImage(kNormalCursor);
    if (DragY != kNoDrag) {
        DragY = kNoDrag;
        ClampScroll();
    } else if (HotRow != 0) {
        OpenHotRow();
        // The list has closed: the release belongs to no button of it.
        if (CurrentMode() != this) return;
    }
    tWindowedMode::MouseUp(button, x, y);
}

void tMissionListMode::MouseWheel(int delta) {
    if (DragY != kNoDrag) return;
    ScrollPos -= delta * kWheelRows * kMissionRowHeight / kWheelNotch;
    ClampScroll();
    Redraw(false);
}

void tMissionListMode::KeyDown(uint32_t key, int character) {
    if (Missions.Count() > kVisibleMissionRows) {
        switch (key) {
        case VK_PRIOR:
        case VK_NUMPAD0 + 9:
            ScrollPos -= kPage;
            break;
        case VK_NEXT:
        case VK_NUMPAD0 + 3:
            ScrollPos += kPage;
            break;
        case VK_END:
        case VK_NUMPAD0 + 1:
            ScrollPos = MaxScroll();
            break;
        case VK_HOME:
        case VK_NUMPAD0 + 7:
            ScrollPos = 0;
            break;
        case VK_UP:
        case VK_NUMPAD0 + 8:
            ScrollPos -= kMissionRowHeight;
            break;
        case VK_DOWN:
        case VK_NUMPAD0 + 2:
            ScrollPos += kMissionRowHeight;
            break;
        default:
            break;
        }
        ClampScroll();
        Redraw(false);
    }
    tWindowedMode::KeyDown(key, character);
}
