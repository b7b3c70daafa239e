// The layout files of a mode: "buttons.inf" read as white-space separated integers however it
// was edited, "size.inf" for windows, and the values out of range in both.
#include <gtest/gtest.h>

#include <tuple>

#include "modes/ModesFixture.h"
#include "support/TestFolder.h"

namespace {

// The button layout reader on its own, without images.
class LayoutProbe : public tmode {
  public:
    LayoutProbe() { Name = "Probe"; }
    using tmode::LoadButtonLayout;
};

using ButtonRecord = std::tuple<int, int, int, int, uint32_t, bool>;

class ButtonLayoutTest : public TestFolderTest {
  protected:
    std::vector<ButtonRecord> Read(const std::string& text) {
        WriteTextFile(Folder() + "/modes/Probe/buttons.inf", text);
        LayoutProbe probe;
        probe.LoadButtonLayout();
        std::vector<ButtonRecord> buttons;
        for (int i = 1; i <= probe.ButtonCount; ++i) {
            const tbutton& b = probe.Buttons[i];
            EXPECT_TRUE(b.Visible);
            EXPECT_EQ(b.PressSound, kDefaultPressSound);
            EXPECT_EQ(b.HoverSound, kDefaultHoverSound);
            buttons.emplace_back(b.X, b.Y, b.Width, b.Height, b.HotKey, b.Transparent);
        }
        return buttons;
    }
};

TEST_F(ButtonLayoutTest, HandEditedLayoutsGiveTheSameButtonsAsTheGeneratedOne) {
    const std::vector<ButtonRecord> expected = {{10, 20, 30, 40, 13, false},
                                                {50, 60, 70, 80, 27, true}};
    const char* const layouts[] = {
        "2\n10 20 30 40 13 0\n50 60 70 80 27 1\n",
        "2\n\n10 20 30 40 13 0\n\n\n50 60 70 80 27 1\n",       // blank lines
        "2\r\n10 20 30 40 13 0\r\n50 60 70 80 27 1",            // CR LF, no final line end
        "\t2\t\n10\t20\t30  40\t 13 0\n  50 60 70 80 27 5\n",   // tabs, runs of blanks
        "2\n10 20\n30 40\n13\n0\n50 60 70 80\n27 1\n",          // a button over several lines
        "2 buttons: OK and Cancel\n10 20 30 40 13 0 OK 1 2\n50 60 70 80 27 1 Cancel\n", // comments
    };
    for (const char* layout : layouts)
        EXPECT_EQ(Read(layout), expected) << layout;
}

TEST_F(ButtonLayoutTest, CountsAndValuesOutOfRangeAreLimitedWhereRead) {
    std::string many = "40\n";
    for (int i = 0; i < 40; ++i)
        many += std::to_string(i) + " 0 5 5 0 0\n";
    EXPECT_EQ(Read(many).size(), 32u) << "the table has 32 places";
    EXPECT_TRUE(Read("-3\n1 2 3 4 0 0\n").empty());

    // The positions and sizes stop short of any sum that could overflow; a hot key no key has
    // becomes none.
    EXPECT_EQ(Read("1\n99999999999 -2147483649 2147483647 -5 4294967295 1\n"),
              (std::vector<ButtonRecord>{{kLayoutExtent, -kLayoutExtent, kLayoutExtent, -5, 0, true}}));
    EXPECT_EQ(Read("1\n0 0 1 1 256 0\n"), (std::vector<ButtonRecord>{{0, 0, 1, 1, 0, false}}));
    // A window at the right edge with the largest button there is: the hit test's sums stay
    // in range (the sanitizer build checks each one).
    WriteTextFile(Folder() + "/modes/Probe/buttons.inf",
                  "2\n99999999999 99999999999 99999999999 99999999999 0 0\n"
                  "-99999999999 -99999999999 99999999999 99999999999 0 0\n");
    LayoutProbe probe;
    probe.LoadButtonLayout();
    probe.X = kScreenWidth;
    probe.Y = kScreenHeight;
    EXPECT_EQ(probe.ButtonAt(0, 0), 2);
    EXPECT_EQ(probe.ButtonAt(kScreenWidth - 1, kScreenHeight - 1), 2);
}

TEST_F(ButtonLayoutTest, DamagedLayoutsKeepTheButtonsReadBeforeTheDamage) {
    EXPECT_TRUE(Read("").empty());
    EXPECT_TRUE(Read("two\n10 20 30 40 13 0\n").empty());
    EXPECT_EQ(Read("3\n10 20 30 40 13 0\n50 sixty 70 80 27 1\n1 2 3 4 5 6\n"),
              (std::vector<ButtonRecord>{{10, 20, 30, 40, 13, false}}));
    EXPECT_EQ(Read("2\n10 20 30 40 13 0\n50 60\n"),
              (std::vector<ButtonRecord>{{10, 20, 30, 40, 13, false}}));
}

// ---- "size.inf" ----

class WindowSizeTest : public ModesTest {};

TEST_F(WindowSizeTest, SizeAndThirdValueHoweverTheFileIsWritten) {
    struct Case {
        const char* text;
        int width, height, x, y;
        bool grab, transparent;
    };
    const Case cases[] = {
        {"300 200", 300, 200, 250, 170, false, false},
        {"300 200 0\n", 300, 200, 250, 170, false, true},
        {"\n\t300\n\n200\t1 a grabbing window\n", 300, 200, 250, 170, true, false},
        {"801 200", 800, 200, 0, 170, false, false},              // wider than the screen
        {"2147483647 2147483647", 800, 600, 0, 0, false, false},  // placed at 0, not allocated
    };
    StartDisplay();
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "Window" + std::to_string(++n);
        PutModeFolder(name, "0\n", 0, 10, 10);
        Put("Modes/" + name + "/size.inf", std::string(c.text));
        PlainWindow window(name);
        window.Create();
        window.Load();
        EXPECT_EQ(std::make_tuple(window.Width, window.Height, window.X, window.Y, window.Grab,
                                  window.Transparent),
                  std::make_tuple(c.width, c.height, c.x, c.y, c.grab, c.transparent))
            << c.text;
    }
}

