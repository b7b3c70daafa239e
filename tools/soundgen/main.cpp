// soundgen: makes the game's sound effects and its music from the descriptions in content/audio.
//
//   soundgen effects DESCRIPTION OUTDIR [PREVIEWDIR]   every "sound" block to its file; with a
//                                                     preview folder, also each as a wave file
//   soundgen music SONG OUTFILE                        the song as a module file
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "EffectScript.h"
#include "SongReader.h"
#include "SoundFiles.h"
#include "XmWriter.h"

namespace {

// Reads the whole file in binary mode, so line endings reach the parsers unchanged; a file that
// cannot be opened throws, which main turns into exit code 1.
std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The size check comes first so compare never gets an offset before the start, e.g. "a" against
// ".wav" is false rather than out of range.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

void MakeEffects(const std::string& description, const std::string& outDir,
                 const std::string& previewDir) {
    for (const SoundSpec& sound : ParseEffectScript(ReadText(description), description)) {
        const std::vector<int16_t> pcm = ToPcm16(RenderSound(sound));
        const std::string path = outDir + "/" + sound.name;
        // The name's extension picks the output format; any other name stops the run with an
        // error, after the earlier sounds were already written.
        if (EndsWith(sound.name, ".cas"))
            WriteCasFile(path, pcm, sound.rate);
        else if (EndsWith(sound.name, ".wav"))
            WriteWaveFile(path, pcm, sound.rate);
        else
            throw std::runtime_error(description + ": " + sound.name + " is neither .wav nor .cas");
        // The preview swaps the last extension for .wav, so "hit.cas" gives "hit.wav".
        if (!previewDir.empty())
            WriteWaveFile(previewDir + "/" + sound.name.substr(0, sound.name.rfind('.')) + ".wav",
                          pcm, sound.rate);
    }
}

void MakeMusic(const std::string& songPath, const std::string& outPath) {
    // WriteXm finishes before WriteBytes runs, so a song that breaks a format limit throws before
    // any output file is written.
    WriteBytes(outPath, WriteXm(ParseSong(ReadText(songPath), songPath)));
}

} // namespace

int main(int argc, char** argv) {
    try {
        const std::string command = argc > 1 ? argv[1] : "";
        // argc counts the program name, so 4 or 5 means description and output folder plus an
        // optional preview folder.
        if (command == "effects" && (argc == 4 || argc == 5)) {
            MakeEffects(argv[2], argv[3], argc == 5 ? argv[4] : "");
            return 0;
        }
        if (command == "music" && argc == 4) {
            MakeMusic(argv[2], argv[3]);
            return 0;
        }
        std::fprintf(stderr, "usage: soundgen effects DESCRIPTION OUTDIR [PREVIEWDIR]\n"
                             "       soundgen music SONG OUTFILE\n");
        // Exit code 2 marks wrong usage, apart from 1 for a failure during the work.
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "soundgen: %s\n", error.what());
        return 1;
    }
}
