// The engine's own control file: the display set-up opens ControlFileName into handle 1 and
// the program's end saves it in its own form and closes it.
#include <gtest/gtest.h>

#include "support/DisplayFixture.h"
#include "services/ControlFiles.h"

namespace {

constexpr const char* kSettings = "; engine settings of the test\r\nWidth 640\r\n";

// The body runs in a child process; exit codes 3 and 4 tell which lookup failed. DxClose with an
// empty message must exit with 0, write the changed width back as text, and leave no Error.rep.
TEST(EngineControlFile, OpenedAtSetUpAndSavedInItsOwnFormAtTheEnd) {
    TempFolder folder;
    WriteTextFile(folder / "engine.cfg", kSettings);
    const ChildRun run = RunDisplayChild(folder, [] {
        ControlFileName = "engine.cfg";
        DxInit(MakeTestWindow());
        TControlFile* file = ControlFileAt(1);
        if (!file) ExitProcess(3);
        // The index is keyed by the full upper-case path, so the value is found under
        // ENGINE.CFG:\WIDTH, not under "Width".
        auto* width = dynamic_cast<TIntValue*>(file->Index.Find("ENGINE.CFG:\\WIDTH"));
        if (!width) ExitProcess(4);
        width->SetValue(800);
        DxClose("");
    });
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(ReadTextFile(folder / "engine.cfg"),
              "; engine settings of the test\r\nWidth   800\r\n");
    EXPECT_FALSE(PathExists(folder / "Error.rep"));
}

TEST(EngineControlFile, ABinaryFileIsSavedBinary) {
    TempFolder folder;
    WriteTextFile(folder / "engine.cfg", kSettings);
    const ChildRun run = RunDisplayChild(folder, [] {
        // The binary copy is made in the child before DxInit opens it, and the handle used for the
        // conversion is closed so that handle 1 is free for the engine's file.
        const int h = OpenControlFile("engine.cfg");
        SaveControlFileAs(*ControlFileAt(h), kBinaryForm, "engine.bin");
        CloseControlFile(h);
        ControlFileName = "engine.bin";
        DxInit(MakeTestWindow());
        DxClose("Stopped");
    });
    // A non-empty message to DxClose ends with kFatalExitCode and writes the message to Error.rep,
    // yet the file is still saved binary.
    EXPECT_EQ(run.exitCode, kFatalExitCode);
    const std::string bytes = ReadTextFile(folder / "engine.bin");
    // The size is checked before bytes[0] is read, so an empty or short file fails the test
    // instead of reading past the end.
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x2D);
    EXPECT_EQ(ReadLines(folder / "Error.rep"), (std::vector<std::string>{"Stopped"}));
}

TEST(EngineControlFile, AFileThatCannotBeOpenedStopsTheProgram) {
    TempFolder folder;
    const ChildRun run = RunDisplayChild(folder, [] {
        ControlFileName = "missing.cfg";
        DxInit(MakeTestWindow());
    });
    EXPECT_EQ(run.exitCode, kFatalExitCode);
    EXPECT_EQ(ReadLines(folder / "Error.rep"),
              (std::vector<std::string>{"Failed to load control file, error #-1"}));
}

class EngineWithoutControlFile : public DisplayTest {};

TEST_F(EngineWithoutControlFile, AnEmptyNameOpensNothing) {
    ControlFileName.clear();
    StartDisplay();
    EXPECT_EQ(ControlFileAt(1), nullptr);
}

} // namespace
