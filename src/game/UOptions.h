// The three settings (bat speed, effects and music volume), their file and the options screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "modes/UWindowedMode.h"

constexpr int32_t kMinSetting = 1;
constexpr int32_t kMaxSetting = 9;
constexpr int32_t kDefaultSetting = 7;

#pragma pack(push, 1)
struct tOptions {
    int32_t BatSpeed;
    int32_t SoundVolume;
    int32_t MusicVolume;
};
#pragma pack(pop)
static_assert(sizeof(tOptions) == 12);
static_assert(offsetof(tOptions, BatSpeed) == 0);
static_assert(offsetof(tOptions, SoundVolume) == 4);
static_assert(offsetof(tOptions, MusicVolume) == 8);

constexpr const char* kOptionsFile = "Inf\\Options.inf";

// The settings in force; only the options screen's back button saves them.
extern tOptions Options;

// Reads the settings file. A missing file, one too short to hold the record, or a setting
// outside 1..9 gives the default for what cannot be used, so the game always starts.
void LoadOptions();
// Replaces the settings file (atomically; a missing folder is created). False when it could
// not be written, which is logged and leaves the old file as it was.
bool SaveOptions();

class tOptionsMode : public tWindowedMode {
  public:
    enum : int {
        kBackButton = 1,
        kBatSlower = 2,
        kBatFaster = 3,
        kEffectsQuieter = 4,
        kEffectsLouder = 5,
        kMusicQuieter = 6,
        kMusicLouder = 7,
    };

    Surface SliderImage;

    void MouseDown(int button, int x, int y) override;
    void MouseUp(int button, int x, int y) override;
    void MouseMove(int x, int y) override;
    void ButtonClick(int button) override;
    void DrawBackground() override;
    void Load() override;

  private:
    void SetFromPointer(int px, int py);
};

extern tOptionsMode* OptionsMode;
// Unit initialisation: the one instance, then the settings file.
void CreateOptionsMode();
