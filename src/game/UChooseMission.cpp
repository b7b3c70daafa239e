// The mission choice window: the list, its scroll bar, dragging, the wheel and the keys.
#include "game/UChooseMission.h"

#include <algorithm>

#include "display/DxUse.h"
#include "display/UColors.h"
#include "frame/PrMessages.h"
#include "game/GameState.h"
#include "game/UHiscores.h"
#include "game/UMain.h"
#include "game/UStartMenu.h"
#include "modes/UMessage.h"
#include "platform/winapi.h"
#include "resources/data5.h"

int DragY = -1;
tChooseMode* ChooseMode = nullptr;

namespace {
constexpr int kNoDrag = -1;
constexpr int kWindowLower = 40;
constexpr int kMarginWithScrollBar = 9;
constexpr int kMarginWithoutScrollBar = 15;
constexpr int kNameIndent = 25;

// The list's rows on the screen, relative to the window.
constexpr int kFirstRowBaseY = 82;
constexpr int kHoverTop = 64;
constexpr int kHoverBottom = 295;
constexpr int kHoverWidth = 245;
constexpr int kHoverRowOrigin = 78;

// The scroll bar, in screen coordinates: the track, the thumb column and the thumb's travel.
constexpr int kTrackX = 502;
constexpr int kTrackY = 200;
constexpr int kTrackLength = 200;
constexpr int kThumbX = 503;
constexpr int kThumbWidth = 16;
constexpr int kPressRight = 521;
constexpr int kThumbBase = 106;
constexpr int kThumbRowOffset = 93;
constexpr int kThumbPressEnd = 196;
// The thumb image: its ends are kept, its middle row is repeated to the wanted length.
constexpr int kThumbEndRows = 8;
constexpr int kThumbMiddleRow = 8;
constexpr int kThumbLastRow = 16;
// The thumb's length is this divided by the number of missions.
constexpr int kThumbScale = kTrackLength * kVisibleMissionRows;

constexpr int kWheelNotch = 120;
constexpr int kWheelRows = 3;
constexpr int kPage = kVisibleMissionRows * kMissionRowHeight;

constexpr int kListFont = 4;
constexpr int kLeftAligned = 1;
constexpr int kNormalCursor = 1;

int ThumbRow(int i, int thumbSize) {
    if (i <= thumbSize / 2) return i < kThumbEndRows ? i - 1 : kThumbMiddleRow;
    return i > thumbSize - kThumbEndRows ? i - thumbSize + kThumbLastRow : kThumbMiddleRow;
}
} // namespace

void CreateChooseMode() {
    static tChooseMode instance;
    instance.Create();
    ChooseMode = &instance;
    DragY = kNoDrag;
    CurrentMission.clear();
}

int tChooseMode::MaxScroll() const {
    return (Missions.Count() - kVisibleMissionRows) * kMissionRowHeight;
}

int tChooseMode::FirstShown() const {
    const int first = (ScrollPos + kMissionRowHeight / 2) / kMissionRowHeight;
    return std::clamp(first, 0, std::max(0, Missions.Count() - kVisibleMissionRows));
}

void tChooseMode::ClampScroll() {
    ScrollPos = std::max(std::min(ScrollPos, MaxScroll()), 0);
}

void tChooseMode::Load() {
    Name = "MissionChoose";
    WindowOffsetY = kWindowLower;
    tWindowedMode::Load();
    loadsurface("modes\\MissionEdit\\scroll", ThumbImage);
    loadsurface("modes\\MissionEdit\\Extscroll", TrackImage);
    for (Surface* image : {&ThumbImage, &TrackImage})
        if (*image) (*image)->SetColorKey(DDCKEY_SRCBLT, ColorKey{0, 0});
    Buttons[kHiddenButton].Visible = false;
}

