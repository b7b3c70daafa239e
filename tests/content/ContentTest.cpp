// The shipped screens and pictures: every image the game asks for loads from the built runtime
// folder through the real loader, every archive gives back what was packed, and pictures of the
// screens and a contact sheet of the game's images land in the build folder to be looked at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <sstream>

#include "Pictures.h"
#include "support/DisplayFixture.h"
#include "resources/Files.h"
#include "resources/ImageScript.h"

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
// What the window code does with a window: 30 pixels above the middle, plus an offset.
constexpr int kWindowLift = 30;
constexpr int kShadowSteps = 7;
constexpr int kButtonKeyHigh = 16;
const char* const kAddedFonts[] = {"techno13.fnt", "techno15.fnt", "aksent16.fnt", "eden12b.fnt",
                                   "dots13.fnt"};

struct ScreenInfo {
    std::string name;
    bool windowed;
    int offsetY; // the window's extra vertical offset on its first load
};
const ScreenInfo kScreens[] = {
    {"Init", false, 0},   {"StartMenu", true, 50}, {"MissionChoose", true, 40},
    {"Main", false, 0},   {"Hiscores", true, 0},   {"NewName", true, 0},
    {"Message", true, 0}, {"Options", true, 0},    {"Attention", true, 0},
    // The editor's screens.
    {"EditInit", false, 0}, {"EditMain", false, 0}, {"SaveLoad", true, 0},
    {"MissionEdit", true, 40}, {"NewMission", true, 0},
};

std::string PicturesDir() {
    return RuntimeDir() + "/../content-pictures";
}

std::string BuildDir() {
    return RuntimeDir() + "/..";
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<int> Numbers(const std::string& text) {
    std::vector<int> out;
    std::istringstream in(text);
    int v;
    while (in >> v)
        out.push_back(v);
    return out;
}

struct ButtonLayout {
    int x, y, w, h, hotKey, transparent;
};

std::vector<ButtonLayout> ReadButtons(const std::string& path) {
    std::vector<ButtonLayout> out;
    const std::vector<std::string> lines = ReadLines(path);
    if (lines.empty()) return out;
    const int count = Numbers(lines[0]).at(0);
    // Reads at most the count given on the first line and stops early at the end of the file, so a
    // short file gives fewer layouts rather than an error.
    for (int i = 1; i <= count && i < int(lines.size()); ++i) {
        // Only the text before the first ':' is parsed (the whole line when there is none); at()
        // throws when that part holds fewer than six numbers.
        const std::vector<int> n = Numbers(lines[size_t(i)].substr(0, lines[size_t(i)].find(':')));
        out.push_back({n.at(0), n.at(1), n.at(2), n.at(3), n.at(4), n.at(5)});
    }
    return out;
}

// A fresh copy of what the game reads, so the loader runs exactly as in the program's folder.
void CopyRuntime(const TempFolder& folder) {
    // Copies the Modes, Mouse and Fonts trees and game.dat into the temporary folder. A failed
    // ASSERT here only returns from this function, and the suite setup goes on to run the child.
    for (const char* sub : {"Modes", "Mouse", "Fonts"})
        CopyTree(RuntimeDir() + "/" + sub, folder / sub);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(RuntimeDir() + "/game.dat", bytes));
    ASSERT_TRUE(WriteFileAtomically(folder / "game.dat", bytes.data(), bytes.size()));
}

// ---- In the child: load everything, record the sizes, compose the pictures ----------------

class Loader {
  public:
    // Appends one "name WxH" line to the report, with 0x0 when the load gives no surface. The name
    // is written exactly as spelled by the caller, so every later lookup of the report has to use
    // the same spelling and case.
    Surface Load(const std::string& name) {
        Surface s;
        loadsurface(name, s);
        report_ << name << " " << (s ? s->Width() : 0) << "x" << (s ? s->Height() : 0) << "\n";
        return s;
    }
    const std::string Report() const { return report_.str(); }

  private:
    std::ostringstream report_;
};

struct LoadedButton {
    ButtonLayout layout;
    Surface hover, idle, pressed;
};

