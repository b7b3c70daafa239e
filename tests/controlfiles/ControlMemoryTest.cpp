// The readers' memory: a path shares its section's name instead of repeating it, so a file of
// long section names and many short values fits in a small multiple of its size, and a tree that
// does not fit in memory is refused instead of ending the program.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "ControlFixture.h"

namespace {

constexpr int kSections = 5;
// The longest name the binary form holds.
constexpr size_t kSectionNameLength = kMaxBinaryStringLength;
constexpr int kValuesPerSection = 1800;
// What the child may take beyond what it has at the fork: far below what one copy of each path
// would need (about 600 MB for each form here), far above what holding each name once needs.
constexpr rlim_t kMemoryBudget = 64u << 20;
// Tight enough that a tree of a few million items cannot fit.
constexpr rlim_t kTightBudget = 32u << 20;

// Child exit codes.
constexpr int kOpenedBoth = 0;
constexpr int kTextNotOpened = 10;
constexpr int kBinaryNotOpened = 11;
constexpr int kValueMissing = 12;
constexpr int kRefusedAsExpected = 20;
constexpr int kOpenedAnyway = 21;
constexpr int kWrongError = 22;
constexpr int kSlotKept = 23;
constexpr int kThrew = 30;

std::string SectionName(int s) { return std::string(kSectionNameLength, static_cast<char>('A' + s)); }

// About 408 KB: a few names of 65,535 letters, each with thousands of values of a few bytes.
std::string LongNamesManyValues() {
    std::string text = "; long section names and many short values\r\n";
    for (int s = 0; s < kSections; ++s) {
        text += "$Section " + SectionName(s) + "\r\n";
        for (int v = 0; v < kValuesPerSection; ++v)
            text += "v" + std::to_string(v) + " 1\r\n";
        text += "$EndOfSection\r\n";
    }
    return text;
}

size_t AddressSpaceInUse() {
    unsigned long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm) {
        if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
        std::fclose(statm);
    }
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void LimitAddressSpace(rlim_t budget) {
    const rlim_t limit = AddressSpaceInUse() + budget;
    const rlimit value{limit, limit};
    if (setrlimit(RLIMIT_AS, &value) != 0) _exit(99);
}

// Runs `body` in a child under an address-space limit of what it has now plus `budget`. An
// exception must not carry the child back into the test runner.
ChildRun RunWithMemoryBudget(const std::string& folder, rlim_t budget,
                             const std::function<void()>& body) {
    return RunInChild(folder, {}, nullptr, [&] {
        LimitAddressSpace(budget);
        try {
            body();
        } catch (...) {
            _exit(kThrew);
        }
    });
}

class ControlMemoryTest : public ControlFileTest {
  protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the address sanitizer reserves more address space than any limit here";
#endif
        ControlFileTest::SetUp();
    }
};

TEST_F(ControlMemoryTest, LongSectionNamesAndManyShortValuesFitInASmallMultipleOfTheFile) {
    const std::string text = LongNamesManyValues();
    ASSERT_LT(text.size(), 420u << 10);
    Put("long.cfg", text);
    const int h = OpenControlFile("long.cfg");
    ASSERT_GT(h, 0);
    ASSERT_TRUE(SaveControlFileAs(*ControlFileAt(h), kBinaryForm, "long.bin"));
    CloseControlFile(h);

    const std::string lastPath =
        "\\" + SectionName(kSections - 1) + "\\V" + std::to_string(kValuesPerSection - 1);
    const ChildRun run = RunWithMemoryBudget(Folder(), kMemoryBudget, [&] {
        const int textHandle = OpenControlFile("long.cfg");
        if (textHandle <= 0) _exit(kTextNotOpened);
        const int binaryHandle = OpenControlFile("long.bin");
        if (binaryHandle <= 0) _exit(kBinaryNotOpened);
        auto* text = dynamic_cast<TIntValue*>(
            ControlFileAt(textHandle)->Index.Find("LONG.CFG:" + lastPath));
        auto* binary = dynamic_cast<TIntValue*>(
            ControlFileAt(binaryHandle)->Index.Find("LONG.BIN:" + lastPath));
        if (!text || !binary || text->GetValue() != 1 || binary->GetValue() != 1)
            _exit(kValueMissing);
        _exit(kOpenedBoth);
    });
    EXPECT_EQ(run.exitCode, kOpenedBoth);
}

TEST_F(ControlMemoryTest, ATreeThatDoesNotFitIsRefusedAndLeavesNoSlotTaken) {
    // Six million blank lines: each takes an item, far more than the file's own bytes.
    std::string text = "; a file of blank lines, each one an item of the tree\r\n";
    text.append(6u << 20, '\n');
    Put("blank.cfg", text);
    const ChildRun run = RunWithMemoryBudget(Folder(), kTightBudget, [] {
        ControlFileError = kControlFileOk;
        if (OpenControlFile("blank.cfg") != 0) _exit(kOpenedAnyway);
        if (ControlFileError != kControlFileNoMemory) _exit(kWrongError);
        for (int h = 1; h <= kControlFileSlots; ++h)
            if (ControlFileAt(h)) _exit(kSlotKept);
        _exit(kRefusedAsExpected);
    });
    EXPECT_EQ(run.exitCode, kRefusedAsExpected);
}

} // namespace
