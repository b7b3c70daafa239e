// Checks the nine fonts the build makes for the game: each loads, has the line height its name
// promises, and draws every Latin and Cyrillic letter and digit of code page 866.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FontFixtures.h"
#include "display/DirectText.h"
#include "platform/kernel.h"

namespace {

const std::string kFontFolder = std::string(PELLORIN_RUNTIME_DIR) + "/Fonts/";

// Latin letters and digits, then А–Я, а–п, р–я, Ё and ё in code page 866.
std::vector<uint8_t> LettersAndDigits() {
    std::vector<uint8_t> codes;
    for (int c = 'A'; c <= 'Z'; ++c)
        codes.push_back(static_cast<uint8_t>(c));
    for (int c = 'a'; c <= 'z'; ++c)
        codes.push_back(static_cast<uint8_t>(c));
    for (int c = '0'; c <= '9'; ++c)
        codes.push_back(static_cast<uint8_t>(c));
    for (int c = 128; c <= 175; ++c)
        codes.push_back(static_cast<uint8_t>(c));
    for (int c = 224; c <= 241; ++c)
        codes.push_back(static_cast<uint8_t>(c));
    return codes;
}

// Pixels a character leaves on an empty 1-byte canvas, with whichever drawer fits its kind.
int InkOf(uint8_t code, bool added) {
    Canvas<uint8_t> canvas(64, 64, 0);
    canvas.MakeTarget();
    TextColours[0] = TextColours[1] = TextColours[2] = 1;
    const std::string text(1, static_cast<char>(code));
    if (added) {
        DrawAddedTextMask(8, 8, text);
    } else {
        DrawText(8, 8, text);
    }
    int ink = 0;
    for (uint8_t pixel : canvas.pixels)
        ink += pixel != 0;
    return ink;
}

TEST(BuiltFonts, StartupFontsLoadWithTheirHeightsAndCoverLatinAndCyrillic) {
    InitDirectText();
    const std::pair<const char*, int> fonts[] = {
        {"font16.fnt", 16}, {"font20.fnt", 20}, {"font12.fnt", 12}, {"font14.fnt", 14}};
    for (const auto& [name, height] : fonts) {
        SCOPED_TRACE(name);
        const int before = StartupFontCount();
        LoadFont(kFontFolder + name, 0);
        ASSERT_EQ(StartupFontCount(), before + 1);
        EXPECT_EQ(FontHeight(), height);
        for (uint8_t code : LettersAndDigits())
            EXPECT_GT(InkOf(code, false), 0) << int(code);
        EXPECT_GE(CharAdvance(' ', 'A'), height / 4);
    }
}

TEST(BuiltFonts, AddedFontsRegisterWithTheirHeightsAndCoverLatinAndCyrillic) {
    InitDirectText();
    const std::pair<const char*, int> fonts[] = {{"techno13.fnt", 13},
                                                 {"techno15.fnt", 15},
                                                 {"aksent16.fnt", 16},
                                                 {"eden12b.fnt", 12},
                                                 {"dots13.fnt", 13}};
    int number = 0;
    for (const auto& [name, height] : fonts) {
        SCOPED_TRACE(name);
        std::vector<uint8_t> image;
        ASSERT_TRUE(ReadWholeFile(kFontFolder + name, image));
        EXPECT_EQ(RegisterFont(image), kAddedFontBase + ++number);
        EXPECT_EQ(AddedFontHeight(), height);
        for (uint8_t code : LettersAndDigits())
            EXPECT_GT(InkOf(code, true), 0) << int(code);
        EXPECT_GE(AddedCharAdvance(' ', 'A'), height / 4);
    }
}

} // namespace
