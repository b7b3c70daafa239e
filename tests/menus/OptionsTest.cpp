// The settings file and the options screen's sliders and arrows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "display/DxUse.h"
#include "game/UOptions.h"
#include "game/UStartMenu.h"
#include "menus/MenuFixture.h"
#include "modes/PrMessages.h"
#include "platform/kernel.h"

namespace {

// The raw bytes of a tOptions record in the order speed, effects volume, music volume, which is
// what the settings file holds.
std::string Record(int32_t bat, int32_t effects, int32_t music) {
    const tOptions o{bat, effects, music};
    return std::string(reinterpret_cast<const char*>(&o), sizeof o);
}

// Reads the live settings in Record's order, e.g. "7 7 7" for the defaults.
std::string Settings() {
    return std::to_string(Options.BatSpeed) + " " + std::to_string(Options.SoundVolume) + " " +
           std::to_string(Options.MusicVolume);
}

class OptionsFile : public ::testing::Test {
  protected:
    // The settings file is named relative to the current folder, so moving into the temp folder
    // makes it the test's own; TearDown restores the old folder.
    void SetUp() override {
        home_ = GetCurrentDirectory();
        ASSERT_TRUE(SetCurrentDirectory(folder_.Path()));
    }
    void TearDown() override { SetCurrentDirectory(home_); }
    TempFolder folder_;
    std::string home_;
};

TEST_F(OptionsFile, MissingShortOrOutOfRangeFilesGiveUsableSettings) {
    struct Case {
        const char* what;
        bool present;
        std::string bytes;
        std::string settings;
    };
    // Each value is checked on its own: one outside 1..9 falls back to 7 and a valid one is kept,
    // e.g. {0, 10, 5} gives 7 7 5. A file shorter or longer than one record is not used at all.
    // The smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int before
    // negation.
    const Case cases[] = {
        {"no file", false, "", "7 7 7"},
        {"whole record", true, Record(3, 1, 9), "3 1 9"},
        {"short file", true, Record(3, 4, 5).substr(0, 5), "7 7 7"},
        {"empty file", true, "", "7 7 7"},
        {"values outside 1..9", true, Record(0, 10, 5), "7 7 5"},
        {"negative", true, Record(-2147483647 - 1, 2, 2), "7 2 2"},
        {"longer file: no record, unread", true, Record(2, 3, 4) + "junk", "7 7 7"},
    };
    for (const Case& c : cases) {
        // kOptionsFile and folder_/"Inf/Options.inf" must name the same file for each case to
        // start clean.
        DeleteFile(kOptionsFile);
        if (c.present) WriteTextFile(folder_ / "Inf/Options.inf", c.bytes);
        // Setting 1 1 1 first means each 7 in an expectation is a default set by LoadOptions, not
        // a value left over from the case before.
        Options = tOptions{1, 1, 1};
        LoadOptions();
        EXPECT_EQ(Settings(), c.settings) << c.what;
    }
}

TEST_F(OptionsFile, SavingCreatesTheMissingFolderAndWritesTheRecord) {
    Options = tOptions{2, 5, 9};
    // The fresh folder has no Inf yet, so SaveOptions must create it.
    ASSERT_TRUE(SaveOptions());
    EXPECT_EQ(ReadTextFile(folder_ / "Inf/Options.inf"), Record(2, 5, 9));
}

// The pointer's place on a slider row at a given step, relative to the options window.
int StepColumn(int step) {
    // Steps are 16 pixels wide from X+204 and the pointer goes to the middle of one: step 1 is
    // X+228 and step 9 is X+356.
    return OptionsMode->X + 204 + 16 * step + 8;
}
// Each row value is the middle of its slider, measured from the window's top.
constexpr int kBatRow = 70;
constexpr int kEffectsRow = 114;
constexpr int kMusicRow = 158;

// How many pixels of the value's lettering (a face brighter than anything else there) lie above
// the middle of a slider row: none over the speed slider, the value's over the volumes'.
int ValuePixels(const HeadlessBackend& backend, int row) {
    // frame.at checks bounds, so a box that falls outside the screen throws instead of reading
    // past the frame.
    const std::vector<uint16_t>& frame = backend.LastPresentedFrame();
    int count = 0;
    // The box spans from 23 to 14 pixels above the row's middle and from X+262 to X+321, 600
    // pixels in all.
    for (int y = OptionsMode->Y + row - 23; y < OptionsMode->Y + row - 13; ++y)
        for (int x = OptionsMode->X + 262; x < OptionsMode->X + 322; ++x) {
            const uint16_t pixel = frame.at(static_cast<size_t>(y) * kScreenWidth + x);
            // Splits the 16-bit pixel into its top 5, middle 6 and low 5 bits, and counts it only
            // when all three reach their thresholds.
            if ((pixel >> 11) >= 20 && (pixel >> 5 & 0x3F) >= 44 && (pixel & 0x1F) >= 24) ++count;
        }
    return count;
}

void NoteValues(const HeadlessBackend& backend, const std::string& when) {
    Note(when + " " + std::to_string(ValuePixels(backend, kBatRow)) + " " +
         std::to_string(ValuePixels(backend, kEffectsRow)) + " " +
         std::to_string(ValuePixels(backend, kMusicRow)));
}

// Step through `actions`, 150 virtual ms apart, each after the input of the one before has been
// handled.
void Steps(HeadlessBackend& backend, std::vector<std::function<void()>> actions, size_t at = 0) {
    // The actions are copied into each scheduled lambda, so the caller's vector need not outlive
    // the steps.
    if (at >= actions.size()) return;
    backend.At(backend.NowMs() + 150, [&backend, actions, at] {
        actions[at]();
        Steps(backend, actions, at + 1);
    });
}

TEST(OptionsScreen, SlidersArrowsAndBackSaveWhatTheNextStartUses) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            ClickButton(backend, StartMenuMode, kOptionsButton);
            WhenCurrent(backend, OptionsMode, [&backend] {
                SaveScreenshot(backend, "options");
                NoteValues(backend, "values");
                // Back from the first visit saves even though nothing changed, which writes the
                // defaults 7 7 7.
                ClickButton(backend, OptionsMode, tOptionsMode::kBackButton);
                WhenCurrent(backend, StartMenuMode, [&backend] {
                    std::vector<uint8_t> bytes;
                    // The file is read right after returning to the start menu, before any change
                    // is made.
                    ReadWholeFile(kOptionsFile, bytes);
                    Note("saved " + std::string(bytes.begin(), bytes.end()));
                    ClickButton(backend, StartMenuMode, kOptionsButton);
                    WhenCurrent(backend, OptionsMode, [&backend] {
                        const int y = OptionsMode->Y;
                        Steps(
                            backend,
                            {
                                // The music slider's leftmost column: step 1.
                                [&backend, y] {
                                    // X+220 is left of StepColumn(1) but still on step 1, so music
                                    // goes to 1.
                                    Click(backend, OptionsMode->X + 220, y + kMusicRow);
                                },
                                [y] { Note("music " + Settings()); },
                                // A drag along the effects slider moves it all the way.
                                [&backend, y] {
                                    // Pressing at step 1 sets effects to 1 before any move.
                                    backend.PostButtonDown(PointerButton::Left, StepColumn(1),
                                                       y + kEffectsRow);
                                },
                                [&backend, y] {
                                    Note("drag " + Settings());
                                    backend.PostMouseMove(StepColumn(6), y + kEffectsRow,
                                                          kLeftHeld);
                                },
                                [&backend, y] {
                                    Note("drag " + Settings());
                                    backend.PostMouseMove(StepColumn(9), y + kEffectsRow,
                                                          kLeftHeld);
                                },
                                [&backend, y] {
                                    Note("drag " + Settings());
                                    backend.PostButtonUp(PointerButton::Left, StepColumn(9),
                                                       y + kEffectsRow);
                                    // This move has no button held, so effects stays at 9.
                                    backend.PostMouseMove(StepColumn(3), y + kEffectsRow);
                                },
                                [&backend, y] {
                                    Note("moved " + Settings());
                                    // A right click on the speed slider sets it like a left click:
                                    // step 6 gives 6.
                                    backend.PostButtonDown(PointerButton::Right, StepColumn(6), y + kBatRow);
                                    backend.PostButtonUp(PointerButton::Right, StepColumn(6), y + kBatRow);
                                },
                                [&backend] {
                                    Note("right " + Settings());
                                    // Four clicks from 6 would reach 10, but the speed stops at 9.
                                    for (int i = 0; i < 4; ++i)
                                        ClickButton(backend, OptionsMode, tOptionsMode::kBatFaster);
                                },
                                [&backend] {
                                    Note("arrows " + Settings());
                                    backend.PostMouseMove(5, 5);
                                },
                                [&backend] {
                                    SaveScreenshot(backend, "options_changed");
                                    NoteValues(backend, "changed values");
                                    ClickButton(backend, OptionsMode, tOptionsMode::kBackButton);
                                },
                            });
                        WhenCurrent(
                            backend, StartMenuMode, [&backend] { backend.PostClose(); }, 600);
                    });
                });
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::string> notes = Notes(folder);
    // The values' lettering: "75%" on both volumes at first, then "100%" and "OFF".
    ASSERT_GE(notes.size(), 2u);
    // Pixel counts depend on the lettering, so only their relations are checked: none over the
    // speed slider, equal counts for equal values, and more after a value grows wider.
    int bat = -1, effects = -1, music = -1;
    ASSERT_EQ(std::sscanf(notes.front().c_str(), "values %d %d %d", &bat, &effects, &music), 3);
    EXPECT_EQ(bat, 0);
    EXPECT_GT(effects, 0);
    EXPECT_EQ(music, effects);
    int changedBat = -1, changedEffects = -1, changedMusic = -1;
    ASSERT_EQ(std::sscanf(notes.back().c_str(), "changed values %d %d %d", &changedBat,
                          &changedEffects, &changedMusic),
              3);
    EXPECT_EQ(changedBat, 0);
    EXPECT_GT(changedEffects, effects);
    EXPECT_GT(changedMusic, 0);
    // The music value's lettering must differ both from its earlier lettering and from the
    // full-volume lettering.
    EXPECT_NE(changedMusic, music);
    EXPECT_NE(changedMusic, changedEffects);
    // The pixel notes are the first and the last; the notes between them are compared exactly.
    notes.erase(notes.begin());
    notes.pop_back();
    // The saved record is raw bytes, so the first note carries those bytes as written.
    const std::vector<std::string> expected = {"saved " + Record(7, 7, 7),
                                               "music 7 7 1",
                                               "drag 7 1 1",
                                               "drag 7 6 1",
                                               "drag 7 9 1",
                                               "moved 7 9 1",
                                               "right 6 9 1",
                                               "arrows 9 9 1"};
    EXPECT_EQ(notes, expected);
    // The file holds the last values, 9 9 1, saved by the second Back.
    EXPECT_EQ(ReadTextFile(folder / "Inf/Options.inf"), Record(9, 9, 1));

    // Removing the notes file leaves only the second run's own notes.
    std::remove((folder / "notes.txt").c_str());
    // A fresh run of the program must load the file the first run saved.
    run = RunGame(folder, [](HeadlessBackend& backend) {
        WhenCurrent(backend, StartMenuMode, [&backend] {
            Note("restart " + Settings());
            backend.PostClose();
        });
    });
    EXPECT_EQ(Notes(folder), std::vector<std::string>{"restart 9 9 1"});
}

} // namespace
