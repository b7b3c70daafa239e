// The synthesizer behind the game's effects and the music's instruments.
#include "Synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Renders each layer of a SoundSpec into a shared buffer of doubles, then applies echo, a
// DC-blocking high-pass, short fades and peak normalisation. A layer's pitch comes from its note
// list or frequency sweep, plus vibrato. Tonal waves are summed from weighted harmonics and noise
// comes from a seeded NoiseSource; optional high-, band- and low-pass filters and the envelope
// with tremolo then shape the result. Every step depends only on the spec and its seeds, so the
// same spec yields the same samples. Note names map to semitone numbers and frequencies, and
// ToPcm16 turns the final doubles into 16-bit samples.
constexpr double kPi = 3.14159265358979323846;
// Harmonics fade out between these fractions of the rate, so nothing folds back from above the
// Nyquist frequency even while a pitch glides upwards.
constexpr double kHarmonicFadeStart = 0.30;
constexpr double kHarmonicCeiling = 0.45;
// Corner frequency of the one-pole filter that strips any constant offset after mixing and echo.
constexpr double kDcBlockHz = 15.0;
constexpr double kFadeInSeconds = 0.001;
constexpr double kFadeOutSeconds = 0.010;
constexpr double kEchoFloor = 0.01; // echoes below this share of the sound are not waited for
// Seconds; caps the echo time added when the length is derived, however strong the feedback.
constexpr double kMaxEchoTail = 2.0;
constexpr double kConcertA = 440.0;
constexpr int kConcertANumber = 57; // A4 counted in semitones from C0
constexpr int kSemitonesPerOctave = 12;

// Full weight up to 0.30 of the rate, then a linear fall to zero at 0.45. At 22050 Hz, a harmonic
// at 8000 Hz (0.363) keeps (0.45 − 0.363)/0.15 ≈ 0.58.
double HarmonicWeight(double frequency, int rate) {
    const double fraction = frequency / rate;
    if (fraction >= kHarmonicCeiling) return 0;
    if (fraction <= kHarmonicFadeStart) return 1;
    return (kHarmonicCeiling - fraction) / (kHarmonicCeiling - kHarmonicFadeStart);
}

// Fourier coefficients of the unit-amplitude waves. Triangle uses odd harmonics with alternating
// sign, falling as 1/n²; square uses odd harmonics falling as 1/n; saw uses every harmonic as 1/n
// with alternating sign. Noise has none, so Additive yields silence for it.
double HarmonicCoefficient(Wave wave, int n) {
    switch (wave) {
    case Wave::Sine:
        return n == 1 ? 1.0 : 0.0;
    case Wave::Triangle:
        if (n % 2 == 0) return 0;
        return 8.0 / (kPi * kPi) * (((n - 1) / 2) % 2 == 0 ? 1.0 : -1.0) / (n * n);
    case Wave::Square:
        return n % 2 == 0 ? 0.0 : 4.0 / kPi / n;
    case Wave::Saw:
        return 2.0 / kPi * (n % 2 == 1 ? 1.0 : -1.0) / n;
    case Wave::Noise:
        break;
    }
    return 0;
}

// One band-limited period of the wave at phase angle `theta`, built from its harmonics with
// the sine recurrence sin((n+1)θ) = 2cosθ·sin(nθ) − sin((n−1)θ).
double Additive(Wave wave, double theta, double frequency, int rate) {
    if (frequency <= 0) return 0;
    // Only harmonics below the ceiling are summed: 440 Hz at 22050 Hz gives 0.45·22050/440 ≈ 22.5,
    // so 22. At least the fundamental is kept, even for very high pitches.
    const int harmonics = std::max(1, static_cast<int>(kHarmonicCeiling * rate / frequency));
    const double twiceCos = 2.0 * std::cos(theta);
    double previous = 0;
    double current = std::sin(theta);
    double sum = 0;
    for (int n = 1; n <= harmonics; ++n) {
        const double coefficient = HarmonicCoefficient(wave, n);
        if (coefficient != 0) sum += coefficient * current * HarmonicWeight(n * frequency, rate);
        // Steps from sin(nθ) to sin((n+1)θ) with one multiply instead of a sin call per harmonic.
        const double next = twiceCos * current - previous;
        previous = current;
        current = next;
    }
    return sum;
}

