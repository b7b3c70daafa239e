// The table of open control files: opening (shared by full path), saving in either form,
// and closing by reference count, with files that only keep each other alive through
// include cycles let go together.
#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "platform/kernel.h"
#include "services/ControlBinary.h"
#include "services/ControlFiles.h"
#include "services/ControlText.h"

int32_t ControlFileError = kControlFileOk;
std::string ControlFileName;

namespace {

// The words SetControlFileError was given, and the error they belong to: callers clear
// ControlFileError themselves, and words of an older error must not describe a newer one.
int32_t DetailedError = kControlFileOk;
std::string ErrorDetail;

// Bigger files are refused rather than read.
constexpr size_t kMaxControlFileSize = 8u << 20;
constexpr const char* kNoMemoryDetail = "not enough memory to hold it";

// Plain pointers: the table must not run destructors at process exit, when the files'
// include directives would reach back into a table already being torn down.
TControlFile* Slots[kControlFileSlots + 1];

bool ValidHandle(int handle) { return handle >= 1 && handle <= kControlFileSlots; }

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

// The absolute form of an engine path, "." and ".." folded, "/" between components.
std::string ExpandFileName(const std::string& name) {
    std::string full = !name.empty() && IsSeparator(name[0]) ? name
                                                              : GetCurrentDirectory() + "/" + name;
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i <= full.size(); ++i) {
        if (i < full.size() && !IsSeparator(full[i])) {
            part += full[i];
            continue;
        }
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    }
    std::string result;
    for (const std::string& p : parts)
        result += "/" + p;
    return result.empty() ? "/" : result;
}

int FindOpenFile(const std::string& fullName) {
    const std::string wanted = ControlUpper(fullName);
    for (int h = 1; h <= kControlFileSlots; ++h)
        if (Slots[h] && ControlUpper(Slots[h]->FileName) == wanted) return h;
    return 0;
}

int FirstFreeSlot() {
    for (int h = 1; h <= kControlFileSlots; ++h)
        if (!Slots[h]) return h;
    return 0;
}

template <typename Visit> void ForEachInclude(TSection& section, const Visit& visit) {
    for (TObject* item : section.Items) {
        if (auto* include = dynamic_cast<TIncludeCommand*>(item)) {
            visit(*include);
        } else if (auto* nested = dynamic_cast<TSection*>(item)) {
            ForEachInclude(*nested, visit);
        }
    }
}

using IncludeCounts = std::array<int32_t, kControlFileSlots + 1>;

// How many include directives of open files hold each slot.
IncludeCounts CountIncludeReferences() {
    IncludeCounts counts{};
    for (int h = 1; h <= kControlFileSlots; ++h)
        if (Slots[h])
            ForEachInclude(*Slots[h]->Root, [&](TIncludeCommand& include) {
                if (ValidHandle(include.FileHandle)) ++counts[include.FileHandle];
            });
    return counts;
}

// A file stays while some reference from outside the include graph (a handle, or a loader
// still filling it) reaches it, directly or through includes. Everything else goes, and the
// references its includes held on surviving files are given back.
// Nothing here allocates: it runs when memory has run out, to give back a part-loaded tree.
void ReleaseUnreachableFiles() {
    while (true) {
        const IncludeCounts includeRefs = CountIncludeReferences();

        std::array<bool, kControlFileSlots + 1> queued{};
        std::array<int, kControlFileSlots> pending{};
        size_t waiting = 0;
        auto queue = [&](int h) {
            if (queued[h]) return;
            queued[h] = true;
            pending[waiting++] = h;
        };
        for (int h = 1; h <= kControlFileSlots; ++h)
            if (Slots[h] && Slots[h]->RefCount > includeRefs[h]) queue(h);
        while (waiting > 0) {
            ForEachInclude(*Slots[pending[--waiting]]->Root, [&](TIncludeCommand& include) {
                if (ValidHandle(include.FileHandle) && Slots[include.FileHandle])
                    queue(include.FileHandle);
            });
        }

        std::array<std::unique_ptr<TControlFile>, kControlFileSlots> unreached;
        size_t count = 0;
        for (int h = 1; h <= kControlFileSlots; ++h) {
            if (Slots[h] && !queued[h]) {
                unreached[count++].reset(Slots[h]);
                Slots[h] = nullptr;
            }
        }
        if (count == 0) return;
        for (size_t n = 0; n < count; ++n) {
            ForEachInclude(*unreached[n]->Root, [&](TIncludeCommand& include) {
                if (ValidHandle(include.FileHandle) && Slots[include.FileHandle])
                    --Slots[include.FileHandle]->RefCount;
                include.Detach();
            });
        }
        // Surviving files whose count dropped are looked at again on the next round.
    }
}

// The file and every file it includes, directly or not, each once.
void CollectIncluded(TControlFile& file, std::vector<TControlFile*>& files) {
    if (std::find(files.begin(), files.end(), &file) != files.end()) return;
    files.push_back(&file);
    ForEachInclude(*file.Root, [&](TIncludeCommand& include) {
        if (include.IncludedFile) CollectIncluded(*include.IncludedFile, files);
    });
}

std::string FolderOf(const std::string& fullName) {
    return fullName.substr(0, fullName.find_last_of('/'));
}

// Below `folder`, at any depth; both are full paths as ExpandFileName makes them.
bool LiesIn(const std::string& fullName, const std::string& folder) {
    return fullName.size() > folder.size() + 1 && fullName.compare(0, folder.size(), folder) == 0 &&
           fullName[folder.size()] == '/';
}

