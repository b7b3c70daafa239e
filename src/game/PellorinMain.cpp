// The game's entry point; nothing calls it, so it has no header.
#include "frame/CommandLine.h"
#include "frame/ProgramFrame.h"
#include "game/Pellorin.h"
#include "platform/kernel.h"

int main(int argc, char** argv) {
    // The game has no options of its own yet; the shared ones follow these in the usage.
    const tCommandLine commandLine{
        "Pellorin", "Bat-and-ball arcade game with cannons, money and bonuses.", {}};
    if (const std::optional<int> status = ReadCommandLine(argc, argv, commandLine)) return *status;
    const std::string folder = ProgramFolder(argv[0]);
    ChoosePlayerFolder(folder);
    PellorinBody(folder);
}
