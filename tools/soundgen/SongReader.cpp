// Reads a song description and arranges it into a module.
//
// A song is a list of sections of four bars (one pattern each, sixteen rows to a bar, four rows
// to a beat) played in a given order. Each section names its chords, one per bar ("Am7") or
// two ("Esus4+E"), and which parts play over them at what volume (0 to 64):
//
//   pad=VOL            three voices holding the chord, moving as little as they can
//   bass=LINE@VOL      a bass line: R root, F fifth, O octave, T third, '-' let go, '.' hold
//   arp=ARPEGGIO@VOL   chord tones stepped through by index, from the root in a given octave
//   groove=NAME@VOL    drum lines: X accent, x hit, o ghost, '.' nothing
//   lead=MELODY@VOL    a written tune: NOTE/rows or r/rows (a rest), bars split by '|'
//   echo=VOL           the lead again, some rows later, quieter, on the other side
//
// Lines repeat every bar when written for one bar (16 steps) or cover the section (64 steps).
// Instruments are synthesized here: tonal ones as a looped period of a band-limited wave with
// an attack-decay-sustain-release envelope, drums from layers like the effects.
#include "SongReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

#include "EffectScript.h"
#include "Synth.h"

namespace {

constexpr int kRowsPerBar = 16;
constexpr int kBarsPerSection = 4;
// A section is one pattern of 64 rows, and this is also the only length a melody may total and one
// of the two lengths a step line may have.
constexpr int kRowsPerSection = kRowsPerBar * kBarsPerSection;
constexpr int kRowsPerBeat = 4;
constexpr int kSemitones = 12;
// Together with kFramesPerCycle this sets each tone's playback rate: 261.6255653 × 128 rounds to
// 33488 frames a second, so one 128-frame cycle sounds at middle C.
constexpr double kMiddleCHz = 261.6255653;
constexpr int kFramesPerCycle = 128;
// Tone samples are scaled so that their largest absolute value is 0.9 before conversion to 16-bit.
constexpr double kSamplePeak = 0.9;
constexpr uint8_t kDrumNote = 49; // C-4: drums play at the rate they were made at
constexpr int kXmNoteOffset = 1;  // module notes count C-0 as 1
constexpr int kBassLowest = 26;   // D2: bass roots lie from here up an octave
constexpr int kPadLowest = 43;    // G3
constexpr int kPadHighest = 64;   // E5
// Arpeggio notes off the beat (rows not divisible by 4) play at 80% of the part's volume.
constexpr double kOffBeatShare = 0.8;
// An accented drum hit is 125% of the groove volume, so at volume 48 it writes 60, and at 64 it
// would be 80 and is clamped to 64 in NoteOn.
constexpr double kAccentShare = 1.25;
constexpr double kGhostShare = 0.55;
// The length of a tick in seconds is 2.5 / bpm, for example 0.02 s at 125 bpm, and MakeTone uses
// it to turn envelope times into ticks.
constexpr double kTickSecondsAtOneBpm = 2.5;
constexpr int kFadeout = 0x800;
// Pans run from 0 to this value, and each channel starts at 128 in the constructor.
constexpr int kFullPan = 255;

// Channel layout: bass on 0, three drum lines on 1 to 3, three pad voices on 4 to 6, then
// arpeggio, lead and echo, ten in all.
enum ChannelNumber { kBass = 0, kDrum1 = 1, kPad1 = 4, kArp = 7, kLead = 8, kEcho = 9 };
constexpr int kChannelCount = 10;
constexpr int kDrumChannels = 3;
constexpr int kPadVoices = 3;

// Every reading error goes through here, with where set to "file:line" or to the file name alone
// for checks made after the whole song has been read.
[[noreturn]] void Fail(const std::string& where, const std::string& message) {
    throw std::runtime_error(where + ": " + message);
}

// The intervals are semitones above the root, and every quality table entry starts with 0; the
// bass 'T' step takes intervals[1], which is the third, or the 2 or 5 of a sus chord.
struct Chord {
    int root = 0; // pitch class, C = 0
    std::vector<int> intervals;
};

struct ToneSpec {
    Wave wave = Wave::Saw;
    int harmonics = 16;
    // The amplitude factor is n^(rolloff/6.0206), since 6.0206 dB halves the amplitude; a rolloff
    // of -6.0206 multiplies harmonic 4 by a further 0.25.
    double rolloff = 0; // extra dB per octave of harmonic number
    int voices = 1;
    double detuneCents = 0;
    double attack = 0.005;
    double decay = 0.2;
    double sustain = 0.7;
    double release = 0.2;
    int volume = 64;
    int vibratoSweep = 0;
    int vibratoDepth = 0;
    int vibratoRate = 0;
};

// An empty name means the part does not play in that section, and ParsePart keeps the volume
// within 0 to 64.
struct Part {
    std::string name;
    int volume = 0;
};

// After ReadSection, bars holds exactly four entries; a bar written with one chord stores that
// chord in both halves.
struct Section {
    std::string name;
    std::string where;
    std::vector<std::array<Chord, 2>> bars; // each bar's first and second half
    int pad = 0;
    int echo = 0;
    Part bass, arp, groove, lead;
};

// Steps are chord-tone indices, "-" (let go) or "." (hold), each lasting rowsPerStep rows and
// counted again from the start of every bar.
struct Arpeggio {
    int octave = 4;
    int rowsPerStep = 1;
    std::vector<std::string> steps;
};

struct MelodyEvent {
    int row = 0;
    int note = -1; // −1: a rest
};

// The tokens gather every line of the melody block, and where is the line of the "melody" header,
// which is used in all of its errors.
struct Melody {
    std::string where;
    std::vector<std::string> tokens;
};

// The letter gives the pitch class, a following '#' or 'b' shifts it, and the rest must match a
// quality exactly. For example, "Bbm7" is 11 - 1 = 10 with {0,3,7,10}, "Cb" wraps from -1 to 11,
// and an empty remainder gives a major triad.
Chord ParseChord(const std::string& text, const std::string& where) {
    static const std::map<std::string, std::vector<int>> kQualities = {
        {"", {0, 4, 7}},          {"m", {0, 3, 7}},          {"7", {0, 4, 7, 10}},
        {"m7", {0, 3, 7, 10}},    {"maj7", {0, 4, 7, 11}},   {"6", {0, 4, 7, 9}},
        {"m6", {0, 3, 7, 9}},     {"sus2", {0, 2, 7}},       {"sus4", {0, 5, 7}},
        {"7sus4", {0, 5, 7, 10}}, {"add9", {0, 4, 7, 14}},   {"madd9", {0, 3, 7, 14}},
        {"m9", {0, 3, 7, 10, 14}}, {"maj9", {0, 4, 7, 11, 14}}, {"dim", {0, 3, 6}}};
    static const int kLetterClasses[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    if (text.empty() || text[0] < 'A' || text[0] > 'G') Fail(where, "\"" + text + "\" is not a chord");
    int root = kLetterClasses[text[0] - 'A'];
    size_t qualityAt = 1;
    if (text.size() > 1 && text[1] == '#') {
        ++root;
        ++qualityAt;
    } else if (text.size() > 1 && text[1] == 'b') {
        --root;
        ++qualityAt;
    }
    const auto quality = kQualities.find(text.substr(qualityAt));
    if (quality == kQualities.end()) Fail(where, "unknown chord quality in \"" + text + "\"");
    Chord chord;
    chord.root = (root + kSemitones) % kSemitones;
    chord.intervals = quality->second;
    return chord;
}

// "NAME@VOL"
Part ParsePart(const std::string& text, const std::string& where) {
    // The name is everything before the first '@' and the volume is everything after it, so
    // "four@48" gives the name "four" and the volume 48.
    const size_t at = text.find('@');
    if (at == std::string::npos) Fail(where, "expected NAME@VOLUME, got \"" + text + "\"");
    Part part;
    part.name = text.substr(0, at);
    part.volume = static_cast<int>(ParseNumber(text.substr(at + 1), where));
    if (part.volume < 0 || part.volume > kXmMaxVolume) Fail(where, "volumes run from 0 to 64");
    return part;
}

// The words are joined with no separator, so a step line may be spaced into groups: "x... x..."
// becomes "x...x...".
std::string JoinSteps(const std::vector<std::string>& words, size_t from) {
    std::string steps;
    for (size_t w = from; w < words.size(); ++w) steps += words[w];
    return steps;
}

// Only these two lengths are accepted because lines are read at row % length, so a 16-step line
// repeats in each of the four bars.
void CheckStepLength(const std::string& steps, const std::string& where) {
    if (steps.size() != kRowsPerBar && steps.size() != kRowsPerSection)
        Fail(where, "a line has 16 steps (a bar) or 64 (a section), not " +
                        std::to_string(steps.size()));
}

// Each token advances the row by its length, and a rest keeps note -1. A "|" demands exactly 16
// rows since the previous bar line, or since the start, so a leading "|" fails; the whole tune
// must come to 64 rows.
std::vector<MelodyEvent> ArrangeMelody(const Melody& melody, const std::string& name) {
    std::vector<MelodyEvent> events;
    int row = 0;
    int barStart = 0;
    for (const std::string& token : melody.tokens) {
        if (token == "|") {
            if (row - barStart != kRowsPerBar)
                Fail(melody.where, "melody " + name + ": a bar of " +
                                       std::to_string(row - barStart) + " rows");
            barStart = row;
            continue;
        }
        const size_t slash = token.find('/');
        if (slash == std::string::npos) Fail(melody.where, "expected NOTE/rows: " + token);
        const std::string pitch = token.substr(0, slash);
        // NoteNumber's negative result is treated as an unreadable pitch just below; the length is
        // taken as written.
        const int length = static_cast<int>(ParseNumber(token.substr(slash + 1), melody.where));
        MelodyEvent event;
        event.row = row;
        if (pitch != "r") {
            event.note = NoteNumber(pitch);
            if (event.note < 0) Fail(melody.where, "\"" + pitch + "\" is not a note");
        }
        events.push_back(event);
        row += length;
    }
    if (row != kRowsPerSection)
        Fail(melody.where, "melody " + name + " lasts " + std::to_string(row) + " rows, not 64");
    return events;
}

// One looped stretch of the wave: every voice completes a whole number of periods in it, so
// the loop joins without a click while detuned voices beat against each other.
XmInstrument MakeTone(const std::string& name, const ToneSpec& spec, int bpm) {
    // The loop must contain a whole number of cycles for every voice. Neighbouring voices differ
    // by one cycle over the loop, so the loop is about 1 / (2^(cents/1200) - 1) periods long. For
    // 10 cents that is 172.6, which rounds to 173 periods, or 22144 frames.
    int periods = 1;
    if (spec.voices > 1 && spec.detuneCents > 0)
        periods = std::max(1, static_cast<int>(std::lround(
                                  1.0 / (std::pow(2.0, spec.detuneCents / 1200.0) - 1.0))));
    const int frames = kFramesPerCycle * periods;
    std::vector<double> wave(static_cast<size_t>(frames), 0.0);
    // Each harmonic of each voice gets a start phase from this source, whose seed depends only on
    // the length of the instrument name.
    NoiseSource phases(static_cast<uint32_t>(name.size() * 7919 + 17));
    constexpr double kTwoPi = 6.283185307179586;
    for (int voice = 0; voice < spec.voices; ++voice) {
        // Voices are spread around the base count. Three voices over 173 periods run 172, 173 and
        // 174 cycles; with two voices the spread is 173 and 174, because (2 - 1) / 2 is 0.
        const int cycles = periods + voice - (spec.voices - 1) / 2;
        for (int n = 1; n <= spec.harmonics; ++n) {
            double amplitude = 0;
            // Sine keeps only the fundamental, triangle and square keep odd harmonics at 1/n² and
            // 1/n, and saw and noise both take every harmonic at 1/n; harmonic 1 is never zero, so
            // the sum is never silent.
            switch (spec.wave) {
            case Wave::Sine:
                amplitude = n == 1 ? 1.0 : 0.0;
                break;
            case Wave::Triangle:
                amplitude = n % 2 ? 1.0 / (n * n) : 0.0;
                break;
            case Wave::Square:
                amplitude = n % 2 ? 1.0 / n : 0.0;
                break;
            case Wave::Saw:
            case Wave::Noise:
                amplitude = 1.0 / n;
                break;
            }
            if (amplitude == 0) continue;
            amplitude *= std::pow(2.0, std::log2(n) * spec.rolloff / 6.0206);
            // This maps a value from -1 to 1 onto a phase from 0 to a full turn.
            const double offset = kTwoPi * (phases.Next() + 1.0) / 2.0;
            // Harmonic n of a voice makes n × cycles whole turns across the loop, so the last
            // frame leads straight back into the first.
            for (int i = 0; i < frames; ++i)
                wave[static_cast<size_t>(i)] +=
                    amplitude * std::sin(kTwoPi * n * cycles * i / frames + offset);
        }
    }
    double peak = 0;
    for (double value : wave) peak = std::max(peak, std::fabs(value));
    // Normalising the sum sets the loudness from kSamplePeak alone, however many voices and
    // harmonics were added.
    for (double& value : wave) value *= kSamplePeak / peak;

    XmInstrument instrument;
    instrument.name = name;
    instrument.sample = ToPcm16(wave);
    instrument.rateAtMiddleC = static_cast<int>(std::lround(kMiddleCHz * kFramesPerCycle));
    instrument.loopStart = 0;
    instrument.loopLength = static_cast<uint32_t>(frames);
    instrument.volume = spec.volume;
    // Worked with the defaults at 125 bpm: a tick is 0.02 s, attack 0.005 s rounds to 0 ticks,
    // decay and release 0.2 s give 10 ticks each, and sustain 0.7 × 64 gives 45. The envelope is
    // then (0,64), (10,45), (20,0).
    const double tick = kTickSecondsAtOneBpm / bpm;
    const int attack = static_cast<int>(std::lround(spec.attack / tick));
    // Decay and release are kept to at least one tick so that the envelope points stay in strictly
    // rising order.
    const int decay = std::max(1, static_cast<int>(std::lround(spec.decay / tick)));
    const int release = std::max(1, static_cast<int>(std::lround(spec.release / tick)));
    const int sustain = static_cast<int>(std::lround(spec.sustain * kXmMaxVolume));
    // The silent starting point is added only when the attack lasts at least one tick; otherwise
    // the envelope begins at full volume.
    if (attack > 0) instrument.envelope.push_back({0, 0});
    instrument.envelope.push_back({attack, kXmMaxVolume});
    instrument.envelope.push_back({attack + decay, sustain});
    // The point at the end of the decay is the one the envelope holds on until key-off, after
    // which it falls to zero over the release.
    instrument.sustainPoint = static_cast<int>(instrument.envelope.size()) - 1;
    instrument.envelope.push_back({attack + decay + release, 0});
    instrument.fadeout = kFadeout;
    instrument.vibratoSweep = spec.vibratoSweep;
    instrument.vibratoDepth = spec.vibratoDepth;
    instrument.vibratoRate = spec.vibratoRate;
    return instrument;
}

// The first two words are the command and the name, so settings start at index 2; "wave" and
// "vibrato" are read as text, and every other key must be a number.
ToneSpec ParseTone(const std::vector<std::string>& words, const std::string& where) {
    ToneSpec spec;
    for (size_t w = 2; w < words.size(); ++w) {
        const size_t equals = words[w].find('=');
        if (equals == std::string::npos) Fail(where, "expected key=value: " + words[w]);
        const std::string key = words[w].substr(0, equals);
        const std::string value = words[w].substr(equals + 1);
        if (key == "wave") {
            spec.wave = ParseWave(value, where);
        } else if (key == "vibrato") {
            const std::vector<std::string> parts = SplitOn(value, ':');
            if (parts.size() != 3) Fail(where, "vibrato=sweep:depth:rate");
            spec.vibratoSweep = static_cast<int>(ParseNumber(parts[0], where));
            spec.vibratoDepth = static_cast<int>(ParseNumber(parts[1], where));
            spec.vibratoRate = static_cast<int>(ParseNumber(parts[2], where));
        } else {
            const double number = ParseNumber(value, where);
            if (key == "harmonics") spec.harmonics = static_cast<int>(number);
            else if (key == "rolloff") spec.rolloff = number;
            else if (key == "voices") spec.voices = static_cast<int>(number);
            else if (key == "detune") spec.detuneCents = number;
            else if (key == "attack") spec.attack = number;
            else if (key == "decay") spec.decay = number;
            else if (key == "sustain") spec.sustain = number;
            else if (key == "release") spec.release = number;
            else if (key == "volume") spec.volume = static_cast<int>(number);
            else Fail(where, "unknown instrument setting \"" + key + "\"");
        }
    }
    // Only these settings are checked, and only after every word has been read, so the message
    // names all of them.
    if (spec.harmonics < 1 || spec.voices < 1 || spec.volume < 0 || spec.volume > kXmMaxVolume)
        Fail(where, "an instrument needs harmonics, voices and a volume of 0 to 64");
    return spec;
}

// Which notes of a chord the pad's voices take: without the root (the bass has it) when the
// chord has enough other tones, and without the fifth when it still has too many.
std::vector<int> PadPitchClasses(const Chord& chord) {
    // Example: Cmaj7 {0,4,7,11} loses its root and becomes E, G and B; Cm9 {0,3,7,10,14} loses its
    // root and then the 7, giving Eb, Bb and D; a triad keeps all three tones.
    std::vector<int> intervals = chord.intervals;
    if (intervals.size() > kPadVoices) intervals.erase(intervals.begin());
    if (intervals.size() > kPadVoices)
        intervals.erase(std::find(intervals.begin(), intervals.end(), 7));
    std::vector<int> classes;
    for (int interval : intervals) classes.push_back((chord.root + interval) % kSemitones);
    while (classes.size() < kPadVoices) classes.push_back(classes.front());
    return classes;
}

// The placement of the chord's pad notes nearest to where the voices are.
std::array<int, kPadVoices> VoiceChord(const Chord& chord, const std::array<int, kPadVoices>& from) {
    const std::vector<int> classes = PadPitchClasses(chord);
    std::vector<std::vector<int>> options(kPadVoices);
    for (int v = 0; v < kPadVoices; ++v)
        for (int note = kPadLowest; note <= kPadHighest; ++note)
            if (note % kSemitones == classes[static_cast<size_t>(v)])
                options[static_cast<size_t>(v)].push_back(note);
    // If every candidate were rejected, the voices would stay where they were.
    std::array<int, kPadVoices> best = from;
    int bestCost = -1;
    for (int a : options[0])
        for (int b : options[1])
            for (int c : options[2]) {
                std::array<int, kPadVoices> candidate = {a, b, c};
                std::sort(candidate.begin(), candidate.end());
                // Two voices on the same note are skipped, so the three pad channels always hold
                // different notes.
                if (candidate[0] == candidate[1] || candidate[1] == candidate[2]) continue;
                int cost = 0;
                for (int v = 0; v < kPadVoices; ++v)
                    cost += std::abs(candidate[static_cast<size_t>(v)] - from[static_cast<size_t>(v)]);
                if (bestCost < 0 || cost < bestCost) {
                    bestCost = cost;
                    best = candidate;
                }
            }
    return best;
}

// Read may be called on the text, and Finish then renders the drums and builds the patterns. Tonal
// and drum instruments share one numbering from 1, in the order they are declared.
class Arranger {
  public:
    explicit Arranger(std::string fileName) : fileName_(std::move(fileName)) {
        pans_.fill(128);
    }

    void Read(const std::string& text);
    XmModule Finish();

  private:
    // Block records which block the following unrecognised lines belong to: drum layers, groove
    // lines or melody tokens.
    enum class Block { None, Drum, Groove, Melody };

    void ReadLine(const std::vector<std::string>& words, const std::string& where);
    void ReadSection(const std::vector<std::string>& words, const std::string& where);
    void ReadPans(const std::vector<std::string>& words, const std::string& where);
    int InstrumentNumber(const std::string& name, const std::string& where) const;
    XmPattern Arrange(const Section& section);
    void NoteOn(XmPattern& pattern, int row, int channel, int note, int instrument, int volume);
    void Release(XmPattern& pattern, int row, int channel);

    std::string fileName_;
    XmModule module_;
    Block block_ = Block::None;
    std::string blockName_;
    std::map<std::string, int> instruments_;  // name → module instrument number
    std::map<std::string, SoundSpec> drums_;  // rendered when the song is complete
    // For each groove, the lines are pairs of instrument name and step line, at most three and in
    // drum-channel order.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> grooves_;
    std::map<std::string, std::string> basslines_;
    std::map<std::string, Arpeggio> arpeggios_;
    std::map<std::string, Melody> melodies_;
    std::vector<Section> sections_;
    std::vector<std::string> order_;
    // The echo copy of the lead starts this many rows after the lead itself.
    int echoRows_ = 3;
    std::array<int, kChannelCount> pans_{};
};

// InstrumentNumber is also called only for its check, to reject a groove line that names an
// unknown instrument.
int Arranger::InstrumentNumber(const std::string& name, const std::string& where) const {
    const auto found = instruments_.find(name);
    if (found == instruments_.end()) Fail(where, "no instrument \"" + name + "\"");
    return found->second;
}

void Arranger::Read(const std::string& text) {
    std::istringstream stream(text);
    std::string line;
    // Blank lines and comment lines are still counted, so every "file:line" points at the real
    // line.
    int lineNumber = 0;
    while (std::getline(stream, line)) {
        ++lineNumber;
        const std::vector<std::string> words = Words(line);
        if (!words.empty()) ReadLine(words, fileName_ + ":" + std::to_string(lineNumber));
    }
}

// Top-level commands are tested before the block cases, so a block line whose first word and word
// count match a command is read as that command. Only the block headers and block lines return
// early; every other command falls through and ends the current block.
void Arranger::ReadLine(const std::vector<std::string>& words, const std::string& where) {
    const std::string& command = words[0];
    const bool named = words.size() >= 2;
    if (command == "title" && named) {
        module_.title = JoinSteps(words, 1);
    } else if (command == "tempo" && words.size() == 2) {
        module_.bpm = static_cast<int>(ParseNumber(words[1], where));
    } else if (command == "speed" && words.size() == 2) {
        module_.speed = static_cast<int>(ParseNumber(words[1], where));
    } else if (command == "restart" && words.size() == 2) {
        module_.restart = static_cast<int>(ParseNumber(words[1], where));
    } else if (command == "echo-rows" && words.size() == 2) {
        echoRows_ = static_cast<int>(ParseNumber(words[1], where));
    } else if (command == "pan") {
        ReadPans(words, where);
    } else if (command == "instrument" && named) {
        const ToneSpec spec = ParseTone(words, where);
        // The envelope is timed with the tempo set so far, so a tempo line must come before the
        // instruments it should apply to. A repeated name adds another instrument and points the
        // name at the newer one.
        module_.instruments.push_back(MakeTone(words[1], spec, module_.bpm));
        instruments_[words[1]] = static_cast<int>(module_.instruments.size());
    } else if (command == "drum" && words.size() == 2) {
        SoundSpec spec;
        spec.name = words[1];
        // The drum is rendered at 44100 Hz, and Finish makes that its middle-C rate, so kDrumNote
        // plays it at the pitch it was made at.
        spec.rate = 44100;
        spec.peakDb = -1;
        drums_[words[1]] = spec;
        // This reserves the drum's instrument number now; Finish fills the slot once all its
        // layers are known.
        module_.instruments.emplace_back();
        instruments_[words[1]] = static_cast<int>(module_.instruments.size());
        block_ = Block::Drum;
        blockName_ = words[1];
        return;
    } else if (command == "groove" && words.size() == 2) {
        // Creating the entry lets a groove exist with no lines; a second block with the same name
        // keeps adding to the first block's lines.
        grooves_[words[1]];
        block_ = Block::Groove;
        blockName_ = words[1];
        return;
    } else if (command == "melody" && words.size() == 2) {
        // Melody tokens also accumulate across blocks of the same name, and where moves to the
        // newest header.
        melodies_[words[1]].where = where;
        block_ = Block::Melody;
        blockName_ = words[1];
        return;
    } else if (command == "bassline" && words.size() >= 3) {
        basslines_[words[1]] = JoinSteps(words, 2);
        CheckStepLength(basslines_[words[1]], where);
    } else if (command == "arpeggio" && words.size() >= 3) {
        Arpeggio arpeggio;
        for (size_t w = 2; w < words.size(); ++w) {
            // rfind with position 0 tests for a prefix, so "octave=5" sets the octave; any other
            // word becomes a step and is checked only when a section plays it.
            if (words[w].rfind("octave=", 0) == 0)
                arpeggio.octave = static_cast<int>(ParseNumber(words[w].substr(7), where));
            else if (words[w].rfind("rows=", 0) == 0)
                arpeggio.rowsPerStep = static_cast<int>(ParseNumber(words[w].substr(5), where));
            else
                arpeggio.steps.push_back(words[w]);
        }
        if (arpeggio.steps.empty() || arpeggio.rowsPerStep < 1) Fail(where, "an empty arpeggio");
        arpeggios_[words[1]] = arpeggio;
    } else if (command == "section" && named) {
        ReadSection(words, where);
    } else if (command == "order") {
        // Several order lines are concatenated in the order they appear.
        order_.insert(order_.end(), words.begin() + 1, words.end());
    } else if (block_ == Block::Drum && command == "layer" && named) {
        Layer layer;
        layer.wave = ParseWave(words[1], where);
        SoundSpec& drum = drums_[blockName_];
        // Each layer of a drum gets its own seed: 1 for the first layer, 2 for the second, and so
        // on.
        layer.seed = static_cast<uint32_t>(drum.layers.size() + 1);
        for (size_t w = 2; w < words.size(); ++w) {
            const size_t equals = words[w].find('=');
            if (equals == std::string::npos ||
                !ApplyLayerSetting(layer, words[w].substr(0, equals), words[w].substr(equals + 1),
                                   where))
                Fail(where, "cannot read layer setting \"" + words[w] + "\"");
        }
        drum.layers.push_back(layer);
        return;
    } else if (block_ == Block::Groove && named) {
        // The drum must already be declared when a groove names it.
        InstrumentNumber(command, where);
        auto& lines = grooves_[blockName_];
        // The limit is three because there are only three drum channels.
        if (lines.size() == kDrumChannels) Fail(where, "a groove has at most three drum lines");
        lines.emplace_back(command, JoinSteps(words, 1));
        CheckStepLength(lines.back().second, where);
        return;
    } else if (block_ == Block::Melody) {
        Melody& melody = melodies_[blockName_];
        // Every line of a melody block, bar lines included, is appended as tokens for
        // ArrangeMelody to check later.
        melody.tokens.insert(melody.tokens.end(), words.begin(), words.end());
        return;
    } else {
        Fail(where, "cannot read \"" + command + "\" here");
    }
    // Reaching this point means an ordinary command was read, so any block that was open ends
    // here.
    block_ = Block::None;
}

void Arranger::ReadPans(const std::vector<std::string>& words, const std::string& where) {
    for (size_t w = 1; w < words.size(); ++w) {
        const size_t equals = words[w].find('=');
        if (equals == std::string::npos) Fail(where, "expected part=pan: " + words[w]);
        const std::string part = words[w].substr(0, equals);
        // Example: "pad=10,128,245" sets channels 4, 5 and 6, and each part must list exactly as
        // many pans as it has channels.
        const std::vector<std::string> values = SplitOn(words[w].substr(equals + 1), ',');
        int first;
        size_t count;
        if (part == "bass") first = kBass, count = 1;
        else if (part == "drums") first = kDrum1, count = kDrumChannels;
        else if (part == "pad") first = kPad1, count = kPadVoices;
        else if (part == "arp") first = kArp, count = 1;
        else if (part == "lead") first = kLead, count = 1;
        else if (part == "echo") first = kEcho, count = 1;
        else Fail(where, "unknown part \"" + part + "\"");
        if (values.size() != count) Fail(where, part + " takes " + std::to_string(count) + " pans");
        for (size_t v = 0; v < count; ++v) {
            const int pan = static_cast<int>(ParseNumber(values[v], where));
            if (pan < 0 || pan > kFullPan) Fail(where, "pans run from 0 to 255");
            pans_[static_cast<size_t>(first) + v] = pan;
        }
    }
}

void Arranger::ReadSection(const std::vector<std::string>& words, const std::string& where) {
    Section section;
    section.name = words[1];
    section.where = where;
    for (size_t w = 2; w < words.size(); ++w) {
        const size_t equals = words[w].find('=');
        if (equals == std::string::npos) Fail(where, "expected key=value: " + words[w]);
        const std::string key = words[w].substr(0, equals);
        const std::string value = words[w].substr(equals + 1);
        if (key == "chords") {
            // Example: "Am7,Esus4+E,C,G" gives four bars, the second bar switching at its
            // midpoint; halves[0] and halves.back() are the same chord when a bar has only one.
            for (const std::string& bar : SplitOn(value, ',')) {
                const std::vector<std::string> halves = SplitOn(bar, '+');
                if (halves.empty() || halves.size() > 2) Fail(where, "a bar has one or two chords");
                section.bars.push_back(
                    {ParseChord(halves[0], where), ParseChord(halves.back(), where)});
            }
        } else if (key == "pad") {
            // The pad and echo volumes are not range-checked here, but NoteOn clamps whatever is
            // written to 0 to 64.
            section.pad = static_cast<int>(ParseNumber(value, where));
        } else if (key == "echo") {
            section.echo = static_cast<int>(ParseNumber(value, where));
        } else if (key == "bass") {
            section.bass = ParsePart(value, where);
        } else if (key == "arp") {
            section.arp = ParsePart(value, where);
        } else if (key == "groove") {
            section.groove = ParsePart(value, where);
        } else if (key == "lead") {
            section.lead = ParsePart(value, where);
        } else {
            Fail(where, "unknown section setting \"" + key + "\"");
        }
    }
    // Repeated chords keys add bars, so the total across all of them must come to four.
    if (section.bars.size() != kBarsPerSection) Fail(where, "a section has four bars of chords");
    sections_.push_back(section);
}

void Arranger::NoteOn(XmPattern& pattern, int row, int channel, int note, int instrument,
                      int volume) {
    // Cells are stored row by row, so the cell for row r and channel c is at r × 10 + c.
    XmCell& cell = pattern.cells[static_cast<size_t>(row * kChannelCount + channel)];
    cell.note = static_cast<uint8_t>(note);
    cell.instrument = static_cast<uint8_t>(instrument);
    cell.volume = static_cast<uint8_t>(kXmVolumeColumnSet + std::clamp(volume, 0, kXmMaxVolume));
    // A note takes its sample's pan; each channel keeps its own place instead.
    cell.effect = kXmEffectSetPanning;
    cell.parameter = static_cast<uint8_t>(pans_[static_cast<size_t>(channel)]);
}

void Arranger::Release(XmPattern& pattern, int row, int channel) {
    XmCell& cell = pattern.cells[static_cast<size_t>(row * kChannelCount + channel)];
    // Clearing the cell first means a key-off replaces any note already written at that row and
    // channel.
    cell = XmCell{};
    cell.note = kXmKeyOff;
}

XmPattern Arranger::Arrange(const Section& section) {
    XmPattern pattern;
    pattern.rows = kRowsPerSection;
    pattern.cells.assign(static_cast<size_t>(kRowsPerSection * kChannelCount), XmCell{});
    // Rows 0 to 7 of a bar take the first half and rows 8 to 15 the second; row 27, for example,
    // is bar 1, second half.
    auto chordAt = [&](int row) -> const Chord& {
        return section.bars[static_cast<size_t>(row / kRowsPerBar)]
                           [(row % kRowsPerBar) >= kRowsPerBar / 2 ? 1 : 0];
    };
    auto chordChanges = [&](int row) {
        // The test compares addresses, so it fires at row 0 and at every half-bar even when the
        // chord is repeated. The pad then re-voices with a cost of 0 and writes nothing new.
        return row == 0 || &chordAt(row) != &chordAt(row - 1);
    };

    // Pad.
    if (section.pad > 0) {
        const int instrument = InstrumentNumber("pad", section.where);
        // Row 0 writes all three voices, even if they did not move, so each pattern sounds its
        // chord whatever pattern came before it.
        std::array<int, kPadVoices> voices = {50, 55, 60};
        for (int row = 0; row < kRowsPerSection; ++row) {
            if (!chordChanges(row)) continue;
            const std::array<int, kPadVoices> next = VoiceChord(chordAt(row), voices);
            for (int v = 0; v < kPadVoices; ++v)
                if (row == 0 || next[static_cast<size_t>(v)] != voices[static_cast<size_t>(v)])
                    NoteOn(pattern, row, kPad1 + v, next[static_cast<size_t>(v)] + kXmNoteOffset,
                           instrument, section.pad);
            voices = next;
        }
    } else {
        // Parts that do not play get a key-off at row 0, so notes held over from the previous
        // pattern stop.
        for (int v = 0; v < kPadVoices; ++v) Release(pattern, 0, kPad1 + v);
    }

    // Bass.
    if (!section.bass.name.empty()) {
        const auto line = basslines_.find(section.bass.name);
        if (line == basslines_.end()) Fail(section.where, "no bass line " + section.bass.name);
        const int instrument = InstrumentNumber("bass", section.where);
        for (int row = 0; row < kRowsPerSection; ++row) {
            const char step = line->second[static_cast<size_t>(row) % line->second.size()];
            const Chord& chord = chordAt(row);
            // The root is folded into 26 to 37. For C (0): (0 - 26) % 12 is -2, which becomes 10,
            // giving 36; for D (2) the result is 26.
            const int root = kBassLowest + ((chord.root - kBassLowest) % kSemitones + kSemitones) % kSemitones;
            int note = -1;
            if (step == 'R') note = root;
            else if (step == 'F') note = root + 7;
            else if (step == 'O') note = root + kSemitones;
            else if (step == 'T') note = root + chord.intervals[1];
            else if (step == '-') Release(pattern, row, kBass);
            else if (step != '.') Fail(section.where, std::string("unknown bass step ") + step);
            if (note >= 0) NoteOn(pattern, row, kBass, note + kXmNoteOffset, instrument, section.bass.volume);
        }
    } else {
        Release(pattern, 0, kBass);
    }

    // Drums.
    if (!section.groove.name.empty()) {
        const auto groove = grooves_.find(section.groove.name);
        if (groove == grooves_.end()) Fail(section.where, "no groove " + section.groove.name);
        for (size_t d = 0; d < groove->second.size(); ++d) {
            const int instrument = InstrumentNumber(groove->second[d].first, section.where);
            const std::string& steps = groove->second[d].second;
            for (int row = 0; row < kRowsPerSection; ++row) {
                // With share 1.0 the hit plays at the groove volume itself; ghost hits are scaled
                // by 0.55 and rounded.
                const char step = steps[static_cast<size_t>(row) % steps.size()];
                double share = 0;
                if (step == 'X') share = kAccentShare;
                else if (step == 'x') share = 1.0;
                else if (step == 'o') share = kGhostShare;
                else if (step != '.') Fail(section.where, std::string("unknown drum step ") + step);
                if (share > 0)
                    NoteOn(pattern, row, kDrum1 + static_cast<int>(d), kDrumNote, instrument,
                           static_cast<int>(std::lround(section.groove.volume * share)));
            }
        }
    }

    // Arpeggio.
    if (!section.arp.name.empty()) {
        const auto found = arpeggios_.find(section.arp.name);
        if (found == arpeggios_.end()) Fail(section.where, "no arpeggio " + section.arp.name);
        const Arpeggio& arpeggio = found->second;
        const int instrument = InstrumentNumber("arp", section.where);
        for (int row = 0; row < kRowsPerSection; ++row) {
            const int inBar = row % kRowsPerBar;
            // Steps fall only on rows that are multiples of rowsPerStep within the bar, and the
            // step list wraps around if it is shorter than the bar.
            if (inBar % arpeggio.rowsPerStep != 0) continue;
            const std::string& step =
                arpeggio.steps[static_cast<size_t>(inBar / arpeggio.rowsPerStep) % arpeggio.steps.size()];
            if (step == "-") {
                Release(pattern, row, kArp);
                continue;
            }
            if (step == ".") continue;
            const Chord& chord = chordAt(row);
            // Worked example, octave 4 over Am7 (root 9, {0,3,7,10}) with step "5": 5 % 4 selects
            // interval 3, and 5 / 4 adds one octave, so the note is 9 + 48 + 3 + 12 = 72, written
            // as 73.
            const int index = static_cast<int>(ParseNumber(step, section.where));
            const int tones = static_cast<int>(chord.intervals.size());
            const int note = chord.root + kSemitones * arpeggio.octave +
                             chord.intervals[static_cast<size_t>(index % tones)] +
                             kSemitones * (index / tones);
            // Full volume falls on rows 0, 4, 8 and 12 of each bar; all other steps use
            // kOffBeatShare.
            const double share = row % kRowsPerBeat == 0 ? 1.0 : kOffBeatShare;
            NoteOn(pattern, row, kArp, note + kXmNoteOffset, instrument,
                   static_cast<int>(std::lround(section.arp.volume * share)));
        }
    } else {
        Release(pattern, 0, kArp);
    }

    // Lead, and its echo.
    if (!section.lead.name.empty()) {
        const auto melody = melodies_.find(section.lead.name);
        if (melody == melodies_.end()) Fail(section.where, "no melody " + section.lead.name);
        const int instrument = InstrumentNumber("lead", section.where);
        for (const MelodyEvent& event : ArrangeMelody(melody->second, section.lead.name)) {
            // Each event is written twice: once on the lead channel at its own row, and once on
            // the echo channel echoRows_ later at the echo volume. An echo that would pass row 63,
            // for example row 62 + 3, is dropped rather than carried into the next pattern, and a
            // copy with volume 0 is skipped.
            for (int copy = 0; copy < 2; ++copy) {
                const int channel = copy == 0 ? kLead : kEcho;
                const int row = event.row + (copy == 0 ? 0 : echoRows_);
                const int volume = copy == 0 ? section.lead.volume : section.echo;
                if (row >= kRowsPerSection || volume == 0) continue;
                if (event.note < 0)
                    Release(pattern, row, channel);
                else
                    NoteOn(pattern, row, channel, event.note + kXmNoteOffset, instrument, volume);
            }
        }
    } else {
        Release(pattern, 0, kLead);
    }
    // The echo channel is silenced whenever no echo copies were written in this section.
    if (section.lead.name.empty() || section.echo == 0) Release(pattern, 0, kEcho);
    return pattern;
}

XmModule Arranger::Finish() {
    // Drums are rendered only here, so the layers of each drum block are complete; the stored
    // instrument number counts from 1, hence the - 1.
    for (auto& [name, spec] : drums_) {
        if (spec.layers.empty()) Fail(fileName_, "drum " + name + " has no layers");
        XmInstrument& instrument = module_.instruments[static_cast<size_t>(instruments_[name] - 1)];
        instrument.name = name;
        instrument.sample = ToPcm16(RenderSound(spec));
        instrument.rateAtMiddleC = spec.rate;
    }
    module_.channels = kChannelCount;
    std::map<std::string, int> patternOf;
    // Sections become patterns in file order, and the order refers to them by pattern index, so
    // one section can be played many times.
    for (const Section& section : sections_) {
        if (patternOf.count(section.name)) Fail(section.where, "section " + section.name + " twice");
        patternOf[section.name] = static_cast<int>(module_.patterns.size());
        module_.patterns.push_back(Arrange(section));
    }
    for (const std::string& name : order_) {
        const auto found = patternOf.find(name);
        if (found == patternOf.end()) Fail(fileName_, "the order names no section " + name);
        module_.order.push_back(found->second);
    }
    // With an empty order every restart value fails, so a song needs at least one order entry.
    if (module_.restart < 0 || module_.restart >= static_cast<int>(module_.order.size()))
        Fail(fileName_, "restart lies outside the order");
    return module_;
}

} // namespace

// Everything is read first and then finished, so sections, grooves and instruments can be named
// before or after the lines that use them. The one exception is a groove line, whose drum must
// already be declared.
XmModule ParseSong(const std::string& text, const std::string& fileName) {
    Arranger arranger(fileName);
    arranger.Read(text);
    return arranger.Finish();
}
