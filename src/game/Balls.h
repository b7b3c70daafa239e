// Ball movement: sub-steps and every contact of a ball with the walls, blocks, bat and other
// balls. Works on GameState.
#pragma once

struct tBall;

// A ball's class: grey, normal or nuclear (see GameSounds.h).
int BallClass(const tBall& ball);
// One world update's movement of ball i: ten steps of dt, or fewer when the bat is touched.
void AdvanceBall(int i, int dt);
// One step of dt milliseconds with every contact of the ball.
void BallStep(int i, int dt);
