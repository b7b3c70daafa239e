// The demonstration the start menu starts by itself after eight idle seconds.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/Random.h"
#include "game/UMain.h"
#include "game/UStartMenu.h"
#include "menus/MenuFixture.h"
#include "services/MissionFiles.h"

namespace {

// The game runs through RunGame while callbacks registered on the headless backend note what they
// see and post keys; every check after the run reads only the exit code and the notes file.
TEST(Demonstration, EightIdleSecondsStartOneAndAKeyStopsIt) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        TraceModes(backend);
        // The start menu check is registered only once the demonstration is current, so the
        // "stopped" note can only describe the state after the Space key.
        WhenCurrent(backend, MainMode, [&backend] {
            Note("demo " + std::to_string(GameState.demo) + " " + CurrentMission + " level " +
                 std::to_string(GameState.level) + " of " + std::to_string(MissionLevels.count));
            SaveScreenshot(backend, "demonstration");
            // Space should stop the demonstration; the later note must show demo and Playing back
            // at 0 with the demonstration button visible again.
            backend.PostKey(VK_SPACE, ' ');
            WhenCurrent(backend, StartMenuMode, [&backend] {
                Note("stopped " + std::to_string(GameState.demo) + " " + std::to_string(Playing) +
                     " demo button " +
                     std::to_string(StartMenuMode->Buttons[kDemonstrationButton].Visible));
                // Closing the window ends the run normally, which the exit code check below
                // expects to be 0.
                backend.PostClose();
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    ASSERT_GE(notes.size(), 3u);
    // ModeTime reads when each traced mode became current. The subtraction is unsigned, so if Main
    // were noted before StartMenu the difference would wrap to a huge value and fail the upper
    // bound rather than pass the lower one.
    const uint32_t menu = ModeTime(notes, "StartMenu");
    const uint32_t demonstration = ModeTime(notes, "Main");
    EXPECT_GT(demonstration - menu, kDemonstrationDelayMs);
    EXPECT_LT(demonstration - menu, kDemonstrationDelayMs + 1000);

    const auto found = std::find_if(notes.begin(), notes.end(),
                                    [](const std::string& n) { return n.rfind("demo ", 0) == 0; });
    ASSERT_NE(found, notes.end()) << ReadTextFile(folder / "notes.txt");
    char mission[32] = {};
    int level = 0;
    int levels = 0;
    // The format requires "demo 1" and reads up to 31 capitals and spaces as the mission. Because
    // the space before "level" also matches, the mission keeps a trailing space, for example
    // "NEMESIS ".
    ASSERT_EQ(
        std::sscanf(found->c_str(), "demo 1 %31[A-Z ] level %d of %d", mission, &level, &levels), 3)
        << *found;
    // Strips that trailing space, so "STAR RAID " becomes "STAR RAID". The string is never empty
    // here, because a count of 3 means the bracket conversion matched at least one character.
    const std::string name = std::string(mission).substr(0, std::string(mission).size() - 1);
    EXPECT_TRUE(name == "STAR RAID" || name == "INVASION" || name == "NEMESIS") << name;
    // Never the first level of its mission.
    EXPECT_GE(level, 2);
    EXPECT_LE(level, levels);
    // This is the note from the inner callback: demo off, not playing, and the demonstration
    // button shown.
    EXPECT_NE(std::find(notes.begin(), notes.end(), "stopped 0 0 demo button 1"), notes.end());
}

// The demonstration missions replaced by test missions of the given level counts.
void PrepareDemonstrationMissions(const TempFolder& folder, int starRaid, int invasion,
                                  int nemesis) {
    // The program folder is prepared first, so these writes replace its copies of the three
    // demonstration missions.
    PrepareProgramFolder(folder);
    WriteTestMission(folder.Path(), "STAR RAID", starRaid);
    WriteTestMission(folder.Path(), "INVASION", invasion);
    WriteTestMission(folder.Path(), "NEMESIS", nemesis);
}

// Waits in the start menu of a fresh folder (no game played yet) with the generator seeded, and
// notes what the demonstration plays, or that none started within `waitMs`.
std::vector<std::string> WatchDemonstration(const TempFolder& folder, uint64_t seed,
                                            uint32_t waitMs = 12000) {
    // The second lambda seeds the generator. The seed alone decides which mission and level the
    // demonstration picks in each case below.
    const ChildRun run = RunGame(
        folder,
        [waitMs](HeadlessBackend& backend) {
            TraceModes(backend);
            WhenCurrent(
                backend, MainMode,
                [] {
                    Note("demo " + std::to_string(GameState.demo) + " " + CurrentMission +
                         " level " + std::to_string(GameState.level));
                    // The run ends as soon as the demonstration starts, so its first note is the
                    // only one needed.
                    EndRun();
                },
                0);
            // If nothing has started by waitMs, "none" is noted and the run ends. This deadline is
            // what lets the no-demonstration test finish at all.
            backend.At(waitMs, [] {
                Note("none");
                EndRun();
            });
        },
        [seed] { SeedRandom(seed); });
    EXPECT_EQ(run.exitCode, 0);
    return Notes(folder);
}

bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Demonstration, NeverPlaysTheFirstLevelNorShowsTheAttentionNotice) {
    // Each case gives level counts for STAR RAID, INVASION and NEMESIS, a seed, and the exact
    // notes the demonstration may produce.
    const struct {
        int starRaid, invasion, nemesis;
        uint64_t seed;
        std::vector<std::string> allowed;
    } cases[] = {
        {2, 2, 2, 1, {"demo 1 STAR RAID level 2", "demo 1 INVASION level 2", "demo 1 NEMESIS level 2"}},
        {2, 2, 2, 2, {"demo 1 STAR RAID level 2", "demo 1 INVASION level 2", "demo 1 NEMESIS level 2"}},
        // Single-level missions cannot give a level after the first; the pick moves on.
        {1, 1, 2, 1, {"demo 1 NEMESIS level 2"}},
        {1, 1, 2, 2, {"demo 1 NEMESIS level 2"}},
        {2, 1, 1, 3, {"demo 1 STAR RAID level 2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.starRaid) + std::to_string(c.invasion) +
                     std::to_string(c.nemesis) + " seed " + std::to_string(c.seed));
        // A fresh folder per case means no earlier case's files, such as the attention record, can
        // affect the next.
        TempFolder folder;
        PrepareDemonstrationMissions(folder, c.starRaid, c.invasion, c.nemesis);
        const std::vector<std::string> notes = WatchDemonstration(folder, c.seed);
        const auto played = std::find_if(notes.begin(), notes.end(), [](const std::string& n) {
            return n.rfind("demo ", 0) == 0;
        });
        ASSERT_NE(played, notes.end()) << ReadTextFile(folder / "notes.txt");
        EXPECT_TRUE(Has(c.allowed, *played)) << *played;
        const std::vector<std::string> modes = ModeSequence(notes);
        // The demonstration must neither pass through the Attention mode nor leave inf/wasinfo.inf
        // behind.
        EXPECT_EQ(std::count(modes.begin(), modes.end(), "Attention"), 0);
        EXPECT_FALSE(PathExists(folder / "inf/wasinfo.inf"));
    }
}

TEST(Demonstration, NoneStartsWhenNoMissionHasASecondLevel) {
    TempFolder folder;
    PrepareDemonstrationMissions(folder, 1, 1, 1);
    // The wait is longer than the default so that "none" reflects no mission qualifying, not a
    // slow start. The log line gives the reason.
    const std::vector<std::string> notes = WatchDemonstration(folder, 1, 20000);
    EXPECT_TRUE(Has(notes, "none")) << ReadTextFile(folder / "notes.txt");
    // The run must still be in the start menu when the deadline ends it.
    EXPECT_EQ(ModeSequence(notes).back(), "StartMenu");
    EXPECT_TRUE(Has(ReadLines(folder / "Log.txt"), "No demonstration mission has a second level"));
}

} // namespace
