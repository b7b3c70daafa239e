// The game's entry point.
#include "frame/ProgramFrame.h"
#include "game/Pellorin.h"
#include "platform/kernel.h"

int main(int, char** argv) {
    const std::string folder = ProgramFolder(argv[0]);
    ChoosePlayerFolder(folder);
    PellorinBody(folder);
}