// A window whose size cannot be read ends the program the way a bad image does: the report
// names the file, and the end is an orderly one, not an abort.
TEST_F(WindowSizeTest, UnusableSizeFileEndsWithAReportNamingIt) {
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> make;
    };
    const auto text = [](const std::string& content) {
        return [content](const std::string& folder) { WriteTextFile(folder + "/size.inf", content); };
    };
    const Case cases[] = {
        {"empty", text("")},
        {"words", text("wide and high")},
        {"height missing", text("300")},
        {"zero width", text("0 200")},
        {"negative height", text("300 -1")},
        {"missing", [](const std::string&) {}},
        {"a folder in its place",
         [](const std::string& folder) { CreateDirectory(folder + "/size.inf"); }},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string modeFolder = folder / "Modes/Box";
        WriteTextFile(modeFolder + "/buttons.inf", "0\n");
        const Bytes image = Solid(10, 10, kBackgroundColour);
        WriteFileAtomically(modeFolder + "/Image.bmp", image.data(), image.size());
        c.make(modeFolder);
        const ChildRun run = RunDisplayChild(folder, [] {
            DxInit(MakeTestWindow());
            PlainWindow window("Box");
            window.Create();
            window.Load();
        });
        EXPECT_LT(run.exitCode, 128) << c.name << ": ended by a signal";
        EXPECT_FALSE(run.timedOut) << c.name;
        const std::string report = ReadTextFile(folder / "Error.rep");
        EXPECT_NE(report.find("Modes\\Box\\size.inf"), std::string::npos) << c.name << ": " << report;
    }
}

} // namespace