// Button n (counted from 1 in buttons.inf order) always loads its "butN" face as the hover face.
// "defbutN" and "prbutN" load only when they exist, so a missing one leaves its surface empty and
// is absent from the report.
std::vector<LoadedButton> LoadButtons(Loader& loader, const std::string& screen) {
    std::vector<LoadedButton> out;
    const std::string folder = "Modes\\" + screen + "\\";
    int n = 0;
    for (const ButtonLayout& layout : ReadButtons("Modes/" + screen + "/buttons.inf")) {
        const std::string number = std::to_string(++n);
        LoadedButton b{layout, loader.Load(folder + "but" + number), {}, {}};
        if (ResourceExists(folder + "defbut" + number))
            b.idle = loader.Load(folder + "defbut" + number);
        if (ResourceExists(folder + "prbut" + number))
            b.pressed = loader.Load(folder + "prbut" + number);
        out.push_back(b);
    }
    return out;
}

void SaveScreen(const Surface& screen, const std::string& name) {
    WritePng(FromSurface(screen), PicturesDir() + "/" + name + ".png");
}

// A system surface of the same size with the image copied in untransparent, so composing a picture
// never draws into the loaded screen image.
Surface CopyOf(const Surface& s) {
    Surface copy = DxCreateSystemSurface(s->Width(), s->Height());
    Put(copy, s, 0, 0, false);
    return copy;
}

// The window over `below` as the windowed mode composes it: shadow strips, the window image
// with black transparent, then its buttons (idle faces, one pointed at, one held down).
Surface Window(const Surface& below, const Surface& image, int offsetY,
               const std::vector<LoadedButton>& buttons, const std::vector<int>& hidden = {},
               const std::map<int, int>& moved = {}, int hover = 0, int pressed = 0) {
    // The window is centred, lifted by kWindowLift, then moved by offsetY, and clamped at 0. For
    // example, a 400x300 image with offset 50 lands at x = 200, y = 150 - 30 + 50 = 170.
    Surface screen = CopyOf(below);
    const int w = image->Width(), h = image->Height();
    const int x = std::max(0, (kScreenW - w) / 2),
              y = std::max(0, (kScreenH - h) / 2 - kWindowLift + offsetY);
    // The right shadow is 8 pixels wide, starting 5 below the top and reaching one past the
    // bottom. The bottom shadow starts 7 in from the left and is 6 high.
    Darken(screen, x + w, y + 5, 8, h + 1, kShadowSteps);
    Darken(screen, x + 7, y + h, w - 7, 6, kShadowSteps);
    Put(screen, image, x, y, true, 0);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const int number = int(i) + 1;
        // Hidden buttons are matched by their number from 1, not by their index.
        if (std::find(hidden.begin(), hidden.end(), number) != hidden.end()) continue;
        const LoadedButton& b = buttons[i];
        // A moved button keeps its x from the layout and takes only the new y.
        const int by = moved.count(number) ? moved.at(number) : b.layout.y;
        // A held button shows its pressed face only when it has one; otherwise it falls through to
        // the hover check. A button without an idle face is then simply not drawn.
        const Surface& face = number == pressed && b.pressed ? b.pressed
                              : number == hover              ? b.hover
                                                             : b.idle;
        if (face)
            Put(screen, face, x + b.layout.x, y + by, b.layout.transparent != 0, kButtonKeyHigh);
    }
    return screen;
}

void Text(const Surface& s, int x, int y, int font, uint32_t face, uint32_t shadow,
          const std::string& text, int mode = 1) {
    DxDrawShadowText(s, x, y, font, face, shadow, text, mode);
}

// Alignment modes of the shadowed-text routine.
constexpr int kCentred = 2, kRight = 3;

