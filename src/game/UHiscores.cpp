// The high-score tables: loading, saving, the insertion of a new score and the screen that
// pages through them.
#include "game/UHiscores.h"

#include <cstring>
#include <vector>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/UColors.h"
#include "game/UNewName.h"
#include "game/UStartMenu.h"
#include "modes/UMessage.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"
#include "services/MyServis.h"
#include "services/structs.h"
#include "services/Ulog.h"
#include "sound/USound.h"

tScoreTable ScoreTables[kMaxScoreTables + 1];
int32_t ScoreTableCount = 0;
std::string ScoreTableMission;
int32_t NewEntryPlace = 0;
tHiScoresMode* HiScoresMode = nullptr;

namespace {
constexpr int kOverflowTable = 0;
constexpr int kNewHighScoreSound = 28;
constexpr const char* kDefaultNames[kScorePlaces] = {
    "Nova", "Orion", "Vega", "Lyra", "Rigel", "Sirius", "Altair", "Deneb", "Castor", "Pollux"};
constexpr int32_t kDefaultScores[kScorePlaces] = {30000, 20000, 10000, 5000, 3000,
                                                  2500,  2000,  1500,  1000, 500};

// Layout of the table screen, relative to the window.
constexpr int kTableFont = 4;
constexpr int kTitleX = 265;
constexpr int kTitleY = 315;
constexpr int kFirstRowY = 80;
constexpr int kRowStep = 20;
constexpr int kPlaceRightX = 50;
constexpr int kNameX = 85;
constexpr int kScoreRightX = 375;
enum : int { kLeftAligned = 1, kCentred = 2, kRightAligned = 3, kFixedPitchDigits = 10 };

constexpr const char* kTableMissingName = "Score table with an unusable name";

bool HasScoreExtension(const std::string& name) {
    const size_t length = std::strlen(kScoreFileExtension);
    return name.size() >= length &&
           UpperCaseName(name.substr(name.size() - length)) == UpperCaseName(kScoreFileExtension);
}

// The names are typed in the Windows code page, the fonts are drawn in the DOS one.
std::string ForFont(const std::string& text) {
    std::string mapped = text;
    for (char& c : mapped)
        c = static_cast<char>(Win1251ToCp866(static_cast<uint8_t>(c)));
    return mapped;
}

// The file in "Levels" each table is read from and written to (without the folder); empty for
// a table that has no file yet. A table never writes to another table's file.
std::string TableFiles[kMaxScoreTables + 1];

std::string FileStem(const std::string& fileName) {
    return fileName.substr(0, fileName.size() - std::strlen(kScoreFileExtension));
}

// A file named after its own mission is the table's true home.
bool NamedAfter(const std::string& fileName, const std::string& mission) {
    return UpperCaseName(FileStem(fileName)) == UpperCaseName(mission);
}

int TableOfMission(const std::string& mission) {
    for (int t = 1; t <= ScoreTableCount; ++t)
        if (TableMission(ScoreTables[t]) == mission) return t;
    return 0;
}

bool FileClaimed(const std::string& fileName, int except) {
    for (int t = 1; t <= ScoreTableCount; ++t)
        if (t != except && UpperCaseName(TableFiles[t]) == UpperCaseName(fileName)) return true;
    return false;
}

// A file name for a table that has none: its mission's name, or, when a file of that name
// already exists or belongs to another table, the mission's name with a number. Empty when the
// name cannot be a file name.
std::string NewTableFile(int t) {
    constexpr int kMaxNameTries = 100;
    const std::string mission = TableMission(ScoreTables[t]);
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const std::string stem = n == 1 ? mission : mission + " " + std::to_string(n);
        const std::string fileName = stem + kScoreFileExtension;
        if (!IsValidMissionName(stem)) return "";
        if (!FileClaimed(fileName, t) &&
            !FileExists(std::string(kMissionFolder) + "\\" + fileName))
            return fileName;
    }
    return "";
}

void LogDuplicate(const std::string& fileName, const std::string& mission) {
    WriteLog("Score table " + fileName + " repeats mission " + mission + ": left as it is");
}

