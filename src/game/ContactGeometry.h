// The geometry of contacts shared by the balls and the bat: distances to segments, polar form,
// reflections, and the bat's outline with the bounce it gives.
#pragma once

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