// Rises linearly over the attack, stays at 1 during the hold, then follows exp(−curve·x)·(1−x)
// over the decay, which starts at 1, reaches exactly 0 at its end and stays there. With attack 0
// the first branch is never taken, so there is no division by zero. A decay of 0 makes the layer
// silent after its hold.
double Envelope(const Layer& layer, double t) {
    if (t < layer.attack) return t / layer.attack;
    t -= layer.attack;
    if (t < layer.hold) return 1;
    t -= layer.hold;
    if (layer.decay <= 0) return 0;
    const double x = std::min(1.0, t / layer.decay);
    return std::exp(-layer.decayCurve * x) * (1.0 - x);
}

double LayerFrequency(const Layer& layer, double t) {
    double frequency;
    if (!layer.notes.empty()) {
        // The note index is floor(t / noteStep), held at the last note: with noteStep 0.1, t =
        // 0.25 plays notes[2], and any time past the list keeps the final note.
        const size_t index = std::min(layer.notes.size() - 1,
                                      static_cast<size_t>(std::max(0.0, t / layer.noteStep)));
        frequency = layer.notes[index];
    } else {
        // The sweep runs over the glide time and then holds its last point; with no glide it spans
        // the layer's whole duration.
        const double span = layer.glide > 0 ? layer.glide : layer.Duration();
        frequency = layer.frequency.At(span > 0 ? std::min(1.0, t / span) : 0.0);
    }
    // Vibrato bends by up to vibratoDepth semitones each way: depth 0.5 multiplies the pitch by
    // between 2^(−0.5/12) ≈ 0.971 and 1.029.
    if (layer.vibratoRate > 0)
        frequency *= std::pow(2.0, layer.vibratoDepth * std::sin(2 * kPi * layer.vibratoRate * t) /
                                       kSemitonesPerOctave);
    return frequency;
}

void RenderLayer(const Layer& layer, int rate, std::vector<double>& out) {
    // The layer starts at the sample nearest its start time and writes ceil(duration·rate)
    // samples. Any that fall past the end of the buffer are dropped, and values are added, so
    // layers mix.
    const size_t first = static_cast<size_t>(std::lround(layer.start * rate));
    const size_t count = static_cast<size_t>(std::ceil(layer.Duration() * rate));
    const double gain = std::pow(10.0, layer.gainDb / 20.0);
    const double detuneRatio = std::pow(2.0, layer.detuneCents / 1200.0);
    // Seeded per layer, so each layer's noise repeats exactly from render to render.
    NoiseSource noise(layer.seed);
    double noisePhase = 0;
    double noiseFrom = noise.Next();
    double noiseTo = noise.Next();
    double phase = 0;
    double detunedPhase = 0;
    double modulatorPhase = 0;
    StateVariableFilter low;
    StateVariableFilter high;
    StateVariableFilter band;
    for (size_t i = 0; i < count && first + i < out.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double u = std::min(1.0, t / layer.Duration());
        const double frequency = LayerFrequency(layer, t);
        double value;
        if (layer.wave == Wave::Noise) {
            if (frequency <= 0) {
                value = noise.Next();
            } else {
                // Random values at the given rate, joined by straight lines: a pitched rumble.
                noisePhase += frequency / rate;
                // A loop rather than a single step, so pitches above the rate still advance by
                // whole segments.
                while (noisePhase >= 1.0) {
                    noisePhase -= 1.0;
                    noiseFrom = noiseTo;
                    noiseTo = noise.Next();
                }
                value = noiseFrom + (noiseTo - noiseFrom) * noisePhase;
            }
        } else {
            const double modulation =
                layer.fmRatio > 0 ? layer.fmIndex.At(u) * std::sin(2 * kPi * modulatorPhase) : 0.0;
            // Phase modulation: the modulator sine adds up to fmIndex radians to the carrier's
            // angle, not to its frequency.
            value = Additive(layer.wave, 2 * kPi * phase + modulation, frequency, rate);
            if (layer.detuneCents != 0) {
                value = 0.5 * (value + Additive(layer.wave, 2 * kPi * detunedPhase + modulation,
                                                frequency * detuneRatio, rate));
                // The detuned twin keeps its own phase and is averaged with the main oscillator,
                // so the level stays that of a single one.
                detunedPhase = std::fmod(detunedPhase + frequency * detuneRatio / rate, 1.0);
            }
            // Phases are kept in [0, 1), so the angle stays small and precise over long layers.
            phase = std::fmod(phase + frequency / rate, 1.0);
            modulatorPhase = std::fmod(modulatorPhase + frequency * layer.fmRatio / rate, 1.0);
        }
        // Filters run in the order high, band, low, each with its own state, and each only while
        // its sweep is above zero at this point of the layer.
        if (layer.highpass.At(u) > 0)
            value = high.Process(value, layer.highpass.At(u), layer.resonance, rate,
                                 StateVariableFilter::Mode::High);
        if (layer.bandpass.At(u) > 0)
            value = band.Process(value, layer.bandpass.At(u), layer.resonance, rate,
                                 StateVariableFilter::Mode::Band);
        if (layer.lowpass.At(u) > 0)
            value = low.Process(value, layer.lowpass.At(u), layer.resonance, rate,
                                StateVariableFilter::Mode::Low);
        double level = Envelope(layer, t) * gain;
        if (layer.tremoloRate > 0)
            level *= 1.0 - layer.tremoloDepth *
                               (0.5 + 0.5 * std::sin(2 * kPi * layer.tremoloRate * t));
        out[first + i] += value * level;
    }
}

