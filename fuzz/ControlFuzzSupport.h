// Shared by the control-file fuzz targets: a loaded file must survive a trip through the binary
// writer and reader unchanged, and every file must be closed again.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "services/ControlBinary.h"
#include "services/ControlFiles.h"
#include "services/ControlText.h"

namespace controlfuzz {

inline const TBinaryKey kKey{3, {17, 4242, 99, 123456789, 2147483646, 0}};

// Aborts (a finding) unless the two trees hold the same items with the same values.
inline void RequireSameTree(const TSection& a, const TSection& b) {
    if (a.Items.size() != b.Items.size()) std::abort();
    for (size_t i = 0; i < a.Items.size(); ++i) {
        const TObject* x = a.Items[i];
        const TObject* y = b.Items[i];
        if (typeid(*x) != typeid(*y)) std::abort();
        if (auto* c = dynamic_cast<const TCommentLine*>(x)) {
            auto* d = static_cast<const TCommentLine*>(y);
            if (c->IsEmpty != d->IsEmpty || (!c->IsEmpty && c->Text != d->Text)) std::abort();
            continue;
        }
        if (auto* inc = dynamic_cast<const TIncludeCommand*>(x)) {
            if (inc->FileName != static_cast<const TIncludeCommand*>(y)->FileName) std::abort();
            continue;
        }
        auto* n = dynamic_cast<const TNamedValue*>(x);
        auto* m = dynamic_cast<const TNamedValue*>(y);
        if (n->Name != m->Name) std::abort();
        if (auto* s = dynamic_cast<const TSection*>(x)) {
            RequireSameTree(*s, *static_cast<const TSection*>(y));
        } else if (auto* v = dynamic_cast<const TIntValue*>(x)) {
            if (v->GetValue() != static_cast<const TIntValue*>(y)->GetValue()) std::abort();
        } else if (auto* v = dynamic_cast<const TRealValue*>(x)) {
            const double p = v->GetValue(), q = static_cast<const TRealValue*>(y)->GetValue();
            if (std::memcmp(&p, &q, sizeof p) != 0) std::abort();
        } else if (auto* v = dynamic_cast<const TBoolValue*>(x)) {
            if (v->GetValue() != static_cast<const TBoolValue*>(y)->GetValue()) std::abort();
        } else if (auto* v = dynamic_cast<const TStringValue*>(x)) {
            if (v->GetValue() != static_cast<const TStringValue*>(y)->GetValue()) std::abort();
        } else if (auto* v = dynamic_cast<const TArrayValue*>(x)) {
            auto* w = static_cast<const TArrayValue*>(y);
            if (v->GetCount() != w->GetCount()) std::abort();
            for (int e = 0; e < v->GetCount(); ++e)
                if (v->GetItem(e) != w->GetItem(e)) std::abort();
        }
    }
}

// Writes the file in both forms, reads the binary form back and compares; then closes every
// file, which must empty the whole table.
inline void CheckAndClose(int handle) {
    if (handle > 0) {
        TControlFile& file = *ControlFileAt(handle);
        std::string text;
        FormatControlText(file, text);
        std::vector<uint8_t> bytes;
        if (EncodeControlBinary(file, kKey, bytes)) {
            int again = LoadControlFileFromBytes("fuzz-again.bin", bytes.data(), bytes.size());
            // Includes of files outside may have taken every slot; that is no finding.
            if (again == -1 && ControlFileError == kControlFileNoFreeSlot) again = 0;
            else if (again <= 0) std::abort();
            if (again > 0) RequireSameTree(*file.Root, *ControlFileAt(again)->Root);
        }
    }
    for (int round = 0; round < kControlFileSlots + 1; ++round)
        for (int h = 1; h <= kControlFileSlots; ++h)
            CloseControlFile(h);
    for (int h = 1; h <= kControlFileSlots; ++h)
        if (ControlFileAt(h)) std::abort();
}

} // namespace controlfuzz
