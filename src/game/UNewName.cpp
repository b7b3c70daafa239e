// The name entry: one field with the last name proposed, confirmed by its button.
#include "game/UNewName.h"

#include <vector>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/UColors.h"
#include "game/GameState.h"
#include "game/UHiscores.h"
#include "platform/kernel.h"
#include "services/Ulog.h"

tnewnamemode* NewNameMode = nullptr;

namespace {
constexpr int kFieldX = 54;
constexpr int kFieldY = 127;
constexpr int kFieldWidth = 190;
constexpr int kFieldHeight = 22;
constexpr int kFieldTextOffset = 2;
constexpr int kMaxNameLength = 20;
// Only the first line, a name of at most 20 characters, is used.
constexpr size_t kMaxNameFileSize = 4 << 10;
constexpr int kTextFont = 4;
constexpr int kTextCentreX = 401;
constexpr int kScoreLineY = 50;
constexpr int kPlaceLineY = 74;
constexpr int kCentred = 2;

// The first line of the name file; the field's own limit applies to what the file proposes.
std::string ReadLastName() {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(kNameFile, bytes, kMaxNameFileSize)) return {};
    std::string line(bytes.begin(), bytes.end());
    line = line.substr(0, line.find_first_of("\r\n"));
    if (line.size() > static_cast<size_t>(kMaxNameLength)) line.resize(kMaxNameLength);
    return line;
}

// "1st", "2nd", "3rd", "4th" ... "11th", "12th", "13th" ... "21st".
std::string Ordinal(int32_t place) {
    constexpr const char* kSuffixes[] = {"th", "st", "nd", "rd"};
    const int32_t last = place % 10;
    const bool teen = place % 100 / 10 == 1;
    return std::to_string(place) + kSuffixes[!teen && last <= 3 ? last : 0];
}
} // namespace

void CreateNewNameMode() {
    static tnewnamemode instance;
    instance.Create();
    NewNameMode = &instance;
}

void tnewnamemode::Load() {
    Name = "NewName";
    tWindowedMode::Load();
    FieldCount = 1;
    FocusedField = kNameField;
    tinputfield& field = Fields[kNameField];
    field.EnterFinishes = true;
    field.X = X + kFieldX;
    field.Y = Y + kFieldY;
    field.Width = kFieldWidth;
    field.Height = kFieldHeight;
    field.TextDX = kFieldTextOffset;
    field.TextDY = kFieldTextOffset;
    // Not a font number: the field falls back to start-up font 1.
    field.FontName = "Arial";
    field.MaxLength = kMaxNameLength;
    field.Framed = false;
}

void tnewnamemode::Enter() {
    if (FileExists(kNameFile)) Fields[kNameField].Text = ReadLastName();
    tWindowedMode::Enter();
}

void tnewnamemode::DrawBackground() {
    tWindowedMode::DrawBackground();
    const uint32_t face = PackRGB(240, 240, 0);
    const uint32_t shadow = PackRGB(32, 32, 32);
    DxDrawShadowText(StaticSurface, kTextCentreX, Y + kScoreLineY, kTextFont, face, shadow,
                     "You scored " + std::to_string(GameState.score) + " points", kCentred);
    DxDrawShadowText(StaticSurface, kTextCentreX, Y + kPlaceLineY, kTextFont, face, shadow,
                     "and took " + Ordinal(NewEntryPlace) + " place!", kCentred);
}

// Enter in the field and Escape (button 0) do nothing: only the button confirms.
void tnewnamemode::ButtonClick(int button) {
    if (button != kConfirmButton) return;
    const std::string line = Fields[kNameField].Text + "\n";
    if (!WriteFileAtomically(kNameFile, line.data(), line.size())) WriteLog("Can't save the name");
    PopMode();
}
