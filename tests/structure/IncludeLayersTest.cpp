// The source folders are layers: a file includes headers of its own folder and of the layers
// below it, never of a layer above and never of another folder on its own layer. Where a lower
// unit must reach up, it calls through the hook table instead, so an include that points up is
// a fault in the structure even when it compiles. Within the game, the rules of play include no
// screen: they report what happened, and the screen that shows them reads the report.
//
// The engine speaks its own words: outside the backends, which meet the operating system, no
// file names the window messages, surfaces or device contexts of another system.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first. Folders on one layer know nothing of each other.
const std::map<std::string, int>& Layers() {
    static const std::map<std::string, int> layers{
        {"platform", 0},                 // the operating system behind our own interfaces
        {"imx", 1},                      // the mixer
        {"services", 2},                 // files, strings, control files, the log
        {"display", 3},                  // surfaces, presentation, text, the cursor
        {"resources", 4},                // packed files, image loading, the image script
        {"modes", 5},     {"sound", 5},  // screens' base and pump; the sound units
        {"frame", 6},                    // the start-up and the main loop both programs share
        {"game", 7},      {"editor", 7}, // each program's screens, rules and body
    };
    return layers;
}

std::optional<int> LayerOf(const std::string& folder) {
    const auto found = Layers().find(folder);
    if (found == Layers().end()) return std::nullopt;
    return found->second;
}

