// The game's entry point.
#include "frame/Pellorin.h"
#include "platform/kernel.h"

int main(int, char** argv) { PellorinBody(ProgramFolder(argv[0])); }
