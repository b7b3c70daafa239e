// The start menu, the saved game of a quit in mid-game, the first game and the demonstration.
#include "game/UStartMenu.h"

#include <cstring>
#include <vector>

#include "display/DxUse.h"
#include "game/Random.h"
#include "game/UAttention.h"
#include "game/UChooseMission.h"
#include "game/UHiscores.h"
#include "game/UInit.h"
#include "game/UMain.h"
#include "game/UOptions.h"
#include "modes/UMessage.h"
#include "platform/kernel.h"
#include "services/Errors.h"
#include "services/MissionFiles.h"
#include "services/Ulog.h"
#include "sound/USound.h"

tStartMenuMode* StartMenuMode = nullptr;

namespace {
constexpr int kAboveCentre = 30;
// The menu over the init screen sits this much lower than the menu over a game.
constexpr int kOverInitScreen = 50;
constexpr uint32_t kMusicFadeStepMs = 120;
constexpr const char* kFirstMission = "TUTORIAL";
constexpr const char* kSaveFailedTitle = "SAVE FAILED";
constexpr const char* kQuitAnyway = "Quit anyway?";
constexpr const char* kDemonstrationMissions[] = {"STAR RAID", "INVASION", "NEMESIS"};
constexpr int kDemonstrationMissionCount = 3;
constexpr int kFirstDemonstrationLevel = 2;

// Starts play of the game record's mission from the menu.
void BeginPlay(tGameState& state, const std::string& mission, bool demonstration) {
    state.demo = demonstration ? 1 : 0;
    state.simulation = 0;
    SetMissionName(state, mission);
    Playing = 1;
}
} // namespace

void SaveGameOnClose() {
    if (StartMenuMode && StartMenuMode->Buttons[kResumeButton].Visible) SaveGameState();
}

void LandOn(tmode* below) {
    ModeStack[1] = below;
    ModeStack[2] = CurrentMode();
    ModeDepth = 2;
    PopMode();
}

void CreateStartMenuMode() {
    static tStartMenuMode instance;
    instance.Create();
    StartMenuMode = &instance;
}

void tStartMenuMode::Load() {
    const bool first = !Loaded;
    Name = "StartMenu";
    if (PreviousMode == InitMode) WindowOffsetY = kOverInitScreen;
    tWindowedMode::Load();
    if (first) {
        for (int i = 1; i <= kUnusedButton; ++i)
            LayoutY[i] = Buttons[i].Y;
        Buttons[kUnusedButton].Visible = false;
        RestoreSavedGame();
    }
    Buttons[kDemonstrationButton].Visible = !Buttons[kResumeButton].Visible;
}

// A game left by quitting is offered at every start until it ends or a new game replaces it:
// the file stays on disk while the game is played, so a crash or a lost save keeps it. Files
// that cannot be a game record, or whose mission cannot be read, stay where they are, unused.
void tStartMenuMode::RestoreSavedGame() {
    Buttons[kResumeButton].Visible = false;
    if (!FileExists(kSavedGameFile)) return;
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(kSavedGameFile, bytes, sizeof(tGameState)) ||
        bytes.size() != sizeof(tGameState))
        return;
    static tGameState saved;
    std::memcpy(&saved, bytes.data(), sizeof saved);
    if (!SavedGameUsable(saved)) {
        WriteLog("Saved game refused");
        return;
    }
    const std::string mission = MissionNameOf(saved);
    static tMissionLevels levels;
    try {
        if (!ReadMission(mission, levels)) {
            WriteLog("Saved game's mission not found: " + mission);
            return;
        }
    } catch (const EInOutError&) {
        WriteLog("Saved game's mission can't be read: " + mission);
        return;
    }
    SettleSavedGame(saved);
    GameState = saved;
    MissionLevels = levels;
    CurrentMission = mission;
    ScoreTableMission = CurrentMission;
    Buttons[kResumeButton].Visible = true;
}

