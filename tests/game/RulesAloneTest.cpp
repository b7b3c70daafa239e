// The rules played with no game screen: what they report goes to whoever listens in
// PlayScreen and to the report record, and with nobody listening they play on all the same.
#include <gtest/gtest.h>

#include "game/Bat.h"
#include "game/GameSounds.h"
#include "game/GameState.h"
#include "game/Particles.h"
#include "game/World.h"
#include "platform/headless/HeadlessBackend.h"
#include "sound/USound.h"

namespace {

// These are counted by the `PlayScreen` hooks that `SetUp` installs.
int batMovesShown = 0;
int gameOvers = 0;

class RulesAloneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        backend = &InstallHeadlessBackend();
        GameState = tGameState{};
        Particles.count = 0;
        StaticPatches = tStaticPatches{};
        FullRedraw = 0;
        Playing = 1;
        // Game sounds are silenced here, and `TearDown` puts `PlaySound` back.
        PlayGameSound = [](int) {};
        batMovesShown = gameOvers = 0;
        // `PlayScreen` is global, so the previous hooks are kept here and restored in `TearDown`.
        saved = PlayScreen;
        PlayScreen = {[] { ++batMovesShown; }, [] { ++gameOvers; }};
        // The game clock starts at the backend's clock so that timers count from the same time.
        GameState.now = Clock();
        GameState.batX = kBatStartX;
    }
    void TearDown() override {
        PlayScreen = saved;
        PlayGameSound = PlaySound;
    }

    // A destroyed bat whose replacement is due within the next world update.
    void LoseTheBat(int lives) {
        GameState.batX = kBatDestroyed;
        GameState.batDeadTimer = 10;
        GameState.lives = lives;
        // Advancing 20 ms, past the 10 ms timer, makes the next `WorldUpdate` replace the bat.
        backend->AdvanceMs(20);
    }

    HeadlessBackend* backend = nullptr;
    tPlayScreen saved{};
};

TEST_F(RulesAloneTest, TheLastBatLostIsReportedAsTheGameOverOnce) {
    LoseTheBat(1);
    WorldUpdate();
    EXPECT_EQ(gameOvers, 0) << "a spare bat takes its place";
    EXPECT_EQ(GameState.lives, 0);
    EXPECT_EQ(FullRedraw, 1) << "the lives shown changed";

    LoseTheBat(0);
    WorldUpdate();
    EXPECT_EQ(gameOvers, 1);
    backend->AdvanceMs(20);
    // A later update after game over must not report it a second time.
    WorldUpdate();
    EXPECT_EQ(gameOvers, 1) << "the game is over already";
}

TEST_F(RulesAloneTest, AMovedBatAsksToBeShownAndABrokenBlockIsQueued) {
    MoveBat(20);
    EXPECT_EQ(GameState.batX, kBatStartX + 20);
    EXPECT_EQ(batMovesShown, 1);

    GameState.Cell(3, 4).kind = 1;
    DestroyCell(3, 4, false);
    ASSERT_EQ(StaticPatches.count, 1);
    EXPECT_EQ(StaticPatches.col[0], 3);
    EXPECT_EQ(StaticPatches.row[0], 4);
}

TEST_F(RulesAloneTest, WithNobodyListeningTheRulesPlayOn) {
    // With empty hooks the rules have nobody to call, and they must still move the bat and replace
    // it.
    PlayScreen = tPlayScreen{};
    MoveBat(-30);
    EXPECT_EQ(GameState.batX, kBatStartX - 30);
    LoseTheBat(0);
    WorldUpdate();
    EXPECT_EQ(batMovesShown + gameOvers, 0);
    // The replacement still happens and clears the timer.
    EXPECT_EQ(GameState.batDeadTimer, 0);
}

} // namespace