// Runs in the display child. It writes "loaded.txt" by a relative path, and the suite reads that
// file from the temporary folder, so the child has to run with that folder current.
void LoadEverything() {
    DxInit(MakeTestWindow());
    for (const char* font : kAddedFonts) {
        std::vector<uint8_t> bytes;
        ReadWholeFile(std::string("Fonts\\") + font, bytes);
        RegisterFont(bytes);
    }
    Loader loader;
    std::map<std::string, Surface> images;
    std::map<std::string, std::vector<LoadedButton>> buttons;
    for (const ScreenInfo& screen : kScreens) {
        // Screen images are asked for as "modes\..." and buttons as "Modes\...". The tests look
        // both up with the same spellings.
        images[screen.name] = loader.Load("modes\\" + screen.name + "\\Image");
        buttons[screen.name] = LoadButtons(loader, screen.name);
    }
    const Surface slider = loader.Load("Modes\\Options\\slider");
    const Surface thumb = loader.Load("modes\\MissionEdit\\scroll");
    const Surface track = loader.Load("modes\\MissionEdit\\Extscroll");
    // The cursors are loaded only so that their sizes land in the report.
    for (const char* cursor : {"mouse1", "mouse2", "mouse3", "hand"})
        loader.Load(std::string("Mouse\\") + cursor + ".bmp");

    // The game's own images, by the names the main mode asks for.
    const std::string main = "Modes\\Main\\";
    std::map<std::string, Surface> game;
    // Stores the surface under its short name for the pictures, while the report keeps the full
    // "Modes\Main\" name.
    auto load = [&](const std::string& name) { return game[name] = loader.Load(main + name); };
    for (int n = 1; n <= 8; ++n)
        load("bita0" + std::to_string(n));
    for (const char* ball : {"ballgray", "ballnormal", "ballnuclear"})
        load(ball);
    for (int k = 1; k <= 27; ++k)
        load("Block" + std::to_string(k));
    for (int t = 1; t <= 10; ++t)
        load("Effect" + std::to_string(t));
    for (int k = 1; k <= 4; ++k)
        load("Weapon" + std::to_string(k));
    for (int n = 1; n <= 8; ++n)
        load("Money" + std::to_string(n));
    load("BitaSmall");
    for (int k = 1; k <= 8; ++k)
        if (ResourceExists(main + "aBonus" + std::to_string(k))) load("aBonus" + std::to_string(k));
    for (int k = 1; k <= 4; ++k)
        load("BonusEffect" + std::to_string(k));
    // Indexed from 1 on both axes; row 0 and column 0 stay empty. "Cannon" is loaded 21 times
    // under different values of script variables 1 and 2, and the first test counts exactly those
    // 21 report lines.
    Surface cannons[4][8];
    for (int s = 1; s <= 3; ++s)
        for (int d = 1; d <= 7; ++d) {
            SetScriptVariable(1, std::to_string(s));
            SetScriptVariable(2, std::to_string(d));
            cannons[s][d] = loader.Load(main + "Cannon");
        }
    // The report lines are only written after every load above has run, so a load that aborts the
    // child leaves no file.
    WriteFileAtomically("loaded.txt", loader.Report().data(), loader.Report().size());

    // ---- Pictures of the screens ----
    const Surface& init = images["Init"];
    SaveScreen(init, "screen-init");
    const auto& menu = buttons["StartMenu"];
    // With buttons 2 and 6 hidden, buttons 1, 3, 4 and 5 move to midpoints between neighbouring
    // rows, closing the gaps. Button 1 sits halfway between the rows of buttons 6 and 1. The menu
    // must have at least six buttons, since the indexes are unchecked.
    std::map<int, int> closeUp = {{1, (menu[5].layout.y + menu[0].layout.y) / 2},
                                  {3, (menu[0].layout.y + menu[2].layout.y) / 2},
                                  {4, (menu[2].layout.y + menu[3].layout.y) / 2},
                                  {5, (menu[3].layout.y + menu[4].layout.y) / 2}};
    const Surface startMenu = Window(init, images["StartMenu"], 50, menu, {2, 6}, closeUp, 1);
    SaveScreen(startMenu, "screen-startmenu");
    // The same moves, with buttons 6 and 7 hidden and button 3 both pointed at and held down.
    SaveScreen(Window(init, images["StartMenu"], 50, menu, {6, 7}, closeUp, 3, 3),
               "screen-startmenu-continue");

    Surface choose =
        Window(init, images["MissionChoose"], 40, buttons["MissionChoose"], {1}, {}, 2);
    {
        // This repeats Window's placement for offset 40, without its clamp at 0.
        const int x = (kScreenW - images["MissionChoose"]->Width()) / 2;
        const int y = (kScreenH - images["MissionChoose"]->Height()) / 2 - kWindowLift + 40;
        const char* names[] = {"TUTORIAL", "STAR RAID",      "INVASION",  "NEMESIS",  "GOLD RUSH",
                               "FORTRESS", "CHAIN REACTION", "OUTER RIM", "DEEP CORE"};
        // Nine names, 22 pixels apart, starting 104 below the window top. The second name is drawn
        // brighter, as the highlighted one.
        for (int i = 1; i <= 9; ++i)
            Text(choose, x + 9 + 25, y + 82 + 22 * i, 4, i == 2 ? 0x3CFF3C : 0x28C828, 0x287828,
                 names[i - 1]);
        // With 12 as the count, the thumb is stretched to 1800 / 12 = 150 rows.
        const int count = 12, thumbSize = 1800 / count;
        Put(choose, track, 502, 200);
        const int t = 106;
        // Each of the 150 rows copies one row of the thumb. The top rows 1 to 7 use source rows 0
        // to 6, the bottom rows 143 to 150 use source rows 9 to 16, and every row in between
        // repeats source row 8.
        for (int i = 1; i <= thumbSize; ++i) {
            const int row = i <= thumbSize / 2 ? (i < 8 ? i - 1 : 8)
                                               : (i > thumbSize - 8 ? i - thumbSize + 16 : 8);
            Put(choose, thumb, 503, t + 93 + i, true, 0, 0, row, thumb->Width(), 1);
        }
    }
    SaveScreen(choose, "screen-missionchoose");

    Surface scores = Window(init, images["Hiscores"], 0, buttons["Hiscores"], {}, {}, 1);
    {
        const int x = (kScreenW - images["Hiscores"]->Width()) / 2;
        const int y = (kScreenH - images["Hiscores"]->Height()) / 2 - kWindowLift;
        // Place 3 stands for the new entry and is drawn in its own colour with the name "NEW
        // PILOT".
        const int table[] = {30000, 20000, 10000, 5000, 3000, 2500, 2000, 1500, 1000, 500};
        for (int p = 1; p <= 10; ++p) {
            const uint32_t colour = p == 3 ? 0x00C0FF : 0xFFD080;
            const int row = y + 80 + 20 * p;
            Text(scores, x + 50, row, 4, colour, 0x202020, std::to_string(p), kRight);
            Text(scores, x + 85, row, 4, colour, 0x202020,
                 p == 3 ? "NEW PILOT" : "Commander " + std::to_string(p));
            const std::string digits = std::to_string(table[p - 1]);
            // Digits are drawn one at a time, right-aligned at x + 375 in 9-pixel steps. For 30000
            // the first digit lands at x + 330 and the last at x + 366.
            for (size_t i = 0; i < digits.size(); ++i)
                Text(scores, x + 375 - 9 * int(digits.size() - i), row, 4, colour, 0x202020,
                     digits.substr(i, 1));
        }
        Text(scores, x + 265, y + 315, 4, 0xDCDC78, 0x323200, "STAR RAID", kCentred);
    }
    SaveScreen(scores, "screen-hiscores");

    // The name entry is composed over the playfield image, not the title screen.
    Surface name = Window(images["Main"], images["NewName"], 0, buttons["NewName"], {}, {}, 1);
    {
        const int y = (kScreenH - images["NewName"]->Height()) / 2 - kWindowLift;
        Text(name, 401, y + 50, 4, 0xF0F000, 0x202020, "You scored 12340 points", kCentred);
        Text(name, 401, y + 74, 4, 0xF0F000, 0x202020, "and took 3rd place!", kCentred);
        DxDrawText(name, 250 + 54 + 2, y + 127 + 2, 1, "PILOT", false);
    }
    SaveScreen(name, "screen-newname");

    // Composed over the finished start menu picture, so the menu shows under the message.
    Surface message = Window(startMenu, images["Message"], 0, buttons["Message"], {1}, {}, 2);
    {
        const int y = (kScreenH - images["Message"]->Height()) / 2 - kWindowLift;
        // The spacing is set to 2 only for the title and put back to 1 before the body text.
        // Leaving it at 2 would widen every later text drawn.
        SetSpacing(2);
        Text(message, 400, y + 10, 2, 0xF0E000, 0x000000, "CONFIRM EXIT", kCentred);
        SetSpacing(1);
        Text(message, 400, y + 50, 4, 0x600000, 0xD0D0D0, "Do you really want to quit?", kCentred);
    }
    SaveScreen(message, "screen-message");

    Surface options = Window(init, images["Options"], 0, buttons["Options"], {}, {}, 3);
    {
        const int x = (kScreenW - images["Options"]->Width()) / 2;
        const int y = (kScreenH - images["Options"]->Height()) / 2 - kWindowLift;
        // A slider's x is x + 199 + 16 per step; step 9 puts it at x + 343. The first row gets an
        // empty label.
        const int steps[] = {7, 4, 9};
        const char* const volumes[] = {"", "38%", "100%"};
        for (int i = 0; i < 3; ++i) {
            Put(options, slider, x + 199 + 16 * steps[i], y + 60 + 44 * i, false);
            Text(options, x + 292, y + 47 + 44 * i, 1, 0xC8D8F0, 0x080C14, volumes[i], kCentred);
        }
    }
    SaveScreen(options, "screen-options");
    // Composed with no buttons, so only the shadows and the window image are drawn.
    SaveScreen(Window(images["Main"], images["Attention"], 0, {}), "screen-attention");
    // The editor's title screen shows only while it loads; the others are photographed by the
    // editor's own tests.
    SaveScreen(images["EditInit"], "screen-editinit");

    // The playfield with every kind of block, turning cannons, the bat with its shield, balls,
    // falling money and bonuses, shots, particles and the floor.
    Surface field = CopyOf(images["Main"]);
    // Columns and rows count from 1 on a 48x24 grid starting at (17, 40). Column 1, row 1 lands at
    // (17, 40); column 4, row 2 at (161, 64).
    auto cell = [&](int kind, int c, int r) {
        Put(field, game["Block" + std::to_string(kind)], (c - 1) * 48 + 17, (r - 1) * 24 + 40);
    };
    // Kinds 1 to 9 fill row 2 in columns 4 to 12, under a full row 1 of kind 9.
    for (int k = 1; k <= 9; ++k)
        cell(k, k + 3, 2);
    for (int c = 1; c <= 16; ++c)
        cell(9, c, 1);
    for (int k = 10; k <= 18; ++k)
        cell(k, k - 6, 4);
    // Kinds 19 to 27 go in row 7 from column 4, except kinds 22 to 24, leaving three columns
    // empty.
    for (int k = 19; k <= 27; ++k)
        if (k < 22 || k > 24) cell(k, k - 15, 7);
    for (int c = 2; c <= 15; ++c)
        cell(c % 3 + 1, c, 10);
    // Cannon d uses set 1, 2, 3, 1, 2, 3, 1 in columns 5 to 11, with its top at y = 328.
    for (int d = 1; d <= 7; ++d)
        Put(field, cannons[(d - 1) % 3 + 1][d], (d + 4) * 48 + 17, 11 * 24 + 40 + 24);
    Put(field, game["Effect1"], 4 * 48 + 17, 9 * 24 + 40);
    const int batX = 334;
    Put(field, game["bita03"], batX + 17, 530);
    Put(field, game["BonusEffect2"], batX + 16, 524);
    Put(field, game["BonusEffect4"], 12, 578);
    // Each ball shows one 20x20 frame of its 160x20 strip, chosen by the source x: 40, 60 or 0.
    Put(field, game["ballnormal"], 420, 470, true, 0, 40, 0, 20, 20);
    Put(field, game["ballnuclear"], 250, 420, true, 0, 60, 0, 20, 20);
    Put(field, game["ballgray"], 600, 500, true, 0, 0, 0, 20, 20);
    // Bonus k shows the 48x20 frame starting 20 x (k mod 12) rows down its 48x240 strip of twelve
    // frames.
    for (int k = 1; k <= 8; ++k)
        Put(field, game["aBonus" + std::to_string(k)], 40 + k * 80, 380 + (k % 3) * 30, true, 0, 0,
            20 * (k % 12), 48, 20);
    Put(field, game["Money3"], 700, 440);
    for (int k = 1; k <= 4; ++k)
        Put(field, game["Weapon" + std::to_string(k)], 100 + 40 * k, 500);
    Put(field, game["Effect7"], 380, 500);
    for (int i = 0; i < 12; ++i)
        Put(field, game["Effect" + std::to_string(2 + i % 3)], 230 + i * 7, 300 + (i * 13) % 30);
    for (int i = 0; i < 3; ++i)
        Put(field, game["BitaSmall"], 467 + i * 32, 10);
    Text(field, 105, 9, 4, 0x64C8FF, 0x202020, "STAR RAID");
    SaveScreen(field, "screen-main");

    // ---- The contact sheet: blocks, cannons, bonuses and effects, enlarged three times ----
    constexpr int kCell = 56, kScale = 3;
    // Twelve columns and ten rows of 56-pixel cells, 672x560 before the threefold enlargement.
    Picture sheet(kCell * 12, kCell * 10, 0x283040);
    // Each image is drawn over a backing of alternating 4x4 squares in two values, so its
    // transparent parts stay visible. It is then placed 4 pixels inside its cell.
    auto place = [&](const Surface& s, int col, int row) {
        Surface backing = DxCreateSystemSurface(s->Width(), s->Height());
        for (int y = 0; y < s->Height(); ++y)
            for (int x = 0; x < s->Width(); ++x)
                backing->Row(y)[x] = ((x / 4 + y / 4) % 2) ? 0x2106 : 0x18C5;
        Put(backing, s, 0, 0);
        Place(sheet, FromSurface(backing), col * kCell + 4, row * kCell + 4);
    };
    // The blocks fill rows 0 to 2 and the cannons rows 3 to 5, one column per direction. The bonus
    // frames 0, 4 and 8 fill rows 6 to 8.
    for (int k = 1; k <= 27; ++k)
        place(game["Block" + std::to_string(k)], (k - 1) % 9, (k - 1) / 9);
    for (int s = 1; s <= 3; ++s)
        for (int d = 1; d <= 7; ++d)
            place(cannons[s][d], d - 1, 2 + s);
    for (int k = 1; k <= 8; ++k) {
        const Surface& strip = game["aBonus" + std::to_string(k)];
        for (int f = 0; f < 12; f += 4) {
            Surface frame = DxCreateSystemSurface(48, 20);
            Put(frame, strip, 0, 0, false, 0, 0, 20 * f, 48, 20);
            place(frame, k - 1, 6 + f / 4);
        }
    }
    // Effects take columns 9 to 11 of rows 0 to 3, the weapons rows 4 and 5 below them, and the
    // money and small bat row 6.
    for (int t = 1; t <= 10; ++t)
        place(game["Effect" + std::to_string(t)], 9 + (t - 1) % 3, (t - 1) / 3);
    for (int k = 1; k <= 4; ++k)
        place(game["Weapon" + std::to_string(k)], 9 + (k - 1) % 3, 4 + (k - 1) / 3);
    place(game["Money1"], 9, 6);
    place(game["Money3"], 10, 6);
    place(game["BitaSmall"], 11, 6);
    WritePng(Enlarge(sheet, kScale), PicturesDir() + "/contact-sheet.png");
}

