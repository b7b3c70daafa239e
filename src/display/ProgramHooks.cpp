// The table of calls that go up a layer, and the engine's calls through it.
#include "display/ProgramHooks.h"

tProgramHooks ProgramHooks;

void PlayProgramSound(int number) {
    if (ProgramHooks.PlaySound) ProgramHooks.PlaySound(number);
}

void KeepWindowResponsive() {
    if (ProgramHooks.KeepResponsive) ProgramHooks.KeepResponsive();
}
