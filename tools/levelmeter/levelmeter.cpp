// levelmeter: how hard each level of a mission is. The demonstration player plays every level
// from its start with a new game's bats, once per seed, on a virtual clock, and a table tells
// per level how long it took to clear and how many bats it cost.
//
//   levelmeter [--seeds N] [--limit SECONDS] MAPFILE...
//
//   --seeds N          plays each level with the seeds 1 to N (5 by default)
//   --limit SECONDS    game time a run may take before it counts as not cleared (1200 by default)
//   --help             prints the usage
//
// A cell of the table reads "time/bats": the game seconds to the fall of the last cannon and
// the bats lost. A run that lost its last bat ends in "X" and gives the time of the game over;
// one that ran out of time ends in "+". The summary counts the cleared runs, gives the median
// time of those and the mean of the bats lost over all runs.
//
// The numbers measure the computer's play: it dodges shots well but does not aim the ball, so it
// loses few bats and takes longer than a person to clear a level. Read them as an order of
// difficulty, not as a person's times. It can also go on meeting a ball that flies straight up
// with the middle of the bat, and the ball then never leaves its column: most runs that end in
// "+" end so, and the median is taken over the cleared runs only.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "LevelMeter.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitError = 1;
constexpr int kExitUsage = 2;

constexpr int kDefaultSeeds = 5;
constexpr int kMaxSeeds = 1000;
constexpr int kDefaultLimitSeconds = 1200;
// The game clock holds 24 days; a run of a day is far beyond any level.
constexpr int kMaxLimitSeconds = 24 * 60 * 60;

constexpr const char* kUsage = "usage: levelmeter [--seeds N] [--limit SECONDS] MAPFILE...\n";

int Usage() {
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

bool ParseCount(const std::string& text, int low, int high, int& value) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && value >= low && value <= high;
}

// The mission a file holds, named as the mission list would name it.
bool ReadMissionFile(const std::string& path, std::string& name, tMissionLevels& store) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        std::fprintf(stderr, "%s: error: cannot read the file\n", path.c_str());
        return false;
    }
    if (bytes.size() < kMissionStoreOffset + sizeof(int32_t)) {
        std::fprintf(stderr, "%s: error: too short for a mission file\n", path.c_str());
        return false;
    }
    tMissionFile file{};
    std::memcpy(&file, bytes.data(), std::min(bytes.size(), sizeof file));
    ClampLevelCount(file.store);
    store = file.store;

    const size_t slash = path.find_last_of("/\\");
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string extension = kMissionExtension;
    if (name.size() > extension.size() &&
        UpperCaseName(name.substr(name.size() - extension.size())) == UpperCaseName(extension))
        name.resize(name.size() - extension.size());
    name = UpperCaseName(name);
    return true;
}

std::string Cell(const tLevelOutcome& run) {
    char text[32];
    const char* mark = run.end == LevelEnd::GameOver ? "X" : run.end == LevelEnd::TimeUp ? "+" : "";
    std::snprintf(text, sizeof text, "%.1f/%d%s", run.ms / 1000.0, run.batsLost, mark);
    return text;
}

void MeasureMission(const std::string& name, const tMissionLevels& store, int seeds,
                    int limitSeconds) {
    std::printf("%s: %d level%s, seeds 1 to %d, limit %d s\n", name.c_str(), store.count,
                store.count == 1 ? "" : "s", seeds, limitSeconds);
    std::printf("level");
    for (int seed = 1; seed <= seeds; ++seed)
        std::printf(" %11s", ("seed " + std::to_string(seed)).c_str());
    std::printf("  cleared   median  bats lost\n");

    for (int level = 1; level <= store.count; ++level) {
        std::printf("%5d", level);
        std::vector<int32_t> clearTimes;
        int batsLost = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            const tLevelOutcome run = MeasureLevel(store, level, seed, limitSeconds * 1000);
            std::printf(" %11s", Cell(run).c_str());
            if (run.end == LevelEnd::Cleared) clearTimes.push_back(run.ms);
            batsLost += run.batsLost;
        }
        char median[16] = "-";
        if (!clearTimes.empty()) {
            std::sort(clearTimes.begin(), clearTimes.end());
            const size_t n = clearTimes.size();
            const double ms = n % 2 ? clearTimes[n / 2]
                                    : (clearTimes[n / 2 - 1] + clearTimes[n / 2]) / 2.0;
            std::snprintf(median, sizeof median, "%.1f s", ms / 1000.0);
        }
        std::printf("  %3zu/%-3d %8s  %9.1f\n", clearTimes.size(), seeds, median,
                    static_cast<double>(batsLost) / seeds);
        std::fflush(stdout);
    }
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    int seeds = kDefaultSeeds;
    int limitSeconds = kDefaultLimitSeconds;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        }
        if (args[i] == "--seeds" || args[i] == "--limit") {
            const bool isSeeds = args[i] == "--seeds";
            if (i + 1 >= args.size() ||
                !ParseCount(args[i + 1], 1, isSeeds ? kMaxSeeds : kMaxLimitSeconds,
                            isSeeds ? seeds : limitSeconds))
                return Usage();
            ++i;
        } else if (args[i].rfind("-", 0) == 0) {
            return Usage();
        } else {
            files.push_back(args[i]);
        }
    }
    if (files.empty()) return Usage();

    bool ok = true;
    for (const std::string& path : files) {
        std::string name;
        tMissionLevels store{};
        if (ReadMissionFile(path, name, store))
            MeasureMission(name, store, seeds, limitSeconds);
        else
            ok = false;
    }
    return ok ? kExitOk : kExitError;
}
