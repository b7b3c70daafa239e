// The settings file and the options screen: three sliders and six arrow buttons.
#include "game/UOptions.h"

#include <cstring>
#include <string>
#include <vector>

#include "display/DxUse.h"
#include "display/UColors.h"
#include "game/Bat.h"
#include "game/UStartMenu.h"
#include "modes/PrMessages.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "services/Ulog.h"
#include "sound/USound.h"

// Starts at the defaults so that any code reading the settings before LoadOptions runs sees usable
// values.
tOptions Options{kDefaultSetting, kDefaultSetting, kDefaultSetting};
tOptionsMode* OptionsMode = nullptr;

namespace {
// Slider geometry relative to the window: the sensitive columns, the first column of step 0
// (step v covers 16 columns from here + 16 v), where a knob is drawn, and the three rows.
constexpr int kSliderLeft = 220;
constexpr int kSliderRightEnd = 360; // first column past the sliders
constexpr int kStepOrigin = 204;
constexpr int kStepWidth = 16;
constexpr int kKnobOrigin = 199;
constexpr int kRowHeight = 20;
constexpr int kBatSpeedRow = 60;
constexpr int kEffectsRow = 104;
constexpr int kMusicRow = 148;
// A volume's value is written above the middle of its track, between the words at its ends.
constexpr int kValueCentreX = 292;
constexpr int kValueAboveRow = 13;
constexpr int kValueFont = 1;
constexpr int kCentred = 2;
constexpr int kFullVolumePercent = 100;

bool InRow(int py, int top) {
    return py >= top && py <= top + kRowHeight;
}

// Checks each setting on its own: with a stored record of {3, 0, 9}, only the effects volume falls
// back to 7.
int32_t UsableSetting(int32_t value) {
    return value >= kMinSetting && value <= kMaxSetting ? value : kDefaultSetting;
}

// A volume as the player reads it: the lowest setting is silence, the others a share of the
// loudest, rounded to the nearest percent.
std::string VolumeText(int32_t level) {
    if (level <= kMinSetting) return "OFF";
    // For example, level 5 gives ((5 - 1) * 100 + 4) / 8 = 50, so "50%"; level 9 gives 100%.
    constexpr int32_t kSpan = kMaxSetting - kMinSetting;
    return std::to_string(((level - kMinSetting) * kFullVolumePercent + kSpan / 2) / kSpan) + "%";
}

void ApplyEffectsVolume() {
    SetEffectsVolume(Options.SoundVolume);
}
void ApplyMusicVolume() {
    SetMusicVolume(Options.MusicVolume);
}
} // namespace

void LoadOptions() {
    // The defaults are set first, so every early return below leaves the game with default
    // settings.
    Options = tOptions{kDefaultSetting, kDefaultSetting, kDefaultSetting};
    if (!FileExists(kOptionsFile)) return;
    std::vector<uint8_t> bytes;
    // Asking for at most sizeof(tOptions) bytes and then checking the exact size rejects both
    // short and long files.
    if (!ReadWholeFile(kOptionsFile, bytes, sizeof(tOptions)) || bytes.size() != sizeof(tOptions)) {
        WriteLog("Options file unreadable, defaults used");
        return;
    }
    tOptions stored;
    // The record is packed and 12 bytes long, so copying the raw bytes matches the layout that
    // SaveOptions writes.
    std::memcpy(&stored, bytes.data(), sizeof stored);
    Options.BatSpeed = UsableSetting(stored.BatSpeed);
    Options.SoundVolume = UsableSetting(stored.SoundVolume);
    Options.MusicVolume = UsableSetting(stored.MusicVolume);
}

bool SaveOptions() {
    // The file holds the raw 12-byte record, the same layout LoadOptions reads back.
    if (WriteFileAtomically(kOptionsFile, &Options, sizeof Options)) return true;
    WriteLog("Can't save options");
    return false;
}

int CurrentBatSpeed() {
    return Options.BatSpeed;
}

void CreateOptionsMode() {
    static tOptionsMode instance;
    instance.Create();
    OptionsMode = &instance;
    // The settings are read only after the instance exists, once, at unit initialisation.
    LoadOptions();
}

void tOptionsMode::Load() {
    Name = "Options";
    tWindowedMode::Load();
    // Only the back button sounds.
    for (int i = kBatSlower; i <= ButtonCount; ++i) {
        Buttons[i].PressSound = 0;
        Buttons[i].HoverSound = 0;
    }
    loadsurface("Modes\\Options\\slider", SliderImage);
}

