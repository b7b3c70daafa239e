// The game's screens as a whole: created once at start-up, the first one shown by DxInit.
#pragma once

class tmode;

// Creates one instance of every game screen in unit initialisation order, which later screens rely on:
// message box, attention notice, high scores, name entry, options, init, start menu, mission
// choice, main game.
void CreateGameModes();
// The init screen, which DxInit makes current.
tmode* InitialGameMode();
