// The calls that go up a layer. The engine's lower units (display, resources, sound) must now
// and then reach something that lives above them: the current screen, the message pump, the
// program's sound or its game. They call through this one table, and the unit that answers
// installs its entry when it initialises, so every include still points down. An empty entry
// does nothing, which is what a test or a tool that never installs it wants.
#pragma once

struct tProgramHooks {
    // ---- Installed by each program's body ----
    // Plays an effect by number (button press and hover sounds).
    void (*PlaySound)(int number) = nullptr;
    // Stops the music and shuts the sound down (DxClose).
    void (*ShutdownSound)() = nullptr;
    // Runs when the window closes (the user's close, the end of the session, the display
    // lost) just before the program ends; the game keeps its game in progress here, the editor
    // its unsaved level.
    void (*WindowClosing)() = nullptr;
    // True while the game only tries moves ahead (the demonstration's look-ahead): a move that
    // is never played must not be heard.
    bool (*SoundSilenced)() = nullptr;

    // ---- Installed by the screens' unit (InitModes) ----
    // Makes the program's first screen current once the display is set up (DxInit).
    void (*ShowFirstMode)() = nullptr;
    // Repaints the current screen whole after the display came back from a task switch; false
    // when no screen can repaint yet, so the display repaints at the next chance instead.
    bool (*RedrawCurrentMode)() = nullptr;
    // Whether the pointer rests on a button that shows the hand cursor.
    bool (*PointerOnHandButton)() = nullptr;

    // ---- Installed by the message pump (InitMessages) ----
    // Keeps the window's events flowing during a long load, so the window stays responsive.
    void (*KeepResponsive)() = nullptr;

    // ---- Installed by the display set-up (DxInit) ----
    // Lets go of every image loaded by name; their surfaces must go before the display does.
    void (*ReleaseLoadedImages)() = nullptr;
};

extern tProgramHooks ProgramHooks;

// The engine's way to ask for an effect: silent until a program has installed its sound.
void PlayProgramSound(int number);
// The pump's turn during a long load (nothing before the pump has initialised).
void KeepWindowResponsive();
