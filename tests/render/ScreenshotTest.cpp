// Pictures of the game screen in play, with the demonstration player at the bat, written into
// the build folder ("screenshots/") for people to look at. The game's own files are used once
// the build has made them; until then the test files stand in.
#include "render/RenderFixture.h"
#include "support/Png.h"

namespace {

// A level for when the build has no missions: a row of cannons over blocks of every kind.
void BuiltInLevel() {
    MissionLevels = tMissionLevels{};
    MissionLevels.count = 1;
    for (int col = 1; col <= kGridColumns; ++col) {
        LevelCell(MissionLevels, 1, 3, col) = static_cast<uint8_t>(10 + col % 18);
        LevelCell(MissionLevels, 1, 5, col) = static_cast<uint8_t>(1 + col % 9);
        LevelCell(MissionLevels, 1, 6, col) = static_cast<uint8_t>(1 + (col + 4) % 9);
    }
}

class ScreenshotTest : public RenderTest {
  protected:
    bool WantsRuntimeData() const override { return true; }
};

TEST_F(ScreenshotTest, TheDemonstrationPlaysOnScreen) {
    CurrentMission = "STAR RAID";
    LoadMissionLevels();
    if (MissionLevels.count == 0) BuiltInLevel();
    NewGame(GameState);
    SetMissionName(GameState, CurrentMission);
    GameState.demo = 1;
    Playing = 1;
    GameState.now = Clock();
    Frame(true);

    const std::string folder = RuntimeDir() + "/../screenshots";
    const int shots[] = {60, 180, 400};
    std::vector<std::vector<uint16_t>> screens;
    int frame = 0;
    for (const int at : shots) {
        for (; frame < at && GameState.demo == 1; ++frame) {
            backend_->AdvanceMs(16);
            MainMode->Idle();
        }
        screens.push_back(Screen());
        const std::string path = folder + "/main_play_" + std::to_string(at) + ".png";
        ASSERT_TRUE(WritePng565(path, screens.back().data(), kScreenWidth, kScreenHeight)) << path;
        EXPECT_TRUE(PathExists(path));
    }
    // The demonstration was still at the bat, and the picture changed as it played.
    EXPECT_EQ(GameState.demo, 1);
    EXPECT_NE(screens[0], screens[1]);
    EXPECT_NE(screens[1], screens[2]);
    EXPECT_GT(Mismatches(PrimarySurface, StaticSurface), 0) << "moving things on screen";
}

} // namespace
