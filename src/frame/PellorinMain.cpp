// The game's entry point.
#include "frame/Pellorin.h"

int main(int, char** argv) { PellorinBody(argv[0]); }
