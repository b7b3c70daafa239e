// Screen transitions: the dissolves and slides between the old screen and the new one.
#pragma once

#include <string>

enum TransitionKind {
    kNoiseDissolve = 1,
    kWindowDropsIn = 5,
    kWindowSlidesOut = 6,
    kCombSlide = 7,
    kPatternedDissolve = 8,
};

// Computes the threshold maps (unit initialisation).
void InitEffects();
// Plays one transition from OldScreenSurface to NewScreenSurface into PrimarySurface and
// returns when the new screen is fully visible.
void PlayTransition(int kind, int durationMs);
// Picks and plays the transition for a switch between two modes; the game always dissolves.
void ChooseTransition(const std::string& previousName, const std::string& newName);
