// Screen transitions: the dissolves and slides between the old screen and the new one.
#pragma once

#include <cstdint>
#include <string>

enum TransitionKind {
    kNoiseDissolve = 1,
    kWindowDropsIn = 5,
    kWindowSlidesOut = 6,
    kCombSlide = 7,
    kPatternedDissolve = 8,
};

// Threshold maps, one byte per screen pixel (index y × 800 + x), values 0..200.
constexpr int kEffectWidth = 800;
constexpr int kEffectHeight = 600;
constexpr int kEffectPixels = kEffectWidth * kEffectHeight;
// A dissolve is complete when its level reaches this.
constexpr int kDissolveFullLevel = 200;
// WorkMap's mark for a pixel that has switched to the new screen.
constexpr uint8_t kSwitchedPixel = 255;
extern uint8_t NoiseMap[kEffectPixels];
extern uint8_t FadeMap[kEffectPixels];
extern uint8_t WorkMap[kEffectPixels];

// The editor chooses its transitions by the modes involved; the game always dissolves.
extern bool EditorTransitions;

// Computes the threshold maps (unit initialisation).
void InitEffects();
// Plays one transition from OldScreenSurface to NewScreenSurface into PrimarySurface and
// returns when the new screen is fully visible.
void PlayTransition(int kind, int durationMs);
// Picks and plays the transition for a switch between two modes; the game always dissolves.
void ChooseTransition(const std::string& previousName, const std::string& newName);

// One dissolve step over `count` pixels: every pixel whose threshold is at most `level` takes
// the new screen's pixel and is marked switched.
void DissolveRow(uint16_t* screen, const uint16_t* next, uint8_t* work, int count, int level);
