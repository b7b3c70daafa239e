// MsTimer over the whole range of a nanosecond performance counter: months of uptime must not
// make the milliseconds jump.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "display/DxUse.h"
#include "platform/Backend.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

constexpr uint64_t kNanosecondCounter = 1000000000;
constexpr uint64_t kNanosecondsPerMs = 1000000;

// A headless backend whose performance counter reads a set value at nanosecond resolution, as
// the counter SDL gives on Linux does.
class FixedCounterBackend : public HeadlessBackend {
  public:
    uint64_t counter = 0;
    uint64_t PerformanceCounter() override { return counter; }
    uint64_t PerformanceFrequency() const override { return kNanosecondCounter; }
};

TEST(MsTimer, AdvancesOneMillisecondPerMillisecondAcrossTheCountersRange) {
    auto owned = std::make_unique<FixedCounterBackend>();
    FixedCounterBackend& backend = *owned;
    InstallBackend(std::move(owned));
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    // A reading of 0 means the counter is unavailable, so the first one is a millisecond in.
    const uint64_t starts[] = {
        kNanosecondsPerMs,
        kNanosecondCounter * 213 * 24 * 3600,  // about 213 days: counter × 1000 overflows here
        max / 1000 - kNanosecondsPerMs / 2,    // the last reading before that overflow
        max - 10 * kNanosecondsPerMs,          // the counter's own end
    };
    for (const uint64_t start : starts) {
        backend.counter = start;
        const uint32_t before = MsTimer();
        for (int ms = 1; ms <= 5; ++ms) {
            backend.counter = start + ms * kNanosecondsPerMs;
            EXPECT_EQ(static_cast<uint32_t>(MsTimer() - before), static_cast<uint32_t>(ms))
                << "from counter " << start;
        }
    }
    backend.counter = 1234567890123;
    EXPECT_EQ(MsTimer(), 1234567u);
}

} // namespace
