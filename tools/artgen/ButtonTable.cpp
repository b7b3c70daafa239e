// Button tables: parsing, "buttons.inf", faces and the lettering scripts.
#include "ButtonTable.h"

#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "Art.h"

namespace artgen {

namespace {

// ParseTable rejects a table with more rows than this; its error text repeats the bound as "1 to
// 32".
constexpr int kMaxButtons = 32;
// Inclusive upper bound on a button's width and height; the lower bound of 4 is checked inline in
// ParseTable.
constexpr int kMaxSide = 800;

// Labels are drawn with the added fonts the init mode registers: -2 is the 15-pixel technical
// face, -1 its 13-pixel sibling for small buttons.
constexpr int kLargeFont = -2, kLargeFontHeight = 15;
constexpr int kSmallFont = -1, kSmallFontHeight = 13;
// Buttons shorter than this many pixels get the small font; a button exactly 22 high still gets
// the large one.
constexpr int kSmallButtonHeight = 22;

// One table row: the fields keep the order of the row's numbers after the button number, and the
// label is whatever text follows them.
struct Button {
    int x = 0, y = 0, width = 0, height = 0, hotKey = 0, transparent = 0;
    std::string label; // "<" and ">" are arrows
};

struct StateLook {
    ButtonState state;
    const char* script; // "but", "defbut", "prbut"
    const char* suffix; // face name letter
    const char* ink;    // label colour, as the scripts write it
    int shift;          // a pressed label sinks by a pixel
};

// This order is the order in which faces and scripts are written and listed in files.txt: hover,
// idle, then pressed for each button.
const StateLook kLooks[] = {
    {ButtonState::Hover, "but", "h", "E8FCFFH", 0},
    {ButtonState::Idle, "defbut", "i", "B4C4DCH", 0},
    {ButtonState::Pressed, "prbut", "p", "90E0FFH", 1},
};
constexpr const char* kLabelShadow = "0A1428H";

bool IsArrow(const std::string& label) {
    return label == "<" || label == ">";
}

// Draws a triangle centred on the face with s = 0.28 of the shorter side; for a 24 by 24 right
// arrow s = 6.72, so the tip is at x 18.72 and the base at x 7.296, spanning y 5.28 to 18.72.
// Pressed moves it one pixel down and right, as the script shift does. The shadow is the same
// triangle grown by 0.6 and filled first, so only its rim shows.
void DrawArrow(Canvas& face, bool right, ButtonState state) {
    const float w = float(face.Width()), h = float(face.Height());
    const float cx = w / 2 + (state == ButtonState::Pressed ? 1 : 0);
    const float cy = h / 2 + (state == ButtonState::Pressed ? 1 : 0);
    const float s = std::min(w, h) * 0.28f;
    const float dir = right ? 1.0f : -1.0f;
    const Shape arrow =
        Polygon({cx + dir * s, cy, cx - dir * s * 0.7f, cy - s, cx - dir * s * 0.7f, cy + s});
    // Idle gets its own ink; hover and pressed share the other one.
    const Colour ink = state == ButtonState::Idle ? Hex(0xB4C4DC) : Hex(0xE8FCFF);
    face.Fill(Offset(arrow, 0.6f), Solid(Hex(0x0A1428)));
    face.Fill(arrow, Solid(ink));
}

// The name depends only on size, state letter and arrow direction, so alike buttons share one
// face; a 40 by 24 "<" button in hover gives f40x24hl.
std::string FaceName(const Button& b, const StateLook& look) {
    std::string name = "f" + std::to_string(b.width) + "x" + std::to_string(b.height) + look.suffix;
    if (b.label == "<") name += "l";
    if (b.label == ">") name += "r";
    return name;
}

// For a 40 by 24 "Start Game" in hover, 24 is not below 22, so font -2, top (24 - 15) / 2 = 4 and
// middle 20; the shadow prints at X=21 Y=5, the label at 20, 4. Pressed adds 1 to both. Arrows and
// empty labels get only the SRC line.
std::string Script(const std::string& folder, const Button& b, int number, const StateLook& look) {
    std::ostringstream s;
    s << "; " << look.script << number << ": " << (b.label.empty() ? "(no label)" : b.label)
      << "\n";
    s << "SRC=" << folder << "\\" << FaceName(b, look) << "\n";
    if (!b.label.empty() && !IsArrow(b.label)) {
        std::string text = b.label;
        // Spaces become underscores in the TEXT value.
        for (char& ch : text)
            if (ch == ' ') ch = '_';
        const bool small = b.height < kSmallButtonHeight;
        const int font = small ? kSmallFont : kLargeFont;
        const int top = (b.height - (small ? kSmallFontHeight : kLargeFontHeight)) / 2 + look.shift;
        const int middle = b.width / 2 + look.shift;
        s << "TEXT=" << text << " FONT=" << font << " ALIGN=CENTER X=" << middle + 1
          << " Y=" << top + 1 << " PRINT FILL=" << kLabelShadow << "\n";
        s << "TEXT=" << text << " FONT=" << font << " ALIGN=CENTER X=" << middle << " Y=" << top
          << " PRINT FILL=" << look.ink << "\n";
    }
    return s.str();
}

// Appends rows to buttons and stops at the first bad one, with error naming the file and line;
// blank lines and lines whose first non-blank character is # are skipped.
bool ParseTable(const std::string& spec, std::vector<Button>& buttons, std::string& error) {
    std::ifstream file(spec);
    if (!file) {
        error = "cannot read " + spec;
        return false;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        // Drops the carriage return left by a CRLF line ending.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::istringstream words(line);
        int number = 0;
        Button b;
        if (!(words >> number >> b.x >> b.y >> b.width >> b.height >> b.hotKey >> b.transparent)) {
            error = spec + ":" + std::to_string(lineNumber) + ": expected seven numbers";
            return false;
        }
        // The rest of the line, with leading blanks trimmed, is the label; trailing blanks stay,
        // and a row with only numbers gets an empty label.
        std::getline(words, b.label);
        const size_t first = b.label.find_first_not_of(" \t");
        b.label = first == std::string::npos ? "" : b.label.substr(first);
        // The number must equal the count read so far plus one, so rows count up from 1 with no
        // gaps or repeats.
        if (number != int(buttons.size()) + 1) {
            error =
                spec + ":" + std::to_string(lineNumber) + ": buttons must be numbered 1, 2, ...";
            return false;
        }
        if (b.width < 4 || b.height < 4 || b.width > kMaxSide || b.height > kMaxSide) {
            error = spec + ":" + std::to_string(lineNumber) + ": button size out of range";
            return false;
        }
        buttons.push_back(b);
    }
    // Checked after the loop, so a table of only comments fails as well.
    if (buttons.empty() || buttons.size() > kMaxButtons) {
        error = spec + ": a screen has 1 to 32 buttons";
        return false;
    }
    return true;
}

} // namespace

bool WriteButtons(const std::string& spec, const std::string& folder, const std::string& dir,
                  std::string& error) {
    std::vector<Button> buttons;
    // Parsing comes first, so nothing is written for a bad table; files written before a later
    // failure remain.
    if (!ParseTable(spec, buttons, error)) return false;

    std::ostringstream layout;
    // Only the part after the last '/' is shown; with no '/' npos + 1 wraps to 0 and the whole
    // path is used.
    layout << buttons.size() << " buttons (made from " << spec.substr(spec.find_last_of('/') + 1)
           << ")\n";
    std::vector<std::string> files;
    // Face names already drawn: a shared face is drawn and listed once, while each button still
    // gets its own three scripts.
    std::set<std::string> faces;
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Button& b = buttons[i];
        const int number = int(i) + 1;
        layout << b.x << " " << b.y << " " << b.width << " " << b.height << " " << b.hotKey << " "
               << b.transparent << "  " << number << ": " << b.label << "\n";
        for (const StateLook& look : kLooks) {
            const std::string face = FaceName(b, look);
            if (faces.insert(face).second) {
                Canvas canvas = ButtonFace(b.width, b.height, look.state);
                if (IsArrow(b.label)) DrawArrow(canvas, b.label == ">", look.state);
                const std::string path = dir + "/" + face + ".bmp";
                if (!WriteBmp(canvas, path, Keying::Cutout)) {
                    error = "cannot write " + path;
                    return false;
                }
                files.push_back(path);
            }
            const std::string path = dir + "/" + look.script + std::to_string(number) + ".lay";
            // Binary mode keeps the '\n' line ends untranslated.
            std::ofstream script(path, std::ios::binary);
            script << Script(folder, b, number, look);
            // Checked after writing, so failing to open and failing to write both end here.
            if (!script) {
                error = "cannot write " + path;
                return false;
            }
            files.push_back(path);
        }
    }
    // buttons.inf and files.txt are written only once every face and script succeeded.
    std::ofstream inf(dir + "/buttons.inf", std::ios::binary);
    inf << layout.str();
    std::ofstream list(dir + "/files.txt");
    for (const std::string& file : files)
        list << file << "\n";
    if (!inf || !list) {
        error = "cannot write into " + dir;
        return false;
    }
    return true;
}

} // namespace artgen
