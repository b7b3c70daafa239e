// The table of program hooks and the engine's calls through it.
#include "display/ProgramHooks.h"

tProgramHooks ProgramHooks;

void PlayProgramSound(int number) {
    if (ProgramHooks.PlaySound) ProgramHooks.PlaySound(number);
}