// Sizes the game relies on: drawn sizes of the game images and the layout of the screens.
std::map<std::string, std::string> ExpectedSizes() {
    // Keys must match the names LoadEverything passes to Load, case included. A key that was never
    // loaded fails the size test.
    std::map<std::string, std::string> sizes;
    const std::string main = "Modes\\Main\\";
    for (int n = 1; n <= 8; ++n)
        sizes[main + "bita0" + std::to_string(n)] = "100x28";
    for (const char* ball : {"ballgray", "ballnormal", "ballnuclear"})
        sizes[main + ball] = "160x20";
    for (int k = 1; k <= 9; ++k)
        sizes[main + "Block" + std::to_string(k)] = "48x24";
    for (int k = 10; k <= 27; ++k)
        sizes[main + "Block" + std::to_string(k)] = "48x40";
    sizes[main + "Cannon"] = "48x40";
    sizes[main + "Effect1"] = "48x24";
    for (int t = 2; t <= 4; ++t)
        sizes[main + "Effect" + std::to_string(t)] = "4x4";
    for (int t = 5; t <= 8; ++t)
        sizes[main + "Effect" + std::to_string(t)] = "40x16";
    for (int t = 9; t <= 10; ++t)
        sizes[main + "Effect" + std::to_string(t)] = "2x2";
    for (int k = 1; k <= 4; ++k)
        sizes[main + "Weapon" + std::to_string(k)] = "12x12";
    for (int n = 1; n <= 8; ++n)
        sizes[main + "Money" + std::to_string(n)] = "24x24";
    for (int k = 1; k <= 8; ++k)
        sizes[main + "aBonus" + std::to_string(k)] = "48x240";
    for (int k = 1; k <= 3; ++k)
        sizes[main + "BonusEffect" + std::to_string(k)] = "102x34";
    sizes[main + "BonusEffect4"] = "780x12";
    sizes["Modes\\Options\\slider"] = "25x21";
    sizes["modes\\MissionEdit\\scroll"] = "16x17";
    sizes["modes\\MissionEdit\\Extscroll"] = "20x200";
    for (const char* cursor : {"mouse1", "mouse2", "mouse3", "hand"})
        sizes[std::string("Mouse\\") + cursor + ".bmp"] = "48x48";
    // Full screens must be 800x600. Windowed ones must match the first two numbers of their
    // size.inf.
    for (const ScreenInfo& screen : kScreens) {
        const std::string image = "modes\\" + screen.name + "\\Image";
        if (!screen.windowed) {
            sizes[image] = "800x600";
            continue;
        }
        const std::vector<int> size =
            Numbers(ReadTextFile(RuntimeDir() + "/Modes/" + screen.name + "/size.inf"));
        sizes[image] = std::to_string(size.at(0)) + "x" + std::to_string(size.at(1));
    }
    return sizes;
}