void tChooseMode::Enter() {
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

void tChooseMode::DrawScrollBar(int s) {
    const int count = Missions.Count();
    const int thumbSize = Missions.ThumbSize;
    BackBuffer->BltFast(kTrackX, kTrackY, TrackImage, nullptr,
                        DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY);
    const int t = s * (kTrackLength - thumbSize) / (count * kMissionRowHeight - kPage) + kThumbBase;
    for (int i = 1; i <= thumbSize; ++i) {
        const int row = ThumbRow(i, thumbSize);
        const Rect source{0, row, kThumbWidth, row + 1};
        BackBuffer->BltFast(kThumbX, t + kThumbRowOffset + i, ThumbImage, &source,
                            DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY);
    }
}

void tChooseMode::DrawControls() {
    tWindowedMode::DrawControls();
    const int count = Missions.Count();
    const int first = FirstShown();
    const int s = std::clamp(ScrollPos, 0, std::max(0, MaxScroll()));
    if (count > kVisibleMissionRows && ThumbImage && TrackImage) DrawScrollBar(s);
    for (int i = 1; i <= kVisibleMissionRows && first + i <= count; ++i) {
        const int n = first + i;
        const uint32_t face = n == HotRow ? PackRGB(60, 255, 60) : PackRGB(40, 200, 40);
        DxDrawShadowText(BackBuffer, X + Missions.ListMargin + kNameIndent,
                         Y + kFirstRowBaseY + kMissionRowHeight * i, kListFont, face,
                         PackRGB(40, 120, 40), Missions.Entry(n).name, kLeftAligned);
    }
}

void tChooseMode::MouseMove(int x, int y) {
    const int count = Missions.Count();
    if (DragY != kNoDrag) {
        const int d = (y - DragY) * kMissionRowHeight * count / kTrackLength;
        if (d != 0) {
            // Not clamped while dragging: the list follows the pointer past its ends until the
            // button is released.
            ScrollPos += d;
            DragY = y;
            Redraw(false);
        }
    } else {
        int n = 0;
        const int left = X + Missions.ListMargin;
        if (x >= left && x <= left + kHoverWidth && y >= Y + kHoverTop && y <= Y + kHoverBottom) {
            n = (ScrollPos + y - Y - kHoverRowOrigin) / kMissionRowHeight;
            if (n < 1 || n > count) n = 0;
        }
        if (n != HotRow) {
            HotRow = n;
            Redraw(false);
        }
    }
    tWindowedMode::MouseMove(x, y);
}

void tChooseMode::MouseDown(int button, int x, int y) {
    const int count = Missions.Count();
    if (count > kVisibleMissionRows && x >= kTrackX && x <= kPressRight) {
        const int thumbSize = Missions.ThumbSize;
        const int r = (ScrollPos / kMissionRowHeight) * (kTrackLength - thumbSize) /
                      (count - kVisibleMissionRows);
        if (y >= r + kTrackY && y <= r + thumbSize + kThumbPressEnd) DragY = y;
    }
    tWindowedMode::MouseDown(button, x, y);
}

void tChooseMode::MouseUp(int button, int x, int y) {
    SetCursorImage(kNormalCursor);
    if (DragY != kNoDrag) {
        DragY = kNoDrag;
        ClampScroll();
    } else if (HotRow != 0) {
        ChooseMission();
        // A game has started and this window has left the screen: the release is used up.
        if (CurrentMode() != this) return;
    }
    tWindowedMode::MouseUp(button, x, y);
}

void tChooseMode::ChooseMission() {
    CurrentMission = Missions.Entry(HotRow).name;
    LoadMissionLevels();
    if (MissionLevels.count > 0) {
        ScoreTableMission = CurrentMission;
        DiscardSavedGame();
        SetMissionName(GameState, CurrentMission);
        NewGame(GameState);
        GameState.demo = 0;
        GameState.simulation = 0;
        Playing = 1;
        LandOn(MainMode);
        StartMenuMode->Buttons[kResumeButton].Visible = true;
        StartMenuMode->Buttons[kDemonstrationButton].Visible = false;
        return;
    }
    MesMode->Kind = tMesMode::kNoticeWithOk;
    MesMode->Title = "EMPTY MISSION";
    MesMode->Line1 = "Mission is empty. Use level";
    MesMode->Line2 = "editor to create levels.";
    RunModal(MesMode);
}

void tChooseMode::MouseWheel(int delta) {
    if (DragY == kNoDrag) {
        ScrollPos -= delta * kWheelRows * kMissionRowHeight / kWheelNotch;
        ClampScroll();
        Redraw(false);
    }
    tWindowedMode::MouseWheel(delta);
}

void tChooseMode::KeyDown(uint32_t key, int character) {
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

void tChooseMode::ButtonClick(int button) {
    if (button != kBackButton) return;
    PopMode();
    PushMode(StartMenuMode);
}