double EchoTail(const SoundSpec& spec) {
    if (spec.echoDelay <= 0 || spec.echoFeedback <= 0) return 0;
    // Counts the repeats until an echo falls to 1% of the sound: feedback 0.5 gives ln 0.01 / ln
    // 0.5 ≈ 6.6, so a 0.2 s delay adds about 1.33 s. Feedback is capped at 0.95 for this estimate
    // only, which keeps the logarithm negative.
    const double repeats = std::log(kEchoFloor) / std::log(std::min(spec.echoFeedback, 0.95));
    return std::min(kMaxEchoTail, repeats * spec.echoDelay);
}

} // namespace

double Sweep::At(double fraction) const {
    // A single point is a constant. Otherwise the fraction picks one of points.size() − 1 equal
    // segments, with the index held at the last segment so fraction 1 lands on its end. For
    // 880>440 at 0.5: 880·(440/880)^0.5 ≈ 622 Hz.
    if (points.size() == 1) return points[0];
    const double position = std::clamp(fraction, 0.0, 1.0) * static_cast<double>(points.size() - 1);
    const size_t index = std::min(points.size() - 2, static_cast<size_t>(position));
    const double local = position - static_cast<double>(index);
    const double from = points[index];
    const double to = points[index + 1];
    if (from > 0 && to > 0) return from * std::pow(to / from, local);
    return from + (to - from) * local;
}

double StateVariableFilter::Process(double input, double cutoff, double resonance, int rate,
                                    Mode mode) {
    // The cutoff is limited to 0.49 of the rate, since tan(π·cutoff/rate) grows without bound
    // towards half the rate.
    const double g = std::tan(kPi * std::min(cutoff, 0.49 * rate) / rate);
    // Damping is the inverse of resonance, with resonance floored at 0.1 so damping never exceeds
    // 10; the default 0.707 gives about 1.414.
    const double k = 1.0 / std::max(resonance, 0.1);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = input - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    // The integrator states are updated from this sample and carried to the next call, so each
    // filter object must serve one signal only.
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    switch (mode) {
    case Mode::Low:
        return v2;
    case Mode::Band:
        return v1;
    case Mode::High:
        break;
    }
    // High-pass is what remains of the input after removing the damped band part and the low-pass
    // part.
    return input - k * v1 - v2;
}

