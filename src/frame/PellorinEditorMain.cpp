// The editor's entry point.
#include "frame/PellorinEditor.h"
#include "platform/kernel.h"

int main(int, char** argv) { PellorinEditorBody(ProgramFolder(argv[0])); }
