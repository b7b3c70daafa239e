// The geometry of contacts: distances to segments, polar form, reflections, and the bat's
// outline with the bounce it gives.
#include "game/ContactGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "display/DxUse.h"
#include "game/GameState.h"

// Raised by Reflect and BatBounce; the caller clears it before each pass and runs the pass again
// while it is set.
bool BounceAgain = false;

// Consecutive points form segments, and some points repeat, so lines across the bat such as 98,17
// to 2,17 are also tested.
const tVec BatOutline[kBatOutlinePoints] = {
    {36, 3},  {65, 3}, {81, 6}, {93, 11}, {98, 17}, {67, 26}, {34, 26}, {2, 17},
    {98, 17}, {2, 17}, {5, 11}, {93, 11}, {5, 11},  {15, 6},  {36, 3},
};

namespace {
constexpr double kPi = std::numbers::pi;

double Length(double x, double y) {
    return std::sqrt(x * x + y * y);
}
} // namespace

double SegmentDistance(tVec p, tVec a, tVec b) {
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    // A zero-length segment would divide by zero below, so it ends the program instead.
    if (dx == 0 && dy == 0) DxClose("dx and dy equal zero");
    // t places the foot of the perpendicular: a = (0,0), b = (10,0), p = (5,3) gives t = 0.5 and
    // distance 3, while p = (-4,3) gives t = -0.4 and the endpoint distance 5.
    const double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    if (t >= 0 && t <= 1) return Length(a.x + t * dx - p.x, a.y + t * dy - p.y);
    return std::min(Length(a.x - p.x, a.y - p.y), Length(b.x - p.x, b.y - p.y));
}

bool TouchesBat(tVec p, int batX, double radius) {
    for (int s = 0; s + 1 < kBatOutlinePoints; ++s) {
        const tVec a = {batX + BatOutline[s].x, kBatTop + BatOutline[s].y};
        const tVec b = {batX + BatOutline[s + 1].x, kBatTop + BatOutline[s + 1].y};
        if (Touches(p, a, b, radius)) return true;
    }
    return false;
}

bool Touches(tVec p, tVec a, tVec b, double r) {
    return SegmentDistance(p, a, b) <= r;
}

void ToPolar(double x, double y, double& length, double& angle) {
    length = std::sqrt(x * x + y * y);
    if (length == 0) {
        angle = 0;
        return;
    }
    // Rounding can put |x| / length a hair above 1, where arccos has no value.
    angle = std::acos(std::clamp(x / length, -1.0, 1.0));
    // acos gives 0 .. pi; a negative y moves the angle into pi .. 2 pi, so (0,-1) gives 3 pi / 2.
    if (y < 0) angle = 2 * kPi - angle;
}

tVec FromPolar(double length, double angle) {
    return {length * std::cos(angle), length * std::sin(angle)};
}

void Reflect(double& vx, double& vy, tVec axis) {
    double length, angle, axisLength, axisAngle;
    ToPolar(vx, vy, length, angle);
    ToPolar(axis.x, axis.y, axisLength, axisAngle);
    // Mirroring about the axis angle: the side-wall axis (0,1) has angle pi / 2, so a velocity at
    // angle 0 leaves at pi, (1,0) becoming (-1,0).
    const tVec v = FromPolar(length, 2 * axisAngle - angle);
    vx = v.x;
    vy = v.y;
    BounceAgain = true;
}

void BatBounce(double& vx, double& vy, int p) {
    p = std::clamp(p, 0, 100);
    BounceAgain = true;
    // Each unit of p away from kBatMiddle turns the ball pi / 150 (1.2 degrees); at kBatMiddle the
    // angle is -pi / 2, giving (0, -speed), straight up, with the speed kept.
    const double a = (kBatMiddle - p) * kPi / 150 + kPi / 2;
    const tVec v = FromPolar(std::sqrt(vx * vx + vy * vy), -a);
    vx = v.x;
    vy = v.y;
}
