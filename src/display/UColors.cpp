// Colour conversion for 5-6-5 and 5-5-5 displays, and the gamma table built from "inf\gamma.inf".
#include "display/UColors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "display/DxUse.h"
#include "platform/kernel.h"

// Holds the three channel masks and the green level count recorded by SelectColourRoutines.
TPixelFormatRecord PixelFormatRecord;
bool Green5Bits = false;
namespace {
constexpr std::array<uint8_t, 256> IdentityTable() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    return table;
}
} // namespace
// The table starts as the identity, so components converted before GammaInit runs pass through
// unchanged.
std::array<uint8_t, 256> GammaTable = IdentityTable();
int GammaSetting = 0;
// Filled by ColourRamp16 and indexed by coverage in DxDrawRampText.
uint16_t ColourRamp[kColourRampSteps];

namespace {

constexpr char kGammaFile[] = "inf\\gamma.inf";
// Only its first line, one number, is read.
constexpr size_t kMaxGammaFileSize = 4 << 10;
constexpr int kMaxComponent = 255;
constexpr int kFiveBitMax = 31;
constexpr int kSixBitMax = 63;
constexpr int kGreenLevels565 = 64;
constexpr int kGreenLevels555 = 32;
constexpr int kPercent = 100;
// Keeps a component just above zero so that the power of a dark value stays defined.
constexpr long double kGammaBias = 0.0001L;
// The gamma exponent is 1 + setting / 20, so a setting of 20 squares each normalised component.
constexpr long double kGammaScale = 20.0L;

int Clamp(int value, int high) {
    return std::clamp(value, 0, high);
}
// The component is clamped to 0..255 first, so out-of-range arithmetic can never index past the
// table.
uint8_t Gamma(int component) {
    return GammaTable[Clamp(component, kMaxComponent)];
}

// One routine set per layout. The channel widths differ only in green, so each set is the same
// template with the green width and the red position filled in.
template <int GreenBits> struct Layout {
    // For 5-6-5 the red shift is 11 and the green divisor is 4; for 5-5-5 they are 10 and 8.
    static constexpr int kGreenMax = (1 << GreenBits) - 1;
    static constexpr int kRedShift = 5 + GreenBits;
    static constexpr int kGreenDivisor = 1 << (8 - GreenBits); // 8-bit step per green level

    static int Red(uint16_t p) { return (p >> kRedShift) & kFiveBitMax; }
    static int Green(uint16_t p) { return (p >> 5) & kGreenMax; }
    static int Blue(uint16_t p) { return p & kFiveBitMax; }
    // Each channel is clamped before shifting, so overflow saturates instead of spilling into the
    // next channel.
    static uint16_t Pack(int r, int g, int b) {
        return static_cast<uint16_t>((Clamp(r, kFiveBitMax) << kRedShift) |
                                     (Clamp(g, kGreenMax) << 5) | Clamp(b, kFiveBitMax));
    }

    static uint16_t RGBToPixel(int red, int green, int blue) {
        // With the identity table, (255, 255, 255) on 5-6-5 becomes red 31, green 63 and blue 31:
        // white.
        return Pack(Gamma(red) / 8, Gamma(green) / kGreenDivisor, Gamma(blue) / 8);
    }
    // `amount` is in 8-bit steps, so on 5-6-5 an amount of 16 lowers red and blue by 2 and green
    // by 4.
    static uint16_t DarkenPixel(uint16_t p, int amount) {
        return Pack(Red(p) - amount / 8, Green(p) - amount / kGreenDivisor, Blue(p) - amount / 8);
    }
    // `percent` is the share removed: 0 leaves the pixel as it is, and 100 makes it black.
    static uint16_t ScalePixel(uint16_t p, int percent) {
        const int keep = kPercent - percent;
        return Pack(Red(p) * keep / kPercent, Green(p) * keep / kPercent,
                    Blue(p) * keep / kPercent);
    }
    static uint16_t AddRGBToPixel(uint16_t p, int dr, int dg, int db) {
        return Pack(Red(p) + dr / 8, Green(p) + dg / kGreenDivisor, Blue(p) + db / 8);
    }
};
using Layout565 = Layout<6>;
using Layout555 = Layout<5>;
static_assert(Layout565::kGreenMax == kSixBitMax && Layout555::kGreenMax == kFiveBitMax);

// Swaps all four global conversion pointers together, so callers never mix the two layouts.
template <typename L> void SelectLayout() {
    RGBToPixel = &L::RGBToPixel;
    DarkenPixel = &L::DarkenPixel;
    ScalePixel = &L::ScalePixel;
    AddRGBToPixel = &L::AddRGBToPixel;
}

// The first line's leading integer; 0 when there is none.
int ParseGammaLine(const std::vector<uint8_t>& bytes) {
    // Only the text up to the first CR or LF counts; leading blanks and one '+' are skipped, since
    // from_chars rejects a '+'.
    std::string line(bytes.begin(), bytes.end());
    line = line.substr(0, line.find_first_of("\r\n"));
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return 0;
    const char* first = line.data() + start;
    if (*first == '+') ++first;
    long long value = 0;
    const auto [end, error] = std::from_chars(first, line.data() + line.size(), value);
    // A number too large to read saturates to kGammaLowest or 1000000 by its sign; a line without
    // digits yields 0.
    if (error == std::errc::result_out_of_range) return *first == '-' ? kGammaLowest : 1000000;
    if (error != std::errc()) return 0;
    (void)end;
    return static_cast<int>(std::clamp<long long>(value, kGammaLowest, 1000000));
}

} // namespace