// Fills the next place of the store from one score file. The mission stored inside replaces the
// one taken from the file name, unless it could not be a file name inside "Levels". A second
// file claiming a mission already loaded is left out and never written (the file named after
// the mission wins over one that is not).
void LoadScoreFile(const std::string& fileName) {
    const std::string fromFileName = UpperCaseName(FileStem(fileName));
    if (!IsValidMissionName(fromFileName)) return;
    static tScoreTable table;
    std::memset(&table, 0, sizeof table);
    SetDefaultEntries(table);
    WriteShortString(table.Mission, fromFileName);
    // A shorter file fills only its length; a longer one is no table and is not read at all.
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(std::string(kMissionFolder) + "\\" + fileName, bytes, sizeof table)) {
        WriteLog("Can't read score table " + fileName);
        return;
    }
    if (!bytes.empty()) std::memcpy(&table, bytes.data(), bytes.size());
    if (!IsValidMissionName(TableMission(table))) {
        WriteLog(std::string(kTableMissingName) + ": " + fileName);
        WriteShortString(table.Mission, fromFileName);
    }
    const std::string mission = TableMission(table);
    if (const int earlier = TableOfMission(mission)) {
        if (NamedAfter(fileName, mission) && !NamedAfter(TableFiles[earlier], mission)) {
            LogDuplicate(TableFiles[earlier], mission);
            ScoreTables[earlier] = table;
            TableFiles[earlier] = fileName;
        } else {
            LogDuplicate(fileName, mission);
        }
        return;
    }
    if (ScoreTableCount >= kMaxScoreTables) {
        WriteLog("Too many score tables: " + fileName + " ignored");
        return;
    }
    ++ScoreTableCount;
    ScoreTables[ScoreTableCount] = table;
    TableFiles[ScoreTableCount] = fileName;
}
} // namespace

std::string TableMission(const tScoreTable& table) {
    return ReadShortString(table.Mission);
}

std::string EntryName(const tScoreEntry& entry) {
    return ReadShortString(entry.Name);
}

void SetDefaultEntries(tScoreTable& table) {
    for (int i = 0; i < kScorePlaces; ++i) {
        WriteShortString(table.Entries[i].Name, kDefaultNames[i]);
        table.Entries[i].Score = kDefaultScores[i];
    }
}

void LoadScoreTables() {
    ScoreTableCount = 0;
    for (std::string& file : TableFiles)
        file.clear();
    for (const DirectoryEntry& entry : ListDirectory(kMissionFolder))
        if (!entry.isDirectory && HasScoreExtension(entry.name)) LoadScoreFile(entry.name);
}

int FindOrCreateTable(const std::string& mission) {
    for (int t = 1; t <= ScoreTableCount; ++t)
        if (TableMission(ScoreTables[t]) == mission) return t;
    int t = kOverflowTable;
    if (ScoreTableCount < kMaxScoreTables) {
        t = ++ScoreTableCount;
        TableFiles[t].clear();
    } else if (TableMission(ScoreTables[kOverflowTable]) == mission) {
        return kOverflowTable;
    } else {
        WriteLog("Score tables full: " + mission + " kept for this run only");
    }
    std::memset(&ScoreTables[t], 0, sizeof ScoreTables[t]);
    SetDefaultEntries(ScoreTables[t]);
    WriteShortString(ScoreTables[t].Mission, mission);
    if (t != kOverflowTable) SaveScoreTables();
    return t;
}

void SaveScoreTables() {
    for (int t = 1; t <= ScoreTableCount; ++t) {
        const std::string mission = TableMission(ScoreTables[t]);
        // A name from outside (a saved game, a score file) that would lead out of "Levels"
        // never becomes a path.
        if (!IsValidMissionName(mission)) continue;
        if (TableFiles[t].empty()) TableFiles[t] = NewTableFile(t);
        if (TableFiles[t].empty()) {
            WriteLog("No file name for score table " + mission + ": kept for this run only");
            continue;
        }
        const std::string path = std::string(kMissionFolder) + "\\" + TableFiles[t];
        if (!WriteFileAtomically(path, &ScoreTables[t], sizeof(tScoreTable)))
            WriteLog("Can't save score table " + mission);
    }
}

