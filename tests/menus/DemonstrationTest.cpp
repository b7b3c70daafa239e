// The demonstration the start menu starts by itself after eight idle seconds.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/UMain.h"
#include "game/UStartMenu.h"
#include "menus/MenuFixture.h"
#include "services/MissionFiles.h"

namespace {

TEST(Demonstration, EightIdleSecondsStartOneAndAKeyStopsIt) {
    TempFolder folder;
    PrepareProgramFolder(folder);
    const ChildRun run = RunGame(folder, [](HeadlessBackend& backend) {
        TraceModes(backend);
        WhenCurrent(backend, MainMode, [&backend] {
            Note("demo " + std::to_string(GameState.demo) + " " + CurrentMission + " level " +
                 std::to_string(GameState.level) + " of " + std::to_string(MissionLevels.count));
            SaveScreenshot(backend, "demonstration");
            backend.PostKey(VK_SPACE, ' ');
            WhenCurrent(backend, StartMenuMode, [&backend] {
                Note("stopped " + std::to_string(GameState.demo) + " " + std::to_string(Playing) +
                     " demo button " +
                     std::to_string(StartMenuMode->Buttons[kDemonstrationButton].Visible));
                backend.PostClose();
            });
        });
    });
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> notes = Notes(folder);
    ASSERT_GE(notes.size(), 3u);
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
    ASSERT_EQ(
        std::sscanf(found->c_str(), "demo 1 %31[A-Z ] level %d of %d", mission, &level, &levels), 3)
        << *found;
    const std::string name = std::string(mission).substr(0, std::string(mission).size() - 1);
    EXPECT_TRUE(name == "STAR RAID" || name == "INVASION" || name == "NEMESIS") << name;
    // Never the first level of its mission.
    EXPECT_GE(level, 2);
    EXPECT_LE(level, levels);
    EXPECT_NE(std::find(notes.begin(), notes.end(), "stopped 0 0 demo button 1"), notes.end());
}

} // namespace