// The 5-6-5 routines serve until SelectColourRoutines chooses by the real masks.
uint16_t (*RGBToPixel)(int, int, int) = &Layout565::RGBToPixel;
uint16_t (*DarkenPixel)(uint16_t, int) = &Layout565::DarkenPixel;
uint16_t (*ScalePixel)(uint16_t, int) = &Layout565::ScalePixel;
uint16_t (*AddRGBToPixel)(uint16_t, int, int, int) = &Layout565::AddRGBToPixel;

void BuildGammaTable(int gamma) {
    // Below -20 the exponent turns negative and every component would leave the 0..255 range.
    GammaSetting = std::max(gamma, kGammaLowest);
    // With a setting of 0 the exponent is 1 and the bias rounds away, so the table is the
    // identity. With 10, component 128 maps to 91.
    const long double exponent = 1.0L + GammaSetting / kGammaScale;
    for (int i = 0; i < kGammaUntouched; ++i)
        GammaTable[i] = static_cast<uint8_t>(i);
    for (int i = kGammaUntouched; i <= kMaxComponent; ++i) {
        const long double base = static_cast<long double>(i) / kMaxComponent + kGammaBias;
        long double value = std::nearbyint(kMaxComponent * std::pow(base, exponent));
        // Comparisons with NaN are false, so NaN lands here as 0.
        if (!(value >= 0)) value = 0; // also catches a NaN
        // The bias lifts the base just above 1 at 255, so large exponents overshoot; the min caps
        // them.
        GammaTable[i] = static_cast<uint8_t>(std::min<long double>(value, kMaxComponent));
    }
}

void GammaInit() {
    int gamma = 0;
    std::vector<uint8_t> bytes;
    // A missing or unreadable file leaves the setting at 0, the identity table.
    if (FileExists(kGammaFile) && ReadWholeFile(kGammaFile, bytes, kMaxGammaFileSize))
        gamma = ParseGammaLine(bytes);
    BuildGammaTable(gamma);
}

void SelectColourRoutines(uint16_t redMask, uint16_t greenMask, uint16_t blueMask) {
    PixelFormatRecord.RedMask = redMask;
    PixelFormatRecord.GreenMask = greenMask;
    PixelFormatRecord.BlueMask = blueMask;
    // For 5-6-5 the masks 0x07E0 and 0x001F give 2048 / 32 = 64 levels; for 5-5-5, 0x03E0 gives
    // 1024 / 32 = 32.
    PixelFormatRecord.GreenLevels = (greenMask + blueMask + 1) / (blueMask + 1);
    Green5Bits = PixelFormatRecord.GreenLevels == kGreenLevels555;
    // Any count other than 64 gets the 5-5-5 routines.
    if (PixelFormatRecord.GreenLevels == kGreenLevels565)
        SelectLayout<Layout565>();
    else
        SelectLayout<Layout555>();
}

void PixelFormatInit() {
    // Without a primary surface, the previously selected routines stay in force.
    if (!PrimarySurface) return;
    const PixelFormat format = PrimarySurface->Format();
    SelectColourRoutines(static_cast<uint16_t>(format.redMask),
                         static_cast<uint16_t>(format.greenMask),
                         static_cast<uint16_t>(format.blueMask));
}

void ColourRamp16(uint32_t a, uint32_t b) {
    constexpr int last = kColourRampSteps - 1;
    for (int i = 0; i < kColourRampSteps; ++i) {
        // Entry 0 is colour b and the last entry is colour a, each channel blended linearly
        // between them. The result goes through RGBToPixel, so gamma applies.
        auto step = [&](int bc, int ac) { return ((last - i) * bc + i * ac) / last; };
        ColourRamp[i] =
            RGBToPixel(step(PackedRed(b), PackedRed(a)), step(PackedGreen(b), PackedGreen(a)),
                       step(PackedBlue(b), PackedBlue(a)));
    }
}