void tStartMenuMode::Enter() {
    EnterTime = MsTimer();
    Y = (kScreenHeight - Height) / 2 - kAboveCentre;
    if (ModeDepth >= 1 && ModeStack[1] == InitMode) Y += kOverInitScreen;
    WindowOffsetY = 0;
    // Button 6 stays hidden; the buttons around it close up over its gap.
    Buttons[kNewGameButton].Y = (LayoutY[kUnusedButton] + LayoutY[kNewGameButton]) / 2;
    Buttons[kHiscoresButton].Y = (LayoutY[kNewGameButton] + LayoutY[kHiscoresButton]) / 2;
    Buttons[kOptionsButton].Y = (LayoutY[kHiscoresButton] + LayoutY[kOptionsButton]) / 2;
    Buttons[kQuitButton].Y = (LayoutY[kOptionsButton] + LayoutY[kQuitButton]) / 2;
    tWindowedMode::Enter();
}

void tStartMenuMode::Idle() {
    if (Buttons[kDemonstrationButton].Visible && MsTimer() - EnterTime > kDemonstrationDelayMs)
        ButtonClick(kDemonstrationButton);
}

void tStartMenuMode::ButtonClick(int button) {
    tWindowedMode::ButtonClick(button);
    switch (button) {
    case kNewGameButton:
        if (FileExists(kFirstGameMarkerFile)) {
            PopMode();
            PushMode(ChooseMode);
        } else {
            StartFirstGame();
        }
        break;
    case kResumeButton:
        Playing = 1;
        ModeStack[1] = MainMode;
        PopMode();
        break;
    case kHiscoresButton:
        PopMode();
        PushMode(HiScoresMode);
        break;
    case kOptionsButton:
        PopMode();
        PushMode(OptionsMode);
        break;
    case kQuitButton:
        Quit();
        break;
    case kDemonstrationButton:
        StartDemonstration();
        break;
    default:
        break;
    }
}

void tStartMenuMode::StartFirstGame() {
    AttentionMode->Load();
    DiscardSavedGame();
    CurrentMission = kFirstMission;
    LoadMissionLevels();
    SetMissionName(GameState, CurrentMission);
    ScoreTableMission = CurrentMission;
    NewGame(GameState);
    BeginPlay(GameState, CurrentMission, false);
    LandOn(MainMode);
    Buttons[kResumeButton].Visible = true;
    Buttons[kDemonstrationButton].Visible = false;
}

// The demonstration plays a level after the first, so only a mission with a second level can
// give one: the random pick moves on to the next mission that has one.
void tStartMenuMode::StartDemonstration() {
    NewGame(GameState);
    const int pick = RandInt(kDemonstrationMissionCount);
    bool found = false;
    for (int i = 0; i < kDemonstrationMissionCount && !found; ++i) {
        CurrentMission = kDemonstrationMissions[(pick + i) % kDemonstrationMissionCount];
        LoadMissionLevels();
        found = MissionLevels.count >= kFirstDemonstrationLevel;
    }
    if (!found) {
        WriteLog("No demonstration mission has a second level");
        EnterTime = MsTimer(); // asks again after the next idle wait, not every frame
        return;
    }
    BeginPlay(GameState, CurrentMission, true);
    // Any level but the first: StartLevel moves on from the one set here.
    GameState.level = 1 + RandInt(MissionLevels.count - 1);
    StartLevel(GameState);
    LandOn(MainMode);
}

void tStartMenuMode::Quit() {
    if (!Question("CONFIRM EXIT", "Do you really want to quit?", "")) return;
    // A game that cannot be saved is lost by quitting: the player decides, knowing why.
    if (Buttons[kResumeButton].Visible && !SaveGameState() &&
        !Question(kSaveFailedTitle, "Can't save the game: " + LastSaveFailure(), kQuitAnyway))
        return;
    // The music dies away; the lowered volume is never saved.
    while (Options.MusicVolume > kMinSetting) {
        --Options.MusicVolume;
        SetMusicVolume(Options.MusicVolume);
        Sleep(kMusicFadeStepMs);
    }
    ModeStack[1] = this;
    ModeDepth = 1;
    PopMode();
}
