// The game world of the fuzz targets: the headless backend, a bare display with small stand-in
// images so the per-frame drawing runs for real, the other screens replaced by no-ops, and a
// loop of frames that moves the bat, advances the world and draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "display/DxUse.h"
#include "game/Bat.h"
#include "game/GameSounds.h"
#include "game/GameState.h"
#include "game/Particles.h"
#include "game/Random.h"
#include "game/UMain.h"
#include "game/UMainDraw.h"
#include "modes/UModes.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "services/Ulog.h"

namespace fuzzgame {

// Each frame moves the world on 40 ms, as a display of 25 frames a second would: the rules take
// steps of up to 80 ms, and longer frames play the same seconds in fewer of them.
constexpr uint32_t kFrameMs = 40;
constexpr int kStandInSide = 8;

inline const tGameScreens kSilentScreens = {
    [](const std::string&, const std::string&, const std::string&) {},
    [] {},
    [] {},
    [] {},
    [](const std::string&) { return int32_t{0}; },
    [](const std::string&, int32_t) {},
};

inline HeadlessBackend* Backend = nullptr;

inline void FillImages(const Surface& image) {
    tMainImages& m = MainImages;
    for (Surface& s : m.Bat) s = image;
    m.BallGray = m.BallNormal = m.BallNuclear = m.BitaSmall = image;
    for (auto& strength : m.Cannon)
        for (Surface& s : strength) s = image;
    for (Surface& s : m.Block) s = image;
    for (Surface& s : m.Effect) s = image;
    for (Surface& s : m.Weapon) s = image;
    for (Surface& s : m.Money) s = image;
    for (Surface& s : m.Bonus) s = image;
    for (Surface& s : m.BonusEffect) s = image;
}

// Once per process, in a work folder of its own below the current one.
inline void Prepare(const char* workFolder) {
    HeadlessBackend::Options options;
    // Every input plays on from the virtual time the last one reached.
    options.deadlineMs = UINT32_MAX;
    Backend = &InstallHeadlessBackend(options);
    CreateDirectory(workFolder);
    SetCurrentDirectory(workFolder);
    CreateLog(GetCurrentDirectory());
    LoggingEnabled = false;
    MainDisplay = std::make_unique<DisplayDevice>();
    BackBuffer = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
    StaticSurface = DxCreateSystemSurface(kScreenWidth, kScreenHeight);
    FillImages(DxCreateSystemSurface(kStandInSide, kStandInSide));
    CreateMainMode();
    ModeDepth = 0; // never on screen: redraws of the rules draw nothing
    GameScreens = kSilentScreens;
    PlayGameSound = [](int) {};
}

// Starts the world clock of the game in GameState.
inline void BeginPlay() {
    Particles.count = 0;
    StaticPatches = tStaticPatches{};
    FullRedraw = 1;
    Playing = 1;
    GameState.now = Clock();
}

// Plays up to `frames` frames: the bat steered by `steer` bytes in turn, the world advanced,
// the level moved on when it is cleared, and the per-frame drawing done. Stops at the end of
// the mission or of the game.
inline void PlayFrames(int frames, const uint8_t* steer, size_t steerSize) {
    for (int f = 0; f < frames; ++f) {
        tGameState& st = GameState;
        if (st.missionComplete == 1) return;
        if (st.cannonsLeft <= 0 && st.batDeadTimer == 0 && st.itemCount == 0) {
            StartLevel(st);
            if (st.missionComplete == 1) return;
        }
        Backend->AdvanceMs(kFrameMs);
        const int delta = steerSize ? static_cast<int8_t>(steer[f % steerSize]) : 0;
        MoveBat(delta);
        WorldUpdate();
        if (st.batX == kBatDestroyed && st.batDeadTimer <= 0) return; // game over
        MainMode->DrawControls();
    }
}

} // namespace fuzzgame
