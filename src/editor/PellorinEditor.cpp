// The editor's program body: its units initialised in order, then the shared start-up frame.
#include "editor/PellorinEditor.h"

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/ProgramHooks.h"
#include "display/UColors.h"
#include "editor/EditorModes.h"
#include "editor/LevelRecovery.h"
#include "modes/PrMessages.h"
#include "modes/UEffects.h"
#include "modes/UModes.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "services/Ulog.h"
#include "sound/USound.h"

void InitEditorUnits(const std::string& programFolder) {
    InitDirectText();
    CreateLog(programFolder);
    GammaInit();
    InitMessages();
    InitEffects();
    InitModes();
    EditorTransitions = true;
    ScriptBitmapCacheEnabled = true;
    CreateEditorModes();
    ProgramHooks.WindowClosing = KeepUnsavedLevel;
    ProgramHooks.PlaySound = PlaySound;
    ProgramHooks.ShutdownSound = [] {
        StopMusic();
        ShutdownSound();
    };
    InitDisplayUnit();
}

const tProgramStart& EditorStart() {
    static const tProgramStart start{"PellorinEditor", "Editor started"};
    return start;
}

void PellorinEditorBody(const std::string& programFolder) {
    InitEditorUnits(programFolder);
    const WindowHandle window = StartProgramBody(programFolder, EditorStart());
    // Nothing in the editor draws a random number after start-up (the transitions' noise is
    // made before), so there is no generator to seed.
    FirstMode = InitialEditorMode();
    DxInit(window);
    RunMainLoop();
}
