// Reads the effect descriptions: "sound NAME" blocks of settings and layers.
//
//   sound entry06.wav            the file to write; ".wav" or ".cas" decides its format
//     rate 22050                 samples per second
//     peak -3                    level of the loudest sample, in dB below full scale
//     length 0.3                 seconds (default: as long as the layers and the echo)
//     echo 0.09 0.3              delay in seconds and how much of each repeat comes back
//     layer sine freq=900>600 glide=0.03 attack=0.001 decay=0.07 gain=-6
//
// Layer settings: freq (Hz, or a sweep "a>b>c"), glide (seconds the sweep takes), notes
// (comma-separated note names or Hz) with step (seconds per note), detune (cents), vibrato and
// tremolo ("rate:depth"), fm ("ratio:depth-sweep"), start, attack, hold, decay (seconds),
// curve (how steeply the decay starts), gain (dB), lowpass, highpass, bandpass (Hz sweeps),
// q (filter resonance), seed (noise).
#include "EffectScript.h"

#include <cctype>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& message) {
    // Every parse error becomes one runtime_error prefixed with its "file:line" place.
    throw std::runtime_error(where + ": " + message);
}

double ParseNoteOrHertz(const std::string& text, const std::string& where) {
    // Note names are tried first; anything NoteFrequency does not recognise must parse as a number
    // or the parse fails.
    const double note = NoteFrequency(text);
    return note > 0 ? note : ParseNumber(text, where);
}

void ParseRateDepth(const std::string& value, double& rate, double& depth,
                    const std::string& where) {
    const std::vector<std::string> parts = SplitOn(value, ':');
    // Exactly one colon: "5:0.2" gives rate 5 and depth 0.2, while "5" or "5:0.2:1" fail.
    if (parts.size() != 2) Fail(where, "expected rate:depth, got \"" + value + "\"");
    rate = ParseNumber(parts[0], where);
    depth = ParseNumber(parts[1], where);
}

} // namespace

std::vector<std::string> SplitOn(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    // getline drops an empty last field, so it is put back below: "a>" gives {"a", ""} and empty
    // text gives no parts.
    std::istringstream stream(text);
    while (std::getline(stream, part, separator)) parts.push_back(part);
    if (!text.empty() && text.back() == separator) parts.emplace_back();
    return parts;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream stream(line);
    std::string word;
    // A comment starts with a word that starts with "#"; sharps inside notes ("G#4") stay.
    while (stream >> word && word[0] != '#') words.push_back(word);
    return words;
}

// The whole text must be consumed by strtod, so "3x" and "" fail while forms such as "1e-3" are
// accepted.
double ParseNumber(const std::string& text, const std::string& where) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size())
        Fail(where, "\"" + text + "\" is not a number");
    return value;
}

Sweep ParseSweep(const std::string& text, const std::string& where) {
    Sweep sweep;
    // The points are cleared first so the parsed ones replace whatever a default Sweep holds.
    sweep.points.clear();
    for (const std::string& part : SplitOn(text, '>'))
        sweep.points.push_back(ParseNoteOrHertz(part, where));
    // This catches only empty text; an empty part such as in "a>" already fails in ParseNumber.
    if (sweep.points.empty()) Fail(where, "empty value");
    return sweep;
}

Wave ParseWave(const std::string& text, const std::string& where) {
    if (text == "sine") return Wave::Sine;
    if (text == "triangle") return Wave::Triangle;
    if (text == "square") return Wave::Square;
    if (text == "saw") return Wave::Saw;
    if (text == "noise") return Wave::Noise;
    // Fail never returns, so no value is needed after it.
    Fail(where, "unknown wave \"" + text + "\"");
}

