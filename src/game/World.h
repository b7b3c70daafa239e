// The moving world of a game: balls and their contacts, the bat, the cannons' fire and shots,
// and the falling money and bonuses. Every operation works on GameState.
#pragma once

#include <cstdint>

struct tBall;

// ---- Geometry of contacts ----
struct tVec {
    double x;
    double y;
};

// Distance from point p to the segment a-b. A segment of zero length ends the program.
double SegmentDistance(tVec p, tVec a, tVec b);
// True when p lies within r of the segment a-b.
bool Touches(tVec p, tVec a, tVec b, double r);
// Length and angle (0 .. 2 pi) of a vector; the angle of the zero vector is 0.
void ToPolar(double x, double y, double& length, double& angle);
tVec FromPolar(double length, double angle);
// Mirrors a velocity about an axis direction and asks for the step to be computed again.
void Reflect(double& vx, double& vy, tVec axis);
// Sends a ball away from the bat: straight up from the middle (p = 50), up to 60 degrees from
// the vertical at the ends (p = 0 left, 100 right); asks for the step to be computed again.
void BatBounce(double& vx, double& vy, int p);

// Set by every change of a ball's direction during a step, which then runs again.
extern bool BounceAgain;

// The bat's outline relative to (batX, 490): 15 points, 14 segments.
constexpr int kBatOutlinePoints = 15;
extern const tVec BatOutline[kBatOutlinePoints];
// True when p lies within `radius` of the outline of the bat standing at batX.
bool TouchesBat(tVec p, int batX, double radius);
// A ball's class: grey, normal or nuclear (see GameSounds.h).
int BallClass(const tBall& ball);

// ---- Balls ----
// One world update's movement of ball i: ten steps of dt, or fewer when the bat is touched.
void AdvanceBall(int i, int dt);
// One step of dt milliseconds with every contact of the ball.
void BallStep(int i, int dt);

// ---- Bat ----
// Moves the bat by up to 90 pixels, pixel by pixel, pushing the balls it meets.
void MoveBat(int delta);
// Counts the bat's timers down and replaces a destroyed bat. Returns true when the game has
// ended (the last bat was lost).
bool UpdateBat(int dt);
// The bat speed setting of the options, 1 .. 9.
int CurrentBatSpeed();

// ---- Cannons and shots ----
void CannonsFire(int dt);
void FireShot(int col, int row, int shotKind, int cellKind);
void UpdateShots(int dt);

// ---- Money and bonuses ----
void DropBonus(int col, int row);
void DropMoney(int col, int row);
bool AllowedBonus(int kind);
void UpdateItems(int dt);
// The four bonus timers run down; the nuclear ball ends with the last cannon.
void UpdateBonusTimers(int dt);
