// The game screen's images: what goes to video memory at which priority, the log lines of the
// load, the 21 cannon images composed by one script, and a bonus strip that is not shipped.
#include "render/RenderFixture.h"

namespace {

using namespace mainfiles;

TEST_F(RenderTest, ImagesGoToVideoMemoryByPriorityAndTheLoadIsLogged) {
    std::vector<int> priorities;
    for (int i = 0; i < VideoSurfaceCount; ++i)
        priorities.push_back(VideoSurfaces[i].Priority);
    // Loaded in this order: bat frames, grey and normal balls, nuclear ball, 21 cannons,
    // effects, weapons, money, the shipped bonus strips, the bonus overlays.
    std::vector<int> expected(8, 90);
    expected.insert(expected.end(), {90, 90, 80});
    expected.insert(expected.end(), 21, 50);
    expected.insert(expected.end(), 10, 70);
    expected.insert(expected.end(), 4, 80);
    expected.insert(expected.end(), 8, 80);
    expected.insert(expected.end(), 7, 80);
    expected.insert(expected.end(), 4, 80);
    EXPECT_EQ(priorities, expected);

    EXPECT_TRUE(MainImages.Bat[1]->InVideoMemory());
    EXPECT_TRUE(MainImages.Cannon[3][7]->InVideoMemory());
    for (int k = 1; k <= kBlockImages; ++k)
        EXPECT_FALSE(MainImages.Block[k]->InVideoMemory());
    EXPECT_FALSE(MainImages.BitaSmall->InVideoMemory());
    EXPECT_FALSE(MainImages.Bonus[kMissingBonus]) << "a missing strip is skipped, not an error";
    ASSERT_TRUE(MainImages.Bonus[1]);

    const std::vector<std::string> log = ReadLines("Log.txt");
    std::vector<std::string> marks;
    for (const std::string& line : log)
        if (line.find(" loaded") != std::string::npos && line.find("Main") == std::string::npos)
            marks.push_back(line);
    EXPECT_EQ(marks, (std::vector<std::string>{"Effects loaded", "Weapons loaded", "Money loaded",
                                               "Bonuses loaded"}));
}

TEST_F(RenderTest, TheCannonScriptMakesOneImagePerStrengthAndDirection) {
    for (int s = 1; s <= kCannonStrengths; ++s)
        for (int d = 1; d <= kCannonDirections; ++d) {
            SCOPED_TRACE(std::to_string(s) + "," + std::to_string(d));
            const Surface& image = MainImages.Cannon[s][d];
            ASSERT_TRUE(image);
            EXPECT_EQ(At(image, 24, 5), Pixel(CannonBaseColour(s)));
            EXPECT_EQ(At(image, BarrelMarkX(d) + 1, kBarrelMarkY + 1),
                      Pixel(CannonBarrelColour(d)));
            const int other = d == 1 ? 7 : 1;
            EXPECT_EQ(At(image, BarrelMarkX(other) + 1, kBarrelMarkY + 1), 0)
                << "only its own direction's barrel";
        }
    EXPECT_EQ(ScriptVariables[1], "") << "the variables are given back";
    EXPECT_EQ(ScriptVariables[2], "");
}

TEST_F(RenderTest, AfterTheDisplayWasLostTheCachedImagesAreDrawnAgain) {
    SetCell(3, 3, 22);
    GameState.batX = 300;
    Frame(true);
    const std::vector<uint16_t> before = Screen();
    MainDisplay->LoseVideoSurfaces();
    MainDisplay->Reactivated();
    DxRestore();
    EXPECT_EQ(Screen(), before);
}

} // namespace