bool ApplyLayerSetting(Layer& layer, const std::string& key, const std::string& value,
                       const std::string& where) {
    if (key == "freq") {
        layer.frequency = ParseSweep(value, where);
    } else if (key == "glide") {
        layer.glide = ParseNumber(value, where);
    } else if (key == "notes") {
        // A notes setting replaces the list rather than adding to it.
        layer.notes.clear();
        for (const std::string& note : SplitOn(value, ','))
            layer.notes.push_back(ParseNoteOrHertz(note, where));
    } else if (key == "step") {
        layer.noteStep = ParseNumber(value, where);
    } else if (key == "detune") {
        layer.detuneCents = ParseNumber(value, where);
    } else if (key == "vibrato") {
        ParseRateDepth(value, layer.vibratoRate, layer.vibratoDepth, where);
    } else if (key == "tremolo") {
        ParseRateDepth(value, layer.tremoloRate, layer.tremoloDepth, where);
    } else if (key == "fm") {
        const std::vector<std::string> parts = SplitOn(value, ':');
        if (parts.size() != 2) Fail(where, "expected ratio:depth, got \"" + value + "\"");
        layer.fmRatio = ParseNumber(parts[0], where);
        // The depth may itself be a sweep: "2:3>0" gives ratio 2 and a depth going from 3 to 0.
        layer.fmIndex = ParseSweep(parts[1], where);
    } else if (key == "start") {
        layer.start = ParseNumber(value, where);
    } else if (key == "attack") {
        layer.attack = ParseNumber(value, where);
    } else if (key == "hold") {
        layer.hold = ParseNumber(value, where);
    } else if (key == "decay") {
        layer.decay = ParseNumber(value, where);
    } else if (key == "curve") {
        layer.decayCurve = ParseNumber(value, where);
    } else if (key == "gain") {
        layer.gainDb = ParseNumber(value, where);
    } else if (key == "lowpass") {
        layer.lowpass = ParseSweep(value, where);
    } else if (key == "highpass") {
        layer.highpass = ParseSweep(value, where);
    } else if (key == "bandpass") {
        layer.bandpass = ParseSweep(value, where);
    } else if (key == "q") {
        layer.resonance = ParseNumber(value, where);
    } else if (key == "seed") {
        // The number is cast to uint32_t, dropping any fraction.
        layer.seed = static_cast<uint32_t>(ParseNumber(value, where));
    } else {
        return false;
    }
    return true;
}

// Settings and layers attach to the most recent sound block; line numbers count from 1 and only
// serve error messages.
std::vector<SoundSpec> ParseEffectScript(const std::string& text, const std::string& fileName) {
    std::vector<SoundSpec> sounds;
    std::istringstream stream(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(stream, line)) {
        ++lineNumber;
        const std::string where = fileName + ":" + std::to_string(lineNumber);
        const std::vector<std::string> words = Words(line);
        // Blank lines and lines that are only a comment give no words and are skipped.
        if (words.empty()) continue;
        const std::string& command = words[0];
        if (command == "sound") {
            if (words.size() != 2) Fail(where, "sound takes one file name");
            sounds.emplace_back();
            sounds.back().name = words[1];
            continue;
        }
        if (sounds.empty()) Fail(where, "\"" + command + "\" before the first sound");
        SoundSpec& sound = sounds.back();
        // Each command also checks its word count; a wrong count falls through to the "cannot
        // read" error.
        if (command == "rate" && words.size() == 2) {
            sound.rate = static_cast<int>(ParseNumber(words[1], where));
        } else if (command == "peak" && words.size() == 2) {
            sound.peakDb = ParseNumber(words[1], where);
        } else if (command == "length" && words.size() == 2) {
            sound.length = ParseNumber(words[1], where);
        } else if (command == "echo" && words.size() == 3) {
            sound.echoDelay = ParseNumber(words[1], where);
            sound.echoFeedback = ParseNumber(words[2], where);
        } else if (command == "layer" && words.size() >= 2) {
            Layer layer;
            layer.wave = ParseWave(words[1], where);
            // The default seed is the layer's position plus one, so noise layers differ; settings
            // are applied afterwards, so seed= overrides it.
            layer.seed = static_cast<uint32_t>(sound.layers.size() + 1);
            for (size_t w = 2; w < words.size(); ++w) {
                const size_t equals = words[w].find('=');
                if (equals == std::string::npos) Fail(where, "expected key=value: " + words[w]);
                if (!ApplyLayerSetting(layer, words[w].substr(0, equals),
                                       words[w].substr(equals + 1), where))
                    Fail(where, "unknown layer setting \"" + words[w].substr(0, equals) + "\"");
            }
            // The layer is checked only after all its settings are applied, so the order of
            // key=value pairs does not matter.
            if (layer.Duration() <= 0) Fail(where, "a layer needs some length");
            sound.layers.push_back(layer);
        } else {
            Fail(where, "cannot read \"" + line + "\"");
        }
    }
    // Checked after the whole file, so the error names the file and the sound but no line.
    for (const SoundSpec& sound : sounds)
        if (sound.layers.empty() || sound.rate < 1000)
            throw std::runtime_error(fileName + ": sound " + sound.name +
                                     " needs a rate and at least one layer");
    return sounds;
}