class ContentTest : public ::testing::Test {
  protected:
    // The child loads everything once for the whole suite. Its report is split at the last space
    // of each line into name and "WxH". A multimap holds it, because "Cannon" appears 21 times.
    static void SetUpTestSuite() {
        CreateDirectory(PicturesDir());
        folder_ = new TempFolder;
        CopyRuntime(*folder_);
        run_ = RunDisplayChild(*folder_, LoadEverything);
        for (const std::string& line : ReadLines(*folder_ / "loaded.txt")) {
            const size_t space = line.rfind(' ');
            if (space != std::string::npos)
                loaded_.insert({line.substr(0, space), line.substr(space + 1)});
        }
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static TempFolder* folder_;
    static ChildRun run_;
    static std::multimap<std::string, std::string> loaded_;
};
TempFolder* ContentTest::folder_ = nullptr;
ChildRun ContentTest::run_;
std::multimap<std::string, std::string> ContentTest::loaded_;

// The child must finish in time with exit code 0, no error report and no "not found" in its log.
// Each screen image must load exactly once, and a size.inf may exist only for the windowed
// screens.
TEST_F(ContentTest, EveryScreenAndImageLoadsFromTheRuntimeFolder) {
    ASSERT_FALSE(run_.timedOut);
    const std::string report =
        PathExists(*folder_ / "Error.rep") ? ReadTextFile(*folder_ / "Error.rep") : "";
    ASSERT_EQ(run_.exitCode, 0) << report;
    EXPECT_EQ(report, "");
    const std::string log = ReadTextFile(*folder_ / "Log.txt");
    EXPECT_EQ(log.find("not found"), std::string::npos) << log;
    for (const ScreenInfo& screen : kScreens) {
        EXPECT_EQ(loaded_.count("modes\\" + screen.name + "\\Image"), 1u) << screen.name;
        EXPECT_EQ(PathExists(RuntimeDir() + "/Modes/" + screen.name + "/size.inf"), screen.windowed)
            << screen.name;
    }
    EXPECT_EQ(loaded_.count("Modes\\Main\\Cannon"), 21u);
}

// Every expected name must appear in the report, and every load of it must have the expected size,
// so all 21 cannon loads are checked.
TEST_F(ContentTest, ImagesHaveTheSizesTheGameDrawsThem) {
    for (const auto& [name, size] : ExpectedSizes()) {
        const auto [first, last] = loaded_.equal_range(name);
        ASSERT_NE(first, last) << name << " was not loaded";
        for (auto it = first; it != last; ++it)
            EXPECT_EQ(it->second, size) << name;
    }
}

// Every button must have all three faces loaded, each as large as its layout, and must fit inside
// its window image. A screen without buttons.inf is skipped.
TEST_F(ContentTest, ButtonsHaveImagesForEveryStateAndFitTheirWindow) {
    for (const ScreenInfo& screen : kScreens) {
        const std::string path = RuntimeDir() + "/Modes/" + screen.name + "/buttons.inf";
        if (!PathExists(path)) continue;
        const std::vector<ButtonLayout> layout = ReadButtons(path);
        ASSERT_FALSE(layout.empty()) << screen.name;
        ASSERT_LE(layout.size(), 32u);
        const std::string size = loaded_.find("modes\\" + screen.name + "\\Image")->second;
        const std::vector<int> wh =
            Numbers(size.substr(0, size.find('x')) + " " + size.substr(size.find('x') + 1));
        for (size_t i = 0; i < layout.size(); ++i) {
            const std::string n = std::to_string(i + 1), folder = "Modes\\" + screen.name + "\\";
            for (const char* state : {"but", "defbut", "prbut"}) {
                const auto it = loaded_.find(folder + state + n);
                ASSERT_NE(it, loaded_.end()) << folder << state << n;
                EXPECT_EQ(it->second,
                          std::to_string(layout[i].w) + "x" + std::to_string(layout[i].h))
                    << folder << state << n;
            }
            EXPECT_LE(layout[i].x + layout[i].w, wh[0]) << screen.name << " button " << n;
            EXPECT_LE(layout[i].y + layout[i].h, wh[1]) << screen.name << " button " << n;
        }
    }
}

// Each entry of every shipped archive reads back, and equals the file that was packed.
TEST_F(ContentTest, EveryArchiveRoundTripsThroughTheReader) {
    // game.dat is compared with the staged Game folder. Each screen's graphics.dat is compared
    // with five folders, searched in order.
    const std::string stage = BuildDir() + "/content/modes/stage";
    const std::string sources = SourceDir() + "/content/modes";
    std::vector<std::pair<std::string, std::vector<std::string>>> archives = {
        {RuntimeDir() + "/game.dat", {stage + "/Game"}}};
    for (const ScreenInfo& screen : kScreens)
        archives.push_back({RuntimeDir() + "/Modes/" + screen.name + "/graphics.dat",
                            {stage + "/" + screen.name, stage + "/" + screen.name + "/buttons",
                             sources + "/" + screen.name, stage + "/sprites", stage + "/widgets"}});
    for (const auto& [archive, folders] : archives) {
        std::map<std::string, std::string> packed; // base name, lower case -> file
        for (const std::string& folder : folders)
            for (const DirectoryEntry& e : ListDirectory(folder)) {
                const std::string lower = Lower(e.name);
                const size_t dot = lower.rfind('.');
                // Only .bmp, .jpg and .lay files count. Keys are lower-case base names, and
                // emplace keeps the first folder's file when a name repeats.
                if (e.isDirectory || dot == std::string::npos) continue;
                const std::string ext = lower.substr(dot);
                if (ext == ".bmp" || ext == ".jpg" || ext == ".lay")
                    packed.emplace(lower.substr(0, dot), folder + "/" + e.name);
            }
        // After the reader opens the archive, the header and entry table are read again straight
        // from the file's bytes. The header must be marked scrambled and list at least one entry.
        ASSERT_TRUE(PackOpen(archive, kPackImageKey)) << archive;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(ReadWholeFile(archive, bytes));
        TPackHeader header;
        std::memcpy(&header, bytes.data(), sizeof header);
        EXPECT_NE(header.scrambled, 0) << archive;
        ASSERT_GT(header.count, 0) << archive;
        for (int i = 1; i <= header.count; ++i) {
            TPackEntry entry;
            std::memcpy(&entry, bytes.data() + sizeof header + (i - 1) * sizeof entry,
                        sizeof entry);
            // Entry names are stored with their length in the first byte.
            const std::string name(reinterpret_cast<const char*>(entry.name + 1), entry.name[0]);
            // PackError is reset before each read, so an error left from an earlier entry is not
            // blamed on this one.
            PackError = kPackOk;
            PackBuffer data;
            const uint32_t size = GetData(i, data);
            EXPECT_EQ(PackError, kPackOk) << archive << " " << name;
            ASSERT_TRUE(packed.count(Lower(name))) << archive << ": no packed file for " << name;
            std::vector<uint8_t> original;
            ASSERT_TRUE(ReadWholeFile(packed[Lower(name)], original));
            // The size is asserted first, so the comparison never reads more bytes than GetData
            // returned.
            ASSERT_EQ(size, original.size()) << archive << " " << name;
            EXPECT_TRUE(std::equal(original.begin(), original.end(), data.get()))
                << archive << " " << name;
            // Entries are numbered from 1 for both GetData and PackFind.
            EXPECT_EQ(PackFind(name), i) << archive << " " << name;
        }
        // The archive is closed before the next one is opened.
        PackClose();
    }
}

} // namespace
