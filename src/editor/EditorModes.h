// The editor's screens as a whole: created once at start-up, the first one shown by DxInit.
#pragma once

class tmode;

// Creates one instance of every editor screen in unit initialisation order: message box, save
// and load window, new-mission window, mission list, editing screen, init screen.
void CreateEditorModes();
// The init screen, which DxInit makes current.
tmode* InitialEditorMode();
