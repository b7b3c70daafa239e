// The editor's entry point; nothing calls it, so it has no header.
#include "editor/PellorinEditor.h"
#include "frame/CommandLine.h"
#include "frame/ProgramFrame.h"
#include "platform/kernel.h"

int main(int argc, char** argv) {
    // The editor has no options of its own; the shared ones follow these in the usage.
    const tCommandLine commandLine{
        "Pellorin level editor", "Level editor for the Pellorin arcade game.", {}};
    if (const std::optional<int> status = ReadCommandLine(argc, argv, commandLine)) return *status;
    const std::string folder = ProgramFolder(argv[0]);
    ChoosePlayerFolder(folder);
    PellorinEditorBody(folder);
}
