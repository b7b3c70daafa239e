// The editor's entry point.
#include "editor/PellorinEditor.h"
#include "frame/ProgramFrame.h"
#include "platform/kernel.h"

int main(int, char** argv) {
    const std::string folder = ProgramFolder(argv[0]);
    ChoosePlayerFolder(folder);
    PellorinEditorBody(folder);
}
