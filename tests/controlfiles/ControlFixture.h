// Shared ground for the control-file tests: a scratch folder made current, files written into
// it, typed lookups by path, and every file closed again at the end so leaks show under ASan.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel.h"
#include "services/ControlBinary.h"
#include "services/ControlFiles.h"
#include "services/ControlText.h"
#include "support/TestFolder.h"

class ControlFileTest : public TestFolderTest {
  protected:
    void SetUp() override {
        TestFolderTest::SetUp();
        ControlFileError = kControlFileOk;
    }
    void TearDown() override {
        // A file shared n times needs n closes, and one held only by an include goes with its
        // includer; the rounds are bounded so a count that never drops shows as a failure.
        constexpr int kCloseRounds = 100;
        for (int round = 0; round < kCloseRounds; ++round)
            for (int h = 1; h <= kControlFileSlots; ++h)
                CloseControlFile(h);
        for (int h = 1; h <= kControlFileSlots; ++h)
            EXPECT_EQ(ControlFileAt(h), nullptr) << "slot " << h << " never emptied";
        TestFolderTest::TearDown();
    }

    static void Put(const std::string& name, const std::string& text) {
        ASSERT_TRUE(WriteFileAtomically(name, text.data(), text.size())) << name;
    }
    static void PutBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(WriteFileAtomically(name, bytes.data(), bytes.size())) << name;
    }
    static std::vector<uint8_t> Bytes(const std::string& name) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(ReadWholeFile(name, bytes)) << name;
        return bytes;
    }
    static std::string Text(const std::string& name) {
        const std::vector<uint8_t> bytes = Bytes(name);
        return std::string(bytes.begin(), bytes.end());
    }

    // Writes `text` to `name` and opens it; files under 32 bytes are padded with a comment so
    // the cases stay about the line they test.
    static int OpenText(const std::string& name, std::string text) {
        if (text.size() < kBinaryHeaderSize) text = "; padding the file past 32 bytes\r\n" + text;
        Put(name, text);
        return OpenControlFile(name);
    }

    template <typename T> static T* Find(int handle, const std::string& path) {
        TControlFile* file = ControlFileAt(handle);
        if (!file) return nullptr;
        return dynamic_cast<T*>(file->Index.Find(path));
    }
};

// Every value of a file with its path, type and value, for comparing two loads.
inline std::string DescribeValues(int handle) {
    TControlFile* file = ControlFileAt(handle);
    std::string out;
    if (!file) return out;
    for (int32_t n = 0; n < file->NameCount; ++n) {
        const std::string& path = file->NameAt(n);
        // Paths differ by their file prefix between two files; describe them after the colon.
        out += path.substr(path.find(':')) + " ";
        const TObject* item = file->Index.Find(path);
        if (auto* i = dynamic_cast<const TIntValue*>(item)) {
            out += "int " + std::to_string(i->GetValue());
        } else if (auto* r = dynamic_cast<const TRealValue*>(item)) {
            out += "real " + FormatControlReal(r->GetValue());
        } else if (auto* b = dynamic_cast<const TBoolValue*>(item)) {
            out += b->GetValue() ? "bool ON" : "bool OFF";
        } else if (auto* s = dynamic_cast<const TStringValue*>(item)) {
            out += "string [" + s->GetValue() + "]";
        } else if (auto* a = dynamic_cast<const TArrayValue*>(item)) {
            out += "array";
            for (int e = 0; e < a->GetCount(); ++e)
                out += " [" + a->GetItem(e) + "]";
        } else if (dynamic_cast<const TSection*>(item)) {
            out += "section";
        }
        out += "\n";
    }
    return out;
}
