// The new-mission window: the typed name checked and made the edited mission.
#include "editor/UNewMission.h"

#include "editor/UChooseMission.h"
#include "editor/UMain.h"
#include "modes/UMessage.h"
#include "platform/kernel.h"
#include "services/MissionFiles.h"

tnewmissionmode* NewMissionMode = nullptr;

namespace {
constexpr int kNameField = 1;
constexpr int kFieldX = 50;
constexpr int kFieldY = 83;
constexpr int kFieldWidth = 210;
constexpr int kFieldHeight = 29;
constexpr int kFieldTextDX = 7;
constexpr int kFieldTextDY = 7;
constexpr int kNameMaxLength = 20;
constexpr const char* kFieldFont = "Arial";
constexpr const char* kBlanks = " \t";
} // namespace

std::string TypedMissionName(const std::string& text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(kBlanks);
    return UpperCaseName(text.substr(first, last - first + 1));
}

void CreateNewMissionMode() {
    static tnewmissionmode instance;
    instance.Create();
    NewMissionMode = &instance;
}

void tnewmissionmode::Load() {
    const bool first = !Loaded;
    Name = "NewMission";
    tWindowedMode::Load();
    if (!first) return;
    tinputfield& field = Fields[kNameField];
    field.X = X + kFieldX;
    field.Y = Y + kFieldY;
    field.Width = kFieldWidth;
    field.Height = kFieldHeight;
    field.TextDX = kFieldTextDX;
    field.TextDY = kFieldTextDY;
    field.MaxLength = kNameMaxLength;
    field.EnterFinishes = true;
    field.FontName = kFieldFont;
    field.Text.clear();
    FieldCount = 1;
    FocusedField = kNameField;
}

void tnewmissionmode::CreateMission(const std::string& name) {
    // The name becomes a file in "Levels": one that could leave the folder, name a device or
    // break the file name cannot be used.
    if (!IsValidMissionName(name)) {
        Notice("INVALID NAME", "This name cannot be a mission name.",
               "Leave out \\ / : and control characters.");
        return;
    }
    // The mission list leaves these names out: a mission saved under one could not be found.
    if (IsUnlistedMissionName(name)) {
        Notice("INVALID NAME", "Names starting with CUSTOM or LEVELS",
               "are never listed. Choose another.");
        return;
    }
    // Creating over an existing mission replaces its levels at the first save: only on request.
    if (FileExists(MissionFilePath(name)) &&
        !Question("MISSION EXISTS", "Mission " + name + " already exists.", "Replace it?"))
        return;
    CurrentMission = name;
    MissionLevels.count = 0;
    PopMode();
    MainMode->ButtonClick(tMainMode::kClearButton);
}

void tnewmissionmode::ButtonClick(int button) {
    switch (button) {
    case kBackButton:
        PopMode();
        PushMode(MissionListMode);
        break;
    case kCreateButton:
        if (!Fields[kNameField].Text.empty()) CreateMission(TypedMissionName(Fields[kNameField].Text));
        break;
    default:
        break;
    }
}
