// What players and designers read: no misspelling or broken phrase that the game once showed
// is left in the built programs, their libraries or the runtime folder's text, layouts and
// image scripts (the scripts read out of the packed archives, as the programs read them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "resources/Files.h"
#include "support/Harness.h"

namespace fs = std::filesystem;

namespace {

// Compared ignoring letter case, and in scripts with "_" read as the blank it stands for.
const char* const kOldWords[] = {
    "realy",
    "occured",
    "successfull",
    "are you really want",
    "you've got",
    "you have got",
    "scores table",
    "and gain ",
    "points earn a spare",
    "can not",
    "side by side in rows",
    "mission is empty",
    "there is nothing to load",
    "surface preparing",
};
// One word for the bat everywhere: the status line once called them ships.
const char* const kOldCapitalWords[] = {"SHIPS"};

struct Text {
    std::string where;
    std::string bytes;
    std::string lowerCase; // the bytes in lower case, made once
};

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The image scripts of one packed archive, each as the reader unpacks it.
std::vector<Text> ArchiveScripts(const fs::path& archive) {
    std::vector<Text> scripts;
    const std::string bytes = ReadBytes(archive);
    if (bytes.size() < sizeof(TPackHeader) || !PackOpen(archive.string(), kPackImageKey))
        return scripts;
    TPackHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    for (int i = 1; i <= header.count; ++i) {
        if (PackKind(i, kPackKindBmp) != kPackKindLay) continue;
        TPackEntry entry;
        std::memcpy(&entry, bytes.data() + sizeof header + (i - 1) * sizeof entry, sizeof entry);
        const std::string name(reinterpret_cast<const char*>(entry.name + 1), entry.name[0]);
        PackBuffer data;
        const uint32_t size = GetData(i, data);
        scripts.push_back({archive.string() + ": " + name,
                           std::string(reinterpret_cast<const char*>(data.get()), size),
                           {}});
    }
    PackClose();
    return scripts;
}

// Everything the runtime folder shows in words: the programs and libraries as bytes, and the
// loose text files and packed scripts with their blanks restored.
struct Shipped {
    std::vector<Text> binaries;
    std::vector<Text> texts;
};

Shipped ReadShipped() {
    Shipped shipped;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(RuntimeDir())) {
        if (!entry.is_regular_file()) continue;
        const fs::path& path = entry.path();
        const std::string extension = Lower(path.extension().string());
        const std::string name = Lower(path.filename().string());
        if (extension == ".so" ||
            (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none) {
            shipped.binaries.push_back({path.string(), ReadBytes(path), {}});
        } else if (extension == ".inf" || extension == ".lay" || extension == ".txt") {
            shipped.texts.push_back({path.string(), ReadBytes(path), {}});
        } else if (name == "graphics.dat" || name == "game.dat") {
            for (Text& script : ArchiveScripts(path))
                shipped.texts.push_back(std::move(script));
        }
    }
    for (Text& text : shipped.texts)
        std::replace(text.bytes.begin(), text.bytes.end(), '_', ' ');
    for (std::vector<Text>* texts : {&shipped.binaries, &shipped.texts})
        for (Text& text : *texts)
            text.lowerCase = Lower(text.bytes);
    return shipped;
}

bool Holds(const Text& text, const std::string& words, bool ignoringCase) {
    return ignoringCase ? text.lowerCase.find(Lower(words)) != std::string::npos
                        : text.bytes.find(words) != std::string::npos;
}

// Where `words` are found among `texts`.
std::vector<std::string> Finds(const std::vector<Text>& texts, const std::string& words,
                               bool ignoringCase) {
    std::vector<std::string> where;
    for (const Text& text : texts)
        if (Holds(text, words, ignoringCase)) where.push_back(text.where);
    return where;
}

TEST(ShippedWords, NoOldMisspellingOrPhrasingInTheProgramsOrTheirData) {
    const Shipped shipped = ReadShipped();
    // The scan reaches every kind of place the words live in: the programs' own messages, the
    // packed scripts that letter the screens and the buttons' scripts made from their tables.
    EXPECT_FALSE(Finds(shipped.binaries, "Do you really want to quit?", false).empty());
    EXPECT_FALSE(Finds(shipped.binaries, "Really delete this level?", false).empty());
    EXPECT_FALSE(Finds(shipped.texts, "You earn a spare bat every 10000 points.", false).empty());
    EXPECT_FALSE(Finds(shipped.texts, "NEW MISSION", false).empty());

    std::vector<Text> everything = shipped.binaries;
    everything.insert(everything.end(), shipped.texts.begin(), shipped.texts.end());
    for (const char* words : kOldWords)
        EXPECT_EQ(Finds(everything, words, true), std::vector<std::string>{}) << words;
    for (const char* words : kOldCapitalWords)
        EXPECT_EQ(Finds(everything, words, false), std::vector<std::string>{}) << words;
}

} // namespace
