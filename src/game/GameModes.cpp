// The game's screens created in the order their units initialise, and the first one shown.
#include "game/GameModes.h"

#include "game/UAttention.h"
#include "game/UChooseMission.h"
#include "game/UHiscores.h"
#include "game/UInit.h"
#include "game/UMain.h"
#include "game/UNewName.h"
#include "game/UOptions.h"
#include "game/UStartMenu.h"
#include "modes/UMessage.h"

void CreateGameModes() {
    CreateMessageMode();
    CreateAttentionMode();
    CreateHiScoresMode();
    CreateNewNameMode();
    CreateOptionsMode();
    CreateInitMode();
    CreateStartMenuMode();
    CreateChooseMode();
    CreateMainMode();
}

tmode* InitialGameMode() {
    return InitMode;
}
