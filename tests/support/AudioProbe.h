// Listening helpers for the sound tests: level and pitch of rendered interleaved stereo output.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

enum AudioSide { kLeft = 0, kRight = 1 };

// Frames of the rendered output, from `first` up to (not including) `last`.
struct AudioSpan {
    const std::vector<int16_t>* samples = nullptr;
    size_t first = 0;
    size_t last = 0;

    size_t Frames() const { return last > first ? last - first : 0; }
    int At(size_t frame, AudioSide side) const {
        return (*samples)[2 * (first + frame) + static_cast<size_t>(side)];
    }
};

inline AudioSpan Span(const std::vector<int16_t>& samples, size_t first, size_t last) {
    return AudioSpan{&samples, first, std::min(last, samples.size() / 2)};
}

// Part of a span: frames `from` to `to` counted from its start.
inline AudioSpan Part(const AudioSpan& span, size_t from, size_t to) {
    return Span(*span.samples, span.first + from, std::min(span.first + to, span.last));
}

inline int Peak(const AudioSpan& span, AudioSide side) {
    int peak = 0;
    for (size_t i = 0; i < span.Frames(); ++i) peak = std::max(peak, std::abs(span.At(i, side)));
    return peak;
}

inline double Rms(const AudioSpan& span, AudioSide side) {
    double sum = 0;
    for (size_t i = 0; i < span.Frames(); ++i) sum += double(span.At(i, side)) * span.At(i, side);
    return span.Frames() ? std::sqrt(sum / double(span.Frames())) : 0.0;
}

// The strongest frequency between `low` and `high` Hz, scanned in steps of `step` Hz.
inline double DominantFrequency(const AudioSpan& span, int rate, double low, double high,
                                double step) {
    constexpr double kTwoPi = 6.283185307179586;
    double best = 0;
    double bestPower = -1;
    for (double frequency = low; frequency <= high; frequency += step) {
        double re = 0;
        double im = 0;
        const double w = kTwoPi * frequency / rate;
        for (size_t i = 0; i < span.Frames(); ++i) {
            re += span.At(i, kLeft) * std::cos(w * double(i));
            im += span.At(i, kLeft) * std::sin(w * double(i));
        }
        const double power = re * re + im * im;
        if (power > bestPower) {
            bestPower = power;
            best = frequency;
        }
    }
    return best;
}

// The pitch of a clean tone from its rising zero crossings, placed between samples.
inline double ZeroCrossingFrequency(const AudioSpan& span, int rate) {
    double firstCrossing = -1;
    double lastCrossing = -1;
    int crossings = 0;
    for (size_t i = 1; i < span.Frames(); ++i) {
        const int before = span.At(i - 1, kLeft);
        const int after = span.At(i, kLeft);
        if (before < 0 && after >= 0) {
            const double at = double(i - 1) + double(-before) / double(after - before);
            if (firstCrossing < 0) firstCrossing = at;
            lastCrossing = at;
            ++crossings;
        }
    }
    if (crossings < 2) return 0;
    return double(crossings - 1) * rate / (lastCrossing - firstCrossing);
}
