// artgen: draws the game's pictures and writes the button layouts, at build time.
//
// Usage:
//   artgen game DIR                       the game images of "Modes\Main" as BMP files
//   artgen cursors DIR                    the mouse cursors (mouse1 … mouse3, hand)
//   artgen widgets DIR                    the slider knob and the scroll bar pieces
//   artgen buttons SPEC FOLDER DIR        from a button table: "buttons.inf", the button faces
//                                         and the "but", "defbut" and "prbut" image scripts
//   artgen bitmap IN.pam OUT.bmp [cutout|opaque]
//                                         a rendered picture as the game's 24-bit BMP
//
// Every command that writes pictures also writes DIR/files.txt, the packable files it made,
// one path a line, for packtool --list. Output depends on nothing but the arguments.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Art.h"
#include "ButtonTable.h"

using namespace artgen;

namespace {

constexpr int kExitUsage = 1;
constexpr int kExitFailed = 2;

int Usage() {
    std::fprintf(stderr, "usage: artgen game|cursors|widgets DIR\n"
                         "       artgen buttons SPEC FOLDER DIR\n"
                         "       artgen bitmap IN.pam OUT.bmp [cutout|opaque]\n");
    return kExitUsage;
}

bool WriteList(const std::string& dir, const std::vector<std::string>& files) {
    std::ofstream list(dir + "/files.txt");
    for (const std::string& file : files)
        list << file << "\n";
    return bool(list);
}

int WritePictures(const std::string& dir, const std::vector<NamedCanvas>& pictures) {
    std::vector<std::string> files;
    for (const NamedCanvas& picture : pictures) {
        const std::string path = dir + "/" + picture.name + ".bmp";
        if (!WriteBmp(picture.canvas, path, picture.keying)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return kExitFailed;
        }
        files.push_back(path);
    }
    return WriteList(dir, files) ? 0 : kExitFailed;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string command = argv[1];
    if (command == "game" && argc == 3) return WritePictures(argv[2], GameSprites());
    if (command == "cursors" && argc == 3) return WritePictures(argv[2], Cursors());
    if (command == "widgets" && argc == 3) return WritePictures(argv[2], Widgets());
    if (command == "buttons" && argc == 5) {
        std::string error;
        if (!WriteButtons(argv[2], argv[3], argv[4], error)) {
            std::fprintf(stderr, "artgen: %s\n", error.c_str());
            return kExitFailed;
        }
        return 0;
    }
    if (command == "bitmap" && (argc == 4 || argc == 5)) {
        const std::string mode = argc == 5 ? argv[4] : "cutout";
        if (mode != "cutout" && mode != "opaque") return Usage();
        Canvas canvas(1, 1);
        if (!ReadPam(argv[2], canvas)) {
            std::fprintf(stderr, "artgen: %s is not a readable P7 picture\n", argv[2]);
            return kExitFailed;
        }
        if (!WriteBmp(canvas, argv[3], mode == "opaque" ? Keying::Opaque : Keying::Cutout)) {
            std::fprintf(stderr, "artgen: cannot write %s\n", argv[3]);
            return kExitFailed;
        }
        return 0;
    }
    return Usage();
}