// The top folder of a path relative to src ("sound/editor/USound.cpp" -> "sound"); empty when
// the path names no folder.
std::string TopFolder(const std::string& path) {
    const size_t slash = path.find('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The unit a path names ("game/UMain.cpp" -> "UMain").
std::string UnitOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    return file.substr(0, file.find('.'));
}

// The game's screens are its U units, GameModes (all of them together) and the program body;
// everything else in game/ is a rule of play, which knows no screen: it reports what happened
// and the screen shows it, so the rules can run with no screen at all.
bool IsGameScreen(const std::string& path) {
    const std::string unit = UnitOf(path);
    return unit.rfind('U', 0) == 0 || unit == "GameModes" || unit.rfind("Pellorin", 0) == 0;
}

std::string GameRuleFault(const std::string& from, const std::string& header) {
    if (TopFolder(from) != "game" || IsGameScreen(from)) return "";
    if (TopFolder(header) == "modes" || (TopFolder(header) == "game" && IsGameScreen(header)))
        return "a rule of play includes a screen's header";
    return "";
}

// Why the file `from` (relative to src) may not include `header` (as written in its include);
// empty when it may.
std::string IncludeFault(const std::string& from, const std::string& header) {
    const std::string fromFolder = TopFolder(from);
    const std::string toFolder = TopFolder(header);
    const std::optional<int> fromLayer = LayerOf(fromFolder);
    if (!fromLayer) return "the folder " + fromFolder + " has no layer";
    if (toFolder.empty() || header.find("..") != std::string::npos)
        return "includes are written from src, as folder/Header.h";
    if (toFolder == fromFolder) return GameRuleFault(from, header);
    const std::optional<int> toLayer = LayerOf(toFolder);
    if (!toLayer) return "the folder " + toFolder + " has no layer";
    if (*toLayer > *fromLayer) return toFolder + " is a layer above " + fromFolder;
    if (*toLayer == *fromLayer) return toFolder + " is beside " + fromFolder + " on its layer";
    return GameRuleFault(from, header);
}

struct Include {
    std::string file; // relative to src
    std::string header;
};

std::vector<Include> QuotedIncludes(const fs::path& sources) {
    static const std::regex include(R"(^\s*#\s*include\s*"([^"]+)\")");
    std::vector<Include> found;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(sources)) {
        const std::string extension = entry.path().extension().string();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
        const std::string file = fs::relative(entry.path(), sources).generic_string();
        std::ifstream in(entry.path());
        std::string line;
        std::smatch match;
        while (std::getline(in, line))
            if (std::regex_search(line, match, include)) found.push_back({file, match[1]});
    }
    return found;
}

TEST(IncludeLayers, RuleAcceptsDownwardAndRefusesUpwardAndSidewaysIncludes) {
    const struct {
        const char* from;
        const char* header;
        bool allowed;
    } cases[] = {
        {"modes/UModes.cpp", "display/DxUse.h", true},
        {"game/UMain.cpp", "platform/kernel.h", true},
        {"display/DxUse.cpp", "display/ProgramHooks.h", true},
        {"sound/editor/USound.cpp", "sound/USound.h", true},
        {"display/DxUse.cpp", "modes/UModes.h", false},
        {"resources/data5.cpp", "frame/ProgramFrame.h", false},
        {"sound/USound.cpp", "game/GameState.h", false},
        {"game/UMain.cpp", "editor/UMain.h", false},
        {"modes/UModes.cpp", "sound/USound.h", false},
        {"services/MyServis.cpp", "tools/Anything.h", false},
        {"scratch/Thing.cpp", "platform/kernel.h", false},
        {"game/UMain.cpp", "UMain.h", false},
        {"game/UMain.cpp", "game/../editor/UMain.h", false},
        // Rules of play report to the screens and never include them.
        {"game/Balls.cpp", "game/GameState.h", true},
        {"game/World.cpp", "display/DxUse.h", true},
        {"game/UMain.cpp", "game/World.h", true},
        {"game/GameModes.cpp", "game/UMain.h", true},
        {"game/Bat.cpp", "game/UMain.h", false},
        {"game/Items.h", "game/UMainDraw.h", false},
        {"game/DemoPlayer.cpp", "game/GameModes.h", false},
        {"game/Weapons.cpp", "modes/UModes.h", false},
        {"game/SavedGame.cpp", "game/Pellorin.h", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IncludeFault(c.from, c.header).empty(), c.allowed)
            << c.from << " including " << c.header << ": " << IncludeFault(c.from, c.header);
}

TEST(IncludeLayers, EveryIncludeInTheSourcesPointsDown) {
    const fs::path sources = fs::path(PELLORIN_SOURCE_DIR) / "src";
    const std::vector<Include> includes = QuotedIncludes(sources);
    // A walk that found nothing would pass without looking at anything.
    ASSERT_GT(includes.size(), 100u) << "no sources under " << sources;
    std::string faults;
    for (const Include& include : includes) {
        const std::string fault = IncludeFault(include.file, include.header);
        if (!fault.empty())
            faults += include.file + " includes " + include.header + ": " + fault + "\n";
    }
    EXPECT_TRUE(faults.empty()) << faults;
}

// The first word of another system's window, surface or device-context interface in `line`;
// empty when there is none.
std::string ForeignWord(const std::string& line) {
    static const std::regex foreign(
        R"(WM_|MK_|lParam|wParam|LoWord|HiWord|\bDD\w|BltFast|GetDC|DirectDraw)");
    std::smatch match;
    return std::regex_search(line, match, foreign) ? match.str() : std::string();
}

// The backends meet the operating system and may name what it names; the fuzzers' inputs are
// bytes, not sources; this file lists the words it looks for.
bool MayUseForeignWords(const std::string& path) {
    static const char* const exempt[] = {"src/platform/sdl/", "src/platform/headless/",
                                         "fuzz/corpus/", "tests/structure/IncludeLayersTest.cpp"};
    for (const char* prefix : exempt)
        if (path.rfind(prefix, 0) == 0) return true;
    return false;
}

TEST(ForeignWords, TheMatcherFindsEachWordAndNothingElse) {
    const struct {
        const char* line;
        const char* found;
    } cases[] = {
        {"case WM_MOUSEMOVE:", "WM_"},
        {"if (wParam & MK_LBUTTON)", "wParam"},
        {"state |= MK_SHIFT;", "MK_"},
        {"int32_t lParam = 0;", "lParam"},
        {"const int x = LoWord(value);", "LoWord"},
        {"HiWord(value)", "HiWord"},
        {"return DD_OK;", "DD_"},
        {"DDraw->Flip();", "DDr"},
        {"target->BltFast(0, 0, image);", "BltFast"},
        {"surface->GetDC(dc);", "GetDC"},
        {"DirectDrawCreate(nullptr, display);", "DirectDraw"},
        {"MainDisplay->WaitForNextRefresh();", ""},
        {"const uint32_t mask = 0xDD;", ""},
        {"ADDRESS and ODD words", ""},
        {"ShowMessageBox(caption, text);", ""},
        {"surface->Copy(0, 0, image, nullptr, Keying::Keyed);", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ForeignWord(c.line), c.found) << c.line;
    EXPECT_TRUE(MayUseForeignWords("src/platform/sdl/SdlBackend.cpp"));
    EXPECT_FALSE(MayUseForeignWords("src/platform/Surface.cpp"));
    EXPECT_FALSE(MayUseForeignWords("tests/structure/Other.cpp"));
}

TEST(ForeignWords, NoneOutsideTheBackends) {
    const fs::path root = PELLORIN_SOURCE_DIR;
    static const std::vector<std::string> kinds = {".cpp", ".h", ".sh", ".txt", ".cmake", ".py"};
    size_t read = 0;
    std::string faults;
    for (const char* folder : {"src", "tests", "bench", "fuzz"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() ||
                std::find(kinds.begin(), kinds.end(), extension) == kinds.end())
                continue;
            const std::string path = fs::relative(entry.path(), root).generic_string();
            if (MayUseForeignWords(path)) continue;
            ++read;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string word = ForeignWord(line);
                if (!word.empty())
                    faults +=
                        path + ":" + std::to_string(number) + " names " + word + ": " + line + "\n";
            }
        }
    }
    ASSERT_GT(read, 200u) << "no sources under " << root;
    EXPECT_TRUE(faults.empty()) << faults;
}

} // namespace