bool EncodeInForm(const TControlFile& file, uint8_t form, std::vector<uint8_t>& bytes) {
    if (form == kBinaryForm) return EncodeControlBinary(file, DrawBinaryKey(), bytes);
    std::string text;
    if (!FormatControlText(file, text)) return false;
    bytes.assign(text.begin(), text.end());
    return true;
}

} // namespace

void SetControlFileError(int32_t error, std::string detail) {
    ControlFileError = error;
    DetailedError = error;
    ErrorDetail = std::move(detail);
}

std::string DescribeControlFileError() {
    std::string text = "error " + std::to_string(ControlFileError);
    if (ControlFileError == DetailedError && !ErrorDetail.empty()) text += ": " + ErrorDetail;
    return text;
}

TControlFile* ControlFileAt(int handle) { return ValidHandle(handle) ? Slots[handle] : nullptr; }

int LoadControlFileFromBytes(const std::string& fileName, const uint8_t* data, size_t size) {
    const std::string fullName = ExpandFileName(fileName);
    if (const int open = FindOpenFile(fullName)) {
        ++Slots[open]->RefCount;
        return open;
    }
    if (size < kBinaryHeaderSize) {
        ControlFileError = kControlFileUnreadable;
        return 0;
    }
    const int handle = FirstFreeSlot();
    if (handle == 0) {
        ControlFileError = kControlFileNoFreeSlot;
        return -1;
    }
    uint32_t signature = 0;
    std::memcpy(&signature, data, sizeof signature);
    const uint8_t form = signature == kBinarySignature ? kBinaryForm : kTextForm;
    // The file sits in its slot, counted once for this loader, while it loads: an include chain
    // that leads back to it shares it instead of loading it again.
    Slots[handle] = new TControlFile(form, fullName);
    Slots[handle]->RefCount = 1;
    TControlFile& file = *Slots[handle];
    bool outOfMemory = false;
    try {
        const bool loaded = form == kBinaryForm ? LoadControlBinary(file, data, size)
                                                : LoadControlText(file, data, size);
        if (loaded) {
            file.SavedDigest = ContentDigest(*file.Root);
            return handle;
        }
    } catch (const std::bad_alloc&) {
        outOfMemory = true;
    }
    // The part-loaded tree goes first: the error's words take memory too.
    --file.RefCount;
    ReleaseUnreachableFiles();
    if (outOfMemory) {
        SetControlFileError(kControlFileNoMemory, kNoMemoryDetail);
    } else {
        ControlFileError = kControlFileUnreadable;
    }
    return 0;
}

int OpenControlFile(const std::string& fileName) {
    const std::string fullName = ExpandFileName(fileName);
    if (const int open = FindOpenFile(fullName)) {
        ++Slots[open]->RefCount;
        return open;
    }
    HostFile input;
    std::vector<uint8_t> bytes;
    int64_t size = -1;
    if (input.Open(fullName, HostFile::Mode::Read)) size = input.Size();
    if (size < static_cast<int64_t>(kBinaryHeaderSize) ||
        size > static_cast<int64_t>(kMaxControlFileSize)) {
        ControlFileError = kControlFileUnreadable;
        return 0;
    }
    try {
        bytes.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
        SetControlFileError(kControlFileNoMemory, kNoMemoryDetail);
        return 0;
    }
    if (input.Read(bytes.data(), bytes.size()) != bytes.size()) {
        ControlFileError = kControlFileUnreadable;
        return 0;
    }
    input.Close();
    return LoadControlFileFromBytes(fullName, bytes.data(), bytes.size());
}

bool SaveControlFile(int handle, uint8_t mode) {
    TControlFile* named = ControlFileAt(handle);
    if (!named) return true;
    std::vector<TControlFile*> files;
    CollectIncluded(*named, files);
    const std::string folder = FolderOf(named->FileName);

    // Every file is encoded before any is written, so a file that cannot be saved stops the
    // save before it has touched anything.
    struct Pending {
        TControlFile* file;
        std::vector<uint8_t> bytes;
        uint64_t digest;
    };
    std::vector<Pending> pending;
    for (TControlFile* file : files) {
        const bool formAsked = file == named && mode != kSaveInOwnForm;
        const uint64_t digest = ContentDigest(*file->Root);
        if (!formAsked && digest == file->SavedDigest) continue;
        if (file != named && !LiesIn(file->FileName, folder)) {
            SetControlFileError(kControlFileOutsideFolder,
                                file->FileName + " lies outside the folder of " +
                                    named->FileName + ": it is read but never written");
            return false;
        }
        Pending write{file, {}, digest};
        if (!EncodeInForm(*file, formAsked ? mode : file->Mode, write.bytes)) return false;
        pending.push_back(std::move(write));
    }
    bool ok = true;
    for (Pending& write : pending) {
        if (WriteFileAtomically(write.file->FileName, write.bytes.data(), write.bytes.size())) {
            write.file->SavedDigest = write.digest;
        } else {
            SetControlFileError(kControlFileNotWritten, LastSaveFailure());
            ok = false;
        }
    }
    return ok;
}

void CloseControlFile(int handle) {
    TControlFile* file = ControlFileAt(handle);
    if (!file) return;
    // A close beyond the opens made by callers would take a reference an include still holds.
    if (file->RefCount <= CountIncludeReferences()[handle]) return;
    --file->RefCount;
    ReleaseUnreachableFiles();
}

bool SaveControlFileAs(const TControlFile& file, uint8_t form, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!EncodeInForm(file, form, bytes)) return false;
    if (!WriteFileAtomically(path, bytes.data(), bytes.size())) {
        SetControlFileError(kControlFileNotWritten, LastSaveFailure());
        return false;
    }
    return true;
}
