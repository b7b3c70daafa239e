// The particles of the game screen (sparks, specks, money labels, cannon glows): their list,
// the bursts that fill it and their motion. Drawing them is the game screen's business.
#pragma once

#include <cstddef>
#include <cstdint>

// Particle types (0 = free place).
constexpr int16_t kFreeParticle = 0;
constexpr int16_t kGlowParticle = 1;
constexpr int16_t kFirstSpark = 2;
constexpr int16_t kLastSpark = 4;
constexpr int16_t kFirstLabel = 5; // money labels 100, 200, 250, 500
constexpr int16_t kLastLabel = 8;
constexpr int16_t kFirstSpeck = 9;
constexpr int16_t kLastSpeck = 10;

// Burst kinds of EmitParticles.
constexpr int kCatchBurst = 1;
constexpr int kSparkBurst = 2;
constexpr int kFastSparkBurst = 3;
constexpr int kSpeckBurst = 4;

constexpr int kParticleCapacity = 4096;
// Bursts stop adding here, leaving room for the single particles added directly.
constexpr int kBurstParticleLimit = 4000;

#pragma pack(push, 1)
struct tParticle {
    int16_t type;
    int16_t ix; // screen position of the image
    int16_t iy;
    int16_t reserved;
    double fx; // screen coordinates
    double fy;
    double vx; // pixels per second
    double vy;
    int32_t life; // ms left
};
#pragma pack(pop)
static_assert(sizeof(tParticle) == 44);
static_assert(offsetof(tParticle, type) == 0);
static_assert(offsetof(tParticle, ix) == 2);
static_assert(offsetof(tParticle, iy) == 4);
static_assert(offsetof(tParticle, fx) == 8);
static_assert(offsetof(tParticle, fy) == 16);
static_assert(offsetof(tParticle, vx) == 24);
static_assert(offsetof(tParticle, vy) == 32);
static_assert(offsetof(tParticle, life) == 40);

struct tParticleList {
    tParticle items[kParticleCapacity];
    int32_t count = 0;

    // Counted from 1.
    tParticle& operator[](int i) { return items[i - 1]; }
    const tParticle& operator[](int i) const { return items[i - 1]; }
};

// The particle list of the game screen (the main mode has the one instance).
extern tParticleList Particles;

// Adds one particle at the end of the list; a full list ignores it.
void AddParticle(tParticleList& list, const tParticle& particle);
// A burst of `count` particles over the rectangle (x, y) .. (x + xs, y + ys), pushed by
// (bx, by), living about `lifeBase` ms. Does nothing during a trial run. The list thins out
// as it fills: new particles ever more often replace the newest one.
void EmitParticles(int x, int y, int xs, int ys, int bx, int by, int count, int lifeBase, int kind);
// Moves and ages every particle; dead ones leave the list. Does nothing during a trial run.
void UpdateParticles(tParticleList& list, int dt);
