// pellorin-ctl: converts control files between their text and binary forms, reads and
// changes single values, and lists everything a file holds.
#include <cstdio>
#include <set>
#include <string>

#include "services/ControlFiles.h"
#include "services/ControlText.h"

namespace {

// Usage errors (2) exit with a different code from failed operations (1).
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Printed to stdout for help, and to stderr after the message on a usage error.
constexpr const char* kUsage =
    "usage: pellorin-ctl COMMAND ARGUMENTS\n"
    "\n"
    "Reads and writes control files in either form (text or scrambled binary).\n"
    "\n"
    "  text FILE OUT          write FILE in text form to OUT\n"
    "  binary FILE OUT        write FILE in binary form to OUT\n"
    "  get FILE PATH          print the value at PATH\n"
    "  set FILE PATH VALUE    change the value at PATH and save the file holding it in its\n"
    "                         own form; a file included from outside FILE's folder is never\n"
    "                         written, and a value the text form cannot hold is refused\n"
    "  dump FILE              print every path with its type and value\n"
    "  --help                 print this text\n"
    "\n"
    "PATH is written as the index writes it, for example SETUP.CFG:\\VIDEO\\WIDTH; letter case\n"
    "does not matter, \"/\" may stand for \"\\\", and the part up to the colon may be left out\n"
    "(VIDEO\\WIDTH). Values are written as in the text form: 640, $280, 1.5, ON, \"two words\",\n"
    "(a, b, c).\n";

int Fail(const std::string& message) {
    std::fprintf(stderr, "pellorin-ctl: %s\n", message.c_str());
    return kExitFailed;
}

int Usage(const std::string& message) {
    std::fprintf(stderr, "pellorin-ctl: %s\n\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

// Opens a control file for the whole run of the tool (the process end closes it).
TControlFile* Open(const std::string& name, std::string& error, int* openedHandle = nullptr) {
    ControlFileError = kControlFileOk;
    const int handle = OpenControlFile(name);
    if (openedHandle) *openedHandle = handle;
    if (handle <= 0) {
        error = "cannot read control file " + name + " (" + DescribeControlFileError() + ")";
        return nullptr;
    }
    return ControlFileAt(handle);
}

// Builds the index key. For example "video/width" becomes "video\width"; with no colon it takes
// the file's own prefix and gains a leading backslash, giving PREFIX:\video\width. It is then
// passed through ControlUpper. Only the first colon splits the path, and an empty remainder
// becomes "\".
std::string FullPath(const TControlFile& file, std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    const size_t colon = path.find(':');
    std::string prefix = colon == std::string::npos ? file.PathPrefix() : path.substr(0, colon);
    std::string rest = colon == std::string::npos ? path : path.substr(colon + 1);
    if (rest.empty() || rest[0] != '\\') rest = "\\" + rest;
    return ControlUpper(prefix + ":" + rest);
}

const char* TypeName(const TObject* item) {
    if (dynamic_cast<const TIntValue*>(item)) return "integer";
    if (dynamic_cast<const TRealValue*>(item)) return "real";
    if (dynamic_cast<const TBoolValue*>(item)) return "boolean";
    if (dynamic_cast<const TStringValue*>(item)) return "string";
    if (dynamic_cast<const TArrayValue*>(item)) return "array";
    if (dynamic_cast<const TSection*>(item)) return "section";
    return "unknown";
}

// A value as the text form writes it; strings exactly as held.
std::string ValueText(const TObject* item) {
    // Sections and unknown types give an empty string. Strings come back without quotes.
    if (auto* i = dynamic_cast<const TIntValue*>(item)) return std::to_string(i->GetValue());
    if (auto* r = dynamic_cast<const TRealValue*>(item)) return FormatControlReal(r->GetValue());
    if (auto* b = dynamic_cast<const TBoolValue*>(item)) return b->GetValue() ? "ON" : "OFF";
    if (auto* s = dynamic_cast<const TStringValue*>(item)) return s->GetValue();
    if (auto* a = dynamic_cast<const TArrayValue*>(item)) return FormatControlArray(*a);
    return {};
}

void DumpSection(const TSection& section, const std::string& path,
                 std::set<const TControlFile*>& seen);

// The seen set makes a file that is included more than once, or includes itself, dump only once
// and keeps the recursion from looping.
void DumpFile(const TControlFile& file, std::set<const TControlFile*>& seen) {
    if (!seen.insert(&file).second) return;
    DumpSection(*file.Root, file.PathPrefix() + ":", seen);
}

void DumpSection(const TSection& section, const std::string& path,
                 std::set<const TControlFile*>& seen) {
    // Included files are dumped where their include appears, under their own prefix, and an
    // include with no loaded file is skipped. Items that are not named values are ignored. Each
    // line is tab-separated: path, type, value; a section gets a line of its own before its
    // contents.
    for (const TObject* item : section.Items) {
        if (auto* include = dynamic_cast<const TIncludeCommand*>(item)) {
            if (include->IncludedFile) DumpFile(*include->IncludedFile, seen);
            continue;
        }
        auto* named = dynamic_cast<const TNamedValue*>(item);
        if (!named) continue;
        const std::string itemPath = ControlUpper(path + "\\" + named->Name);
        if (auto* nested = dynamic_cast<const TSection*>(item)) {
            std::printf("%s\tsection\n", itemPath.c_str());
            DumpSection(*nested, itemPath, seen);
        } else {
            std::printf("%s\t%s\t%s\n", itemPath.c_str(), TypeName(item), ValueText(item).c_str());
        }
    }
}

// Stores `text` into the value by its own type; false when the text does not fit the type.
bool SetFromText(TObject* item, const std::string& text) {
    // When a parse fails, the value is left unchanged. A string accepts any text as it stands.
    if (auto* i = dynamic_cast<TIntValue*>(item)) {
        int32_t value;
        if (!ParseControlInteger(text, value)) return false;
        i->SetValue(value);
    } else if (auto* r = dynamic_cast<TRealValue*>(item)) {
        double value;
        if (!ParseControlReal(text, value)) return false;
        r->SetValue(value);
    } else if (auto* b = dynamic_cast<TBoolValue*>(item)) {
        bool value;
        if (!ParseControlBoolean(text, value)) return false;
        b->SetValue(value);
    } else if (auto* s = dynamic_cast<TStringValue*>(item)) {
        s->SetValue(text);
    } else if (auto* a = dynamic_cast<TArrayValue*>(item)) {
        const std::string trimmed = TrimBlanks(text);
        // An array must be written in brackets. It is emptied, then refilled from the text after
        // the opening bracket. Once the brackets are there this case returns true.
        if (trimmed.empty() || trimmed[0] != '(' || trimmed.back() != ')') return false;
        a->SetCount(0);
        bool last = false;
        ParseControlArrayLine(trimmed.substr(1), *a, last);
    } else {
        return false;
    }
    return true;
}

// form is kTextForm or kBinaryForm; the source file stays as it is and the result goes to out.
int Convert(const std::string& name, const std::string& out, uint8_t form) {
    std::string error;
    TControlFile* file = Open(name, error);
    if (!file) return Fail(error);
    if (!SaveControlFileAs(*file, form, out))
        return Fail("cannot write " + out + " (" + DescribeControlFileError() + ")");
    return kExitOk;
}

int Get(const std::string& name, const std::string& path) {
    std::string error;
    TControlFile* file = Open(name, error);
    if (!file) return Fail(error);
    const std::string full = FullPath(*file, path);
    TObject* item = file->Index.Find(full);
    if (!item) return Fail("no value at " + full);
    // A section has no single value to print.
    if (dynamic_cast<TSection*>(item)) return Fail(full + " is a section, not a value");
    std::printf("%s\n", ValueText(item).c_str());
    return kExitOk;
}

// The text is parsed into the value before anything is saved, so a refused value leaves the file
// on disk untouched. The save goes through the handle in the file's own form.
int Set(const std::string& name, const std::string& path, const std::string& value) {
    std::string error;
    int handle = 0;
    TControlFile* file = Open(name, error, &handle);
    if (!file) return Fail(error);
    const std::string full = FullPath(*file, path);
    TObject* item = file->Index.Find(full);
    if (!item) return Fail("no value at " + full);
    if (dynamic_cast<TSection*>(item)) return Fail(full + " is a section, not a value");
    if (!SetFromText(item, value))
        return Fail("\"" + value + "\" is not a valid " + TypeName(item) + " for " + full);
    if (!SaveControlFile(handle, kSaveInOwnForm))
        return Fail("cannot save " + name + " (" + DescribeControlFileError() + ")");
    return kExitOk;
}

int Dump(const std::string& name) {
    std::string error;
    TControlFile* file = Open(name, error);
    if (!file) return Fail(error);
    // A fresh seen set per dump.
    std::set<const TControlFile*> seen;
    DumpFile(*file, seen);
    return kExitOk;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage("no command given");
    const std::string command = argv[1];
    // The number of arguments after the command. This count gates the argv reads below, so argv[3]
    // and argv[4] exist when they are used.
    const int arguments = argc - 2;
    if (command == "--help" || command == "-h" || command == "help") {
        std::printf("%s", kUsage);
        return kExitOk;
    }
    if ((command == "text" || command == "binary") && arguments == 2)
        return Convert(argv[2], argv[3], command == "text" ? kTextForm : kBinaryForm);
    if (command == "get" && arguments == 2) return Get(argv[2], argv[3]);
    if (command == "set" && arguments == 3) return Set(argv[2], argv[3], argv[4]);
    if (command == "dump" && arguments == 1) return Dump(argv[2]);
    // A known command with the wrong argument count gets its own message instead of "unknown
    // command".
    if (command == "text" || command == "binary" || command == "get" || command == "set" ||
        command == "dump")
        return Usage("wrong number of arguments for " + command);
    return Usage("unknown command " + command);
}