void tOptionsMode::SetFromPointer(int px, int py) {
    // Within the columns 220 .. 359, the step always falls in 1 .. 9: column 220 gives (220 - 204)
    // / 16 = 1, and column 359 gives 155 / 16 = 9.
    if (px < X + kSliderLeft || px >= X + kSliderRightEnd) return;
    const int step = (px - X - kStepOrigin) / kStepWidth;
    if (InRow(py, Y + kBatSpeedRow)) {
        Options.BatSpeed = step;
    } else if (InRow(py, Y + kEffectsRow)) {
        Options.SoundVolume = step;
        ApplyEffectsVolume();
    }
    // The rows 60 .. 80, 104 .. 124 and 148 .. 168 do not overlap, so at most one setting changes
    // per call.
    if (InRow(py, Y + kMusicRow)) {
        Options.MusicVolume = step;
        ApplyMusicVolume();
    }
    // The new step is shown at once, because the knobs and volume texts are drawn with the
    // background.
    Redraw(true);
}

void tOptionsMode::MouseDown(int button, int x, int y) {
    // The slider is set before the base class handles the press.
    SetFromPointer(x, y);
    tWindowedMode::MouseDown(button, x, y);
}

void tOptionsMode::MouseUp(int button, int x, int y) {
    SetFromPointer(x, y);
    tWindowedMode::MouseUp(button, x, y);
}

void tOptionsMode::MouseMove(int x, int y) {
    // Dragging with the left button held moves the knob column by column.
    if (LeftButtonDown) SetFromPointer(x, y);
    tWindowedMode::MouseMove(x, y);
}

void tOptionsMode::ButtonClick(int button) {
    int32_t* setting = nullptr;
    int change = 0;
    void (*apply)() = nullptr;
    switch (button) {
    case kBackButton:
        // The back button is the only place the settings are written to disk; after saving, the
        // screen gives way to the start menu.
        SaveOptions();
        PopMode();
        PushMode(StartMenuMode);
        return;
    case kBatSlower:
    case kBatFaster:
        setting = &Options.BatSpeed;
        change = button == kBatSlower ? -1 : 1;
        break;
    case kEffectsQuieter:
    case kEffectsLouder:
        setting = &Options.SoundVolume;
        change = button == kEffectsQuieter ? -1 : 1;
        apply = ApplyEffectsVolume;
        break;
    case kMusicQuieter:
    case kMusicLouder:
        setting = &Options.MusicVolume;
        change = button == kMusicQuieter ? -1 : 1;
        apply = ApplyMusicVolume;
        break;
    default:
        return;
    }
    // For example, BatSpeed 9 with kBatFaster gives 10, which is above kMaxSetting, so nothing
    // changes.
    const int32_t changed = *setting + change;
    // At either end the button does nothing at all.
    if (changed < kMinSetting || changed > kMaxSetting) return;
    *setting = changed;
    // Only the two volumes are applied at once; the bat speed is read through CurrentBatSpeed.
    if (apply) apply();
    Redraw(true);
}

void tOptionsMode::DrawBackground() {
    tWindowedMode::DrawBackground();
    // Without either surface, the knobs and the volume texts are not drawn.
    if (!StaticSurface || !SliderImage) return;
    const int knobX = X + kKnobOrigin;
    // The knob of step v starts at column 199 + 16 v; for example, step 7 starts at column 311 of
    // the window.
    StaticSurface->Copy(knobX + kStepWidth * Options.BatSpeed, Y + kBatSpeedRow, SliderImage);
    StaticSurface->Copy(knobX + kStepWidth * Options.SoundVolume, Y + kEffectsRow, SliderImage);
    StaticSurface->Copy(knobX + kStepWidth * Options.MusicVolume, Y + kMusicRow, SliderImage);
    const uint32_t face = PackRGB(200, 216, 240);
    const uint32_t shadow = PackRGB(8, 12, 20);
    DxDrawShadowText(StaticSurface, X + kValueCentreX, Y + kEffectsRow - kValueAboveRow, kValueFont,
                     face, shadow, VolumeText(Options.SoundVolume), kCentred);
    DxDrawShadowText(StaticSurface, X + kValueCentreX, Y + kMusicRow - kValueAboveRow, kValueFont,
                     face, shadow, VolumeText(Options.MusicVolume), kCentred);
}
