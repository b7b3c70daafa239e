// A small deterministic synthesizer: layered, band-limited oscillators and noise with envelopes,
// glides and filters, rendered to mono samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A value that moves through its points in equal parts of a span of time: "440" is constant,
// "880>440" falls, "400>1800>500" rises and falls. Between two positive points it moves
// geometrically (as pitch and filter sweeps are heard), otherwise in a straight line.
struct Sweep {
    std::vector<double> points{0.0};

    double At(double fraction) const;
    bool Constant() const { return points.size() == 1; }
};

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// One sounding part of an effect. Times are in seconds, levels in decibels where named so.
struct Layer {
    Wave wave = Wave::Sine;
    // Pitch in Hz (for noise: how often a new random value is drawn; 0 draws every sample).
    Sweep frequency{{440.0}};
    double glide = 0;           // seconds the frequency sweep takes; 0: the whole layer
    std::vector<double> notes;  // when given, the frequency steps through these instead
    double noteStep = 0.1;      // seconds per note
    double detuneCents = 0;     // adds a second oscillator this far above the first
    double vibratoRate = 0;     // Hz
    double vibratoDepth = 0;    // semitones either way
    double tremoloRate = 0;     // Hz
    double tremoloDepth = 0;    // 0 to 1
    double fmRatio = 0;         // phase modulation by a sine at this multiple of the pitch
    Sweep fmIndex{{0.0}};       // its depth in radians, over the layer
    double start = 0;
    double attack = 0.002;
    double hold = 0;
    double decay = 0.1;
    double decayCurve = 5;      // how fast the decay falls away at first
    double gainDb = 0;
    Sweep lowpass{{0.0}};       // cutoff in Hz over the layer; 0: no filter
    Sweep highpass{{0.0}};
    Sweep bandpass{{0.0}};
    double resonance = 0.707;
    uint32_t seed = 1;

    double Duration() const { return attack + hold + decay; }
};

struct SoundSpec {
    std::string name;
    int rate = 22050;
    double length = 0;    // seconds; 0: long enough for every layer and the echo
    double peakDb = -3;   // the loudest sample is normalised to this level
    double echoDelay = 0; // seconds; 0: no echo
    double echoFeedback = 0;
    std::vector<Layer> layers;
};

// Renders the sound as samples from −1 to 1, peak-normalised, starting and ending at silence.
std::vector<double> RenderSound(const SoundSpec& spec);

// The frequency of a note name such as "A4" (440 Hz), "C#5" or "Bb3"; 0 when it is not one.
double NoteFrequency(const std::string& name);
// The same note as a semitone number, C0 = 0 and A4 = 57; −1 when it is not one.
int NoteNumber(const std::string& name);

// Quantises to 16-bit samples (rounding; the input is already within −1 to 1).
std::vector<int16_t> ToPcm16(const std::vector<double>& samples);

// A small, portable random generator, so the same sources always give the same sounds.
class NoiseSource {
  public:
    explicit NoiseSource(uint32_t seed) : state_(seed == 0 ? 0x9e3779b9u : seed) {}
    // Uniform in −1 to 1.
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

  private:
    uint32_t state_;
};

// A two-pole state-variable filter (trapezoidal form): stable under fast cutoff sweeps.
class StateVariableFilter {
  public:
    enum class Mode { Low, High, Band };
    double Process(double input, double cutoff, double resonance, int rate, Mode mode);

  private:
    double ic1_ = 0;
    double ic2_ = 0;
};
