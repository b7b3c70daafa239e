// The main mode's rules: world updates, score and spare bats, level and mission ends, game
// over and pause.
#include "support/WorldFixture.h"
#include "game/Items.h"

namespace {

TEST_F(WorldTest, WorldAdvancesInStepsOfMoreThanFiveAndAtMostEightyMilliseconds) {
    PutBall(1, 300, 300, 0, 400);
    const int32_t start = GameState.now;
    // 4 ms is below the minimum step, so `WorldUpdate` leaves both the clock and the ball as they
    // were.
    Elapse(4);
    WorldUpdate();
    EXPECT_EQ(GameState.now, start);
    EXPECT_EQ(+GameState.Ball(1).fy, 300);

    // 504 ms have passed in total and `now` catches up to at least that, yet the ball moves by
    // only one capped 80 ms step.
    Elapse(500);
    WorldUpdate();
    EXPECT_GE(GameState.now, start + 504);
    EXPECT_NEAR(GameState.Ball(1).fy, 300 + 32, 1e-9); // 80 ms at 400 pixels per second

    // With `Playing` at 0, `WorldUpdate` does not move the game clock.
    Playing = 0;
    Elapse(50);
    const int32_t paused = GameState.now;
    WorldUpdate();
    EXPECT_EQ(GameState.now, paused);
}

TEST_F(WorldTest, EveryTenThousandPointsWinASpareBat) {
    struct Case {
        int32_t score;
        int points;
        int lives;
        bool fullRedraw;
    };
    // A spare bat is won whenever a 10000 boundary is crossed. Crossing two boundaries in one call
    // still gives one bat, and 10000 + 9999 stays below 20000, so it wins none.
    const Case cases[] = {
        {9990, 10, 3, true}, // reaching 10000
        {9980, 10, 2, false}, {10000, 9999, 2, false},
        {19990, 20, 3, true}, {9990, 10020, 3, true}, // past 10000 and 20000 at once: one bat
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        GameState.score = c.score;
        GameState.lives = 2;
        // Both redraw records are reset so that each case sees only its own redraw requests.
        FullRedraw = 0;
        StaticPatches = tStaticPatches{};
        AddScore(c.points);
        EXPECT_EQ(GameState.score, c.score + c.points);
        EXPECT_EQ(GameState.lives, c.lives);
        EXPECT_EQ(FullRedraw != 0, c.fullRedraw);
        // A won bat asks for a full redraw; otherwise only the score patch is queued.
        EXPECT_EQ(StaticPatches.score, !c.fullRedraw);
    }
    // In a trial run `AddScore` changes nothing, so the score stays at the last case's 9990 +
    // 10020.
    GameState.simulation = 1;
    AddScore(500);
    EXPECT_EQ(GameState.score, 9990 + 10020);
}

// Level 1 with one cannon, level 2 with a wall only.
void TwoLevels() {
    MissionLevels.count = 2;
    LevelCell(MissionLevels, 1, 1, 1) = 10;
    LevelCell(MissionLevels, 2, 3, 3) = 9;
}

TEST_F(WorldTest, LevelEndsOnlyOnceTheScreenHasSettled) {
    TwoLevels();
    NewGame(GameState);
    GameState.score = 1234;
    DestroyCell(1, 1, false); // the last cannon: glow and sparks
    PutBall(1, 300, 300, 0, 400);
    DropBonus(5, 5);
    ASSERT_EQ(GameState.cannonsLeft, 0);

    // Sparks still flying and a bonus still falling: the level goes on.
    MainMode->Idle();
    EXPECT_EQ(GameState.level, 1);
    EXPECT_TRUE(Screens.notices.empty());

    Particles.count = 0;
    GameState.itemCount = 0;
    GameState.batX = kBatDestroyed;
    GameState.batDeadTimer = 300;
    MainMode->Idle();
    EXPECT_EQ(GameState.level, 1); // a lost bat must be replaced first

    GameState.batX = 100;
    GameState.batDeadTimer = 0;
    Particles.count = 0;
    // With no particles, no items and a bat in place, the level ends: a notice, sound 25, and
    // level 2 loaded.
    MainMode->Idle();
    ASSERT_EQ(Screens.notices.size(), 1u);
    EXPECT_EQ(Screens.notices[0].title, "CONGRATULATIONS!");
    EXPECT_EQ(Screens.notices[0].line1, "You have completed level 1");
    EXPECT_EQ(Sounds.back(), 25);
    EXPECT_EQ(GameState.level, 2);
    EXPECT_EQ(GameState.Cell(3, 3).kind, kWall);
    EXPECT_EQ(GameState.score, 1234 + 25); // score and lives carry over
    EXPECT_EQ(GameState.lives, 2);
    // The bat is put back at x 334 for the new level.
    EXPECT_EQ(GameState.batX, 334);
}

TEST_F(WorldTest, LevelWithoutCannonsIsClearedAtOnce) {
    TwoLevels();
    GameState.level = 1;
    // Level 1 has no cannon after `NewGame` is not called, but `StartLevel` here finds its cell
    // count empty of cannons only if none were loaded; the level number being 2 afterwards shows
    // it moved straight on.
    StartLevel(GameState);
    ASSERT_EQ(GameState.level, 2);
    // Level 2 holds only a wall, so the first idle call ends the whole mission.
    MainMode->Idle();
    // The last level: only the mission message, and the score goes to the tables.
    ASSERT_EQ(Screens.notices.size(), 1u);
    EXPECT_EQ(Screens.notices[0].title, "CONGRATULATIONS!");
    EXPECT_EQ(Screens.notices[0].line1, "You have completed");
    EXPECT_EQ(Screens.notices[0].line2, CurrentMission);
    // Only sound 40 plays; the level-end sound 25 does not.
    EXPECT_EQ(Sounds, (std::vector<int>{40}));
    EXPECT_EQ(GameState.missionComplete, 1);
    EXPECT_EQ(GameState.level, 2);
    EXPECT_EQ(Screens.gameFinished, 1);
    ASSERT_EQ(Screens.highScores.size(), 1u);
    EXPECT_EQ(Screens.highScores[0].second, GameState.score);
}

TEST_F(WorldTest, GameOverGivesAPlaceOnlyAboveTheTenthScore) {
    struct Case {
        int32_t score;
        bool place;
    };
    // 501 earns a place and 500 does not, so the score must be strictly greater than the tenth
    // entry.
    for (const Case& c : {Case{501, true}, Case{500, false}, Case{0, false}}) {
        SCOPED_TRACE(c.score);
        // The screen record is cleared so that each case counts only its own screens.
        Screens = ScreenRecord{};
        SetMissionName(GameState, "INVASION");
        GameState.score = c.score;
        GameState.lives = 0;
        GameState.batX = kBatDestroyed;
        GameState.batDeadTimer = 10;
        GameState.cannonsLeft = 1;
        // The bat's replacement is due and no lives are left, so this idle call ends the game.
        Elapse(20);
        MainMode->Idle();
        EXPECT_EQ(Screens.gameFinished, 1);
        // A place leads to the high-score entry with no notice and no start menu. Otherwise the
        // player gets the GAME OVER notice with the score, the start menu, and sound 29.
        if (c.place) {
            ASSERT_EQ(Screens.highScores.size(), 1u);
            EXPECT_EQ(Screens.highScores[0].first, "INVASION");
            EXPECT_EQ(Screens.highScores[0].second, c.score);
            EXPECT_TRUE(Screens.notices.empty());
            EXPECT_EQ(Screens.startMenus, 0);
        } else {
            EXPECT_TRUE(Screens.highScores.empty());
            ASSERT_EQ(Screens.notices.size(), 1u);
            EXPECT_EQ(Screens.notices[0].title, "GAME OVER");
            EXPECT_EQ(Screens.notices[0].line1,
                      "You scored " + std::to_string(c.score) + " points");
            EXPECT_EQ(Screens.startMenus, 1);
            EXPECT_EQ(Sounds.back(), 29);
        }
    }
}

TEST_F(WorldTest, DemonstrationEndsQuietlyOnLevelEndAndGameOver) {
    GameState.demo = 1;
    GameState.cannonsLeft = 0;
    GameState.plan[1].time = GameState.now + 1000; // no planning due
    // With no cannons left, the demonstration stops without a notice and goes back to the start
    // menu.
    MainMode->Idle();
    EXPECT_EQ(GameState.demo, 0);
    EXPECT_EQ(Playing, 0);
    EXPECT_EQ(Screens.startMenus, 1);
    EXPECT_TRUE(Screens.notices.empty());
    // Play is resumed so that the second half can reach game over.
    Playing = 1;

    GameState.demo = 1;
    GameState.cannonsLeft = 1;
    GameState.lives = 0;
    // Even a large score made in a demonstration is not entered in the tables.
    GameState.score = 99999;
    GameState.batX = kBatDestroyed;
    GameState.batDeadTimer = 10;
    Elapse(20);
    MainMode->Idle();
    EXPECT_EQ(GameState.demo, 0);
    EXPECT_EQ(Playing, 0);
    EXPECT_EQ(Screens.startMenus, 2);
    EXPECT_TRUE(Screens.notices.empty());
    EXPECT_TRUE(Screens.highScores.empty());
}

TEST_F(WorldTest, AnyKeyOrButtonPausesTheGame) {
    GameState.demo = 1;
    // A key ends the demonstration, pauses the game and opens the start menu.
    MainMode->KeyDown(VK_SPACE, ' ');
    EXPECT_EQ(Playing, 0);
    EXPECT_EQ(GameState.demo, 0);
    EXPECT_EQ(Screens.startMenus, 1);
    Playing = 1;
    // A mouse button does the same, so the start menu count reaches 2.
    MainMode->MouseDown(2, 10, 10);
    EXPECT_EQ(Playing, 0);
    EXPECT_EQ(Screens.startMenus, 2);
}

TEST_F(WorldTest, TrialRunsRedrawNothing) {
    GameState.simulation = 1;
    QueueCellRedraw(3, 3);
    QueueScoreRedraw();
    EXPECT_EQ(StaticPatches.count, 0);
    EXPECT_FALSE(StaticPatches.score);
    EmitParticles(10, 10, 5, 5, 0, 0, 10, 100, kSparkBurst);
    EXPECT_EQ(Particles.count, 0);
    // In a trial run, `Clock()` is expected to read `now` + 25.
    EXPECT_EQ(Clock(), GameState.now + 25);
}

TEST_F(WorldTest, QueuedCellsBeyondTheQueueAskForAFullRedraw) {
    for (int i = 0; i < kMaxQueuedCells + 5; ++i)
        QueueCellRedraw(1 + i % 16, 1 + i / 16 % 16);
    EXPECT_EQ(StaticPatches.count, kMaxQueuedCells);
    // The count stops at the queue's size and `overflow` is set instead.
    EXPECT_TRUE(StaticPatches.overflow);
}

} // namespace