void InsertHighScore(const std::string& mission, int32_t score) {
    tScoreEntry* entries = ScoreTables[FindOrCreateTable(mission)].Entries;
    if (score <= entries[kScorePlaces - 1].Score) {
        PushMode(StartMenuMode);
        return;
    }
    PlaySound(kNewHighScoreSound);
    // Below every entry with an equal or higher score: ties keep the older entry above.
    int place = 1;
    for (int i = 1; i < kScorePlaces; ++i)
        if (entries[i - 1].Score >= score && entries[i].Score < score) place = i + 1;
    NewEntryPlace = place;
    RunModal(NewNameMode);
    for (int i = kScorePlaces - 1; i >= place; --i)
        entries[i] = entries[i - 1];
    tScoreEntry& entry = entries[place - 1];
    std::string name = NewNameMode->Fields[1].Text;
    if (name.size() > kMaxEnteredNameLength) name.resize(kMaxEnteredNameLength);
    WriteShortString(entry.Name, name);
    entry.Score = score;
    SaveScoreTables();
    // The table of the game just played is the one to show, whatever was paged to before.
    ScoreTableMission = mission;
    PushMode(HiScoresMode);
}

void CreateHiScoresMode() {
    static tHiScoresMode instance;
    instance.Create();
    HiScoresMode = &instance;
    LoadScoreTables();
    ScoreTableMission = "TUTORIAL";
}

void tHiScoresMode::Load() {
    Name = "Hiscores";
    tWindowedMode::Load();
    for (int i : {kPreviousButton, kNextButton}) {
        Buttons[i].PressSound = 0;
        Buttons[i].HoverSound = 0;
    }
}

void tHiScoresMode::DrawBackground() {
    tWindowedMode::DrawBackground();
    SetSpacing(1);
    const tScoreTable& table = ScoreTables[FindOrCreateTable(ScoreTableMission)];
    DxDrawShadowText(StaticSurface, X + kTitleX, Y + kTitleY, kTableFont, PackRGB(220, 220, 120),
                     PackRGB(50, 50, 0), TableMission(table), kCentred);
    for (int p = 1; p <= kScorePlaces; ++p) {
        const tScoreEntry& entry = table.Entries[p - 1];
        const uint32_t face = p == NewEntryPlace ? PackRGB(0, 192, 255) : PackRGB(255, 208, 128);
        const uint32_t shadow = PackRGB(32, 32, 32);
        const int y = Y + kFirstRowY + kRowStep * p;
        DxDrawShadowText(StaticSurface, X + kPlaceRightX, y, kTableFont, face, shadow,
                         std::to_string(p), kRightAligned);
        DxDrawShadowText(StaticSurface, X + kNameX, y, kTableFont, face, shadow,
                         ForFont(EntryName(entry)), kLeftAligned);
        DxDrawShadowText(StaticSurface, X + kScoreRightX, y, kTableFont, face, shadow,
                         std::to_string(entry.Score), kFixedPitchDigits);
    }
}

void tHiScoresMode::ShowTable(int table) {
    ScoreTableMission = TableMission(ScoreTables[table]);
    NewEntryPlace = 0;
    Redraw(true);
}

void tHiScoresMode::ButtonClick(int button) {
    switch (button) {
    case kBackButton:
        PopMode();
        PushMode(StartMenuMode);
        break;
    case kResetButton:
        if (Question("CONFIRMATION", "Do you really want to", "clear the score table?")) {
            SetDefaultEntries(ScoreTables[FindOrCreateTable(ScoreTableMission)]);
            SaveScoreTables();
            NewEntryPlace = 0;
            Redraw(true);
        }
        break;
    case kPreviousButton: {
        const int t = FindOrCreateTable(ScoreTableMission) - 1;
        ShowTable(t < 1 ? ScoreTableCount : t);
        break;
    }
    case kNextButton: {
        const int t = FindOrCreateTable(ScoreTableMission) + 1;
        ShowTable(t > ScoreTableCount ? 1 : t);
        break;
    }
    default:
        break;
    }
}
