// What each program plugs into the shared engine at start-up: the sound operations the engine
// itself triggers (button sounds, the sound's end on the way out) and what it keeps when its
// window closes. The engine links no sound
// unit of its own, so either program, and a tool that never plays a sound, links the same engine.
#pragma once

struct tProgramHooks {
    // Plays an effect by number (button press and hover sounds); empty plays nothing.
    void (*PlaySound)(int number) = nullptr;
    // Stops the music and shuts the sound down (DxClose); empty does nothing.
    void (*ShutdownSound)() = nullptr;
    // Runs when the window closes (the user's close, or the end of the session) just before
    // the program ends; the game keeps its game in progress here.
    void (*WindowClosing)() = nullptr;
};

extern tProgramHooks ProgramHooks;

// The engine's way to ask for an effect: silent until a program has installed its sound.
void PlayProgramSound(int number);
