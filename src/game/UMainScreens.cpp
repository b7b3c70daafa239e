// Part of UMain (UMain.h): the real screens behind GameScreens, which the main game mode hands
// over to in play.
#include "game/UAttention.h"
#include "game/UHiscores.h"
#include "game/UMain.h"
#include "game/UStartMenu.h"
#include "modes/UMessage.h"

namespace {
void ShowNoticeBox(const std::string& title, const std::string& line1, const std::string& line2) {
    MesMode->Kind = tMesMode::kNotice;
    MesMode->Title = title;
    MesMode->Line1 = line1;
    MesMode->Line2 = line2;
    RunModal(MesMode);
}

void PushStartMenu() {
    PushMode(StartMenuMode);
}

// The game has ended: it can no longer be continued, now or at the next start.
void HideResume() {
    DiscardSavedGame();
    StartMenuMode->Buttons[kResumeButton].Visible = false;
    StartMenuMode->Buttons[kDemonstrationButton].Visible = true;
}

int32_t TenthPlace(const std::string& mission) {
    return ScoreTables[FindOrCreateTable(mission)].Entries[kScorePlaces - 1].Score;
}

void EnterHighScore(const std::string& mission, int32_t score) {
    InsertHighScore(mission, score);
}
} // namespace

const tGameScreens RealGameScreens = {ShowNoticeBox, PushStartMenu, RunAttentionNotice,
                                      HideResume,    TenthPlace,    EnterHighScore};
tGameScreens GameScreens = RealGameScreens;