std::vector<double> RenderSound(const SoundSpec& spec) {
    double length = spec.length;
    // With length zero, the sound lasts until the end of the last layer, plus the echo tail.
    if (length <= 0) {
        for (const Layer& layer : spec.layers)
            length = std::max(length, layer.start + layer.Duration());
        length += EchoTail(spec);
    }
    std::vector<double> out(static_cast<size_t>(std::ceil(length * spec.rate)), 0.0);
    for (const Layer& layer : spec.layers) RenderLayer(layer, spec.rate, out);

    if (spec.echoDelay > 0 && spec.echoFeedback > 0) {
        const size_t delay = static_cast<size_t>(std::lround(spec.echoDelay * spec.rate));
        // Runs forward in place, so each sample also picks up the echoes already added one delay
        // earlier, giving repeats that fall by the feedback each time.
        for (size_t i = delay; i < out.size(); ++i) out[i] += spec.echoFeedback * out[i - delay];
    }
    // Remove any offset: a sound that does not rest on zero thumps when it starts and stops.
    const double dcCoefficient = std::exp(-2 * kPi * kDcBlockHz / spec.rate);
    // One-pole high-pass y = x − x₁ + R·y₁; at 22050 Hz, R ≈ 0.9957.
    double previousIn = 0;
    double previousOut = 0;
    for (double& sample : out) {
        const double filtered = sample - previousIn + dcCoefficient * previousOut;
        previousIn = sample;
        previousOut = filtered;
        sample = filtered;
    }
    const size_t fadeIn = std::min(out.size(), static_cast<size_t>(kFadeInSeconds * spec.rate));
    // At 22050 Hz the fade-in spans 22 samples and the fade-out 220. The very last sample is
    // multiplied by 0, so the sound ends on silence.
    for (size_t i = 0; i < fadeIn; ++i) out[i] *= static_cast<double>(i) / fadeIn;
    const size_t fadeOut = std::min(out.size(), static_cast<size_t>(kFadeOutSeconds * spec.rate));
    for (size_t i = 0; i < fadeOut; ++i)
        out[out.size() - 1 - i] *= static_cast<double>(i) / fadeOut;

    double peak = 0;
    for (double sample : out) peak = std::max(peak, std::fabs(sample));
    // Scales so the loudest sample sits at peakDb, where −3 dB means about 0.708. A silent render
    // is left as zeros.
    if (peak > 0) {
        const double scale = std::pow(10.0, spec.peakDb / 20.0) / peak;
        for (double& sample : out) sample *= scale;
    }
    return out;
}

int NoteNumber(const std::string& name) {
    // Semitone of each letter above C, indexed from A.
    static const int kLetterOffsets[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (name.size() < 2) return -1;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (letter < 'A' || letter > 'G') return -1;
    int semitone = kLetterOffsets[letter - 'A'];
    size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    } else if (name[at] == 'b') {
        --semitone;
        ++at;
    }
    // Exactly one octave digit must follow the letter and an optional '#' or 'b'; the accidental
    // is case-sensitive, the letter is not. "C#5" gives 5·12 + 1 = 61; "Bb3" gives 36 + 10 = 46.
    if (at + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[at]))) return -1;
    return (name[at] - '0') * kSemitonesPerOctave + semitone;
}

double NoteFrequency(const std::string& name) {
    const int number = NoteNumber(name);
    if (number < 0) return 0;
    // Equal temperament around A4: "C#5" is 4 semitones above, so 440·2^(4/12) ≈ 554.4 Hz.
    return kConcertA *
           std::pow(2.0, static_cast<double>(number - kConcertANumber) / kSemitonesPerOctave);
}

std::vector<int16_t> ToPcm16(const std::vector<double>& samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i)
        pcm[i] = static_cast<int16_t>(std::lround(std::clamp(samples[i], -1.0, 1.0) * 32767.0));
    return pcm;
}
