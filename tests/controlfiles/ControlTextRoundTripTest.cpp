// What the binary form holds and the text form must carry: every item goes binary -> text ->
// read and comes back the same, or the text writer refuses it. Values are built by the
// thousand from the characters the text form gives meaning to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "ControlFixture.h"

namespace {

// This key is passed to EncodeControlBinary for every case; no check looks at its bytes.
const TBinaryKey kKey{1, {5, 6, 7, 8, 9, 10}};
// The text reader wants 32 bytes; the cases stay about their own line.
constexpr const char* kTextHead = "; one item of the round trip, and this line\r\n";

// A case for people: control characters and quotes shown as escapes, long runs cut short.
std::string Shown(const std::string& text) {
    // Shows at most the first 40 bytes. Any byte below a space, any byte from 0x7F up, the quote
    // and the backslash are shown as \xNN. A longer text gets its full length appended, so 100
    // 'a's show as 40 'a's followed by "...(100 bytes)".
    std::string shown;
    for (unsigned char c : text.substr(0, 40)) {
        if (c < ' ' || c >= 0x7F || c == '"' || c == '\\') {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            shown += escape;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return text.size() > 40 ? shown + "...(" + std::to_string(text.size()) + " bytes)" : shown;
}

// Joins the shown elements with '|' inside parentheses, so {"x", "a b"} gives "(x|a b)". Comparing
// two such strings compares the elements in order.
std::string ArrayShown(const TArrayValue& array) {
    std::string shown = "(";
    for (int e = 0; e < array.GetCount(); ++e)
        shown += (e ? "|" : "") + Shown(array.GetItem(e));
    return shown + ")";
}

// A string the text form types as a switch or a number comes back as one, by the form's own
// rule, and only when that is written as the very same text.
void ExpectStringCameBack(const std::string& held, const TObject* back) {
    // The held text is rebuilt from whatever type came back, using the writing the form uses: a
    // switch as ON or OFF, an integer in decimal, a real through FormatControlReal. So "640"
    // passes as the integer 640. "0x10" would read back as 16 and be rebuilt as "16", so it would
    // fail here; the writer has to refuse it.
    std::string text;
    if (auto* s = dynamic_cast<const TStringValue*>(back)) {
        text = s->GetValue();
    } else if (auto* b = dynamic_cast<const TBoolValue*>(back)) {
        text = b->GetValue() ? "ON" : "OFF";
    } else if (auto* i = dynamic_cast<const TIntValue*>(back)) {
        text = std::to_string(i->GetValue());
    } else if (auto* r = dynamic_cast<const TRealValue*>(back)) {
        text = FormatControlReal(r->GetValue());
    } else {
        // FAIL returns from this function, so nothing is compared when an unexpected type comes
        // back.
        FAIL() << "a string came back as something else";
    }
    EXPECT_EQ(text, held);
}

// Compares the held items with back's items, starting at backFrom in back. backFrom skips leading
// items that back has and held lacks: 1 at the root for the kTextHead comment, 0 inside sections.
// Each item must come back as the same kind and is matched on what the text form keeps of it.
void ExpectSameItems(const TSection& held, const TSection& back, size_t backFrom) {
    ASSERT_EQ(held.Items.size() + backFrom, back.Items.size()) << "items of " << Shown(held.Name);
    for (size_t n = 0; n < held.Items.size(); ++n) {
        const TObject* x = held.Items[n];
        const TObject* y = back.Items[n + backFrom];
        if (auto* c = dynamic_cast<const TCommentLine*>(x)) {
            auto* d = dynamic_cast<const TCommentLine*>(y);
            ASSERT_NE(d, nullptr);
            // A comment with no text is written as a blank line. It therefore counts as blank both
            // ways, and only its blankness is checked.
            const bool blank = c->IsEmpty || c->Text.empty();
            EXPECT_EQ(d->IsEmpty != 0, blank);
            if (!blank) {
                EXPECT_EQ(d->Text, c->Text);
            }
            continue;
        }
        if (auto* include = dynamic_cast<const TIncludeCommand*>(x)) {
            auto* other = dynamic_cast<const TIncludeCommand*>(y);
            ASSERT_NE(other, nullptr);
            // An include carries only its file name through the text form.
            EXPECT_EQ(other->FileName, include->FileName);
            continue;
        }
        auto* named = dynamic_cast<const TNamedValue*>(x);
        auto* otherNamed = dynamic_cast<const TNamedValue*>(y);
        ASSERT_NE(otherNamed, nullptr);
        EXPECT_EQ(otherNamed->Name, named->Name);
        if (auto* section = dynamic_cast<const TSection*>(x)) {
            auto* other = dynamic_cast<const TSection*>(y);
            ASSERT_NE(other, nullptr);
            ExpectSameItems(*section, *other, 0);
        } else if (auto* i = dynamic_cast<const TIntValue*>(x)) {
            auto* other = dynamic_cast<const TIntValue*>(y);
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(other->GetValue(), i->GetValue());
        } else if (auto* b = dynamic_cast<const TBoolValue*>(x)) {
            auto* other = dynamic_cast<const TBoolValue*>(y);
            ASSERT_NE(other, nullptr);
            EXPECT_EQ(other->GetValue(), b->GetValue());
        } else if (auto* r = dynamic_cast<const TRealValue*>(x)) {
            // Five decimals are the text form's own rule.
            auto* other = dynamic_cast<const TRealValue*>(y);
            ASSERT_NE(other, nullptr);
            // The expected value is the real after its own formatting and parsing. For example,
            // 1.0/3 is formatted as "0.33333", so it must read back as 0.33333 and not as 1/3.
            double expected = 0;
            ASSERT_TRUE(ParseControlReal(FormatControlReal(r->GetValue()), expected));
            EXPECT_EQ(other->GetValue(), expected);
        } else if (auto* s = dynamic_cast<const TStringValue*>(x)) {
            ExpectStringCameBack(s->GetValue(), y);
        } else if (auto* a = dynamic_cast<const TArrayValue*>(x)) {
            auto* other = dynamic_cast<const TArrayValue*>(y);
            ASSERT_NE(other, nullptr);
            // Arrays are compared through their shown form, element by element.
            EXPECT_EQ(ArrayShown(*other), ArrayShown(*a));
        }
    }
}

// carried counts the cases that went through and refused counts those the writer refused, across
// every Check of one test. A test can then demand that both happened, or that nothing was refused.
class RoundTripTest : public ControlFileTest {
  protected:
    // Puts the items in a binary file, reads that, writes it as text and reads the text: the
    // tree must come back, or the writer must say why it cannot write it.
    void Check(const std::string& label, std::vector<std::unique_ptr<TObject>> items) {
        // Every failure inside reports the label of its case.
        SCOPED_TRACE(label);
        std::vector<uint8_t> bytes;
        {
            TControlFile built(kBinaryForm, "case.bin");
            for (auto& item : items)
                built.Root->Append(std::move(item));
            ASSERT_TRUE(EncodeControlBinary(built, kKey, bytes));
        }
        // The encoded bytes are loaded as a binary file into a slot, and that loaded file is what
        // the text writer formats.
        const int binary = LoadControlFileFromBytes("case.bin", bytes.data(), bytes.size());
        ASSERT_GT(binary, 0) << DescribeControlFileError();
        // The error number is sticky, so without this reset a refusal from an earlier case could
        // satisfy the check below.
        ControlFileError = kControlFileOk;
        std::string text;
        // On refusal the error is kControlFileNotText, the message names what the text form cannot
        // hold, and the output stays empty. The slot is closed before returning, because these
        // loops run thousands of cases through a table with few slots.
        if (!FormatControlText(*ControlFileAt(binary), text)) {
            ++refused;
            EXPECT_EQ(ControlFileError, kControlFileNotText);
            EXPECT_NE(DescribeControlFileError().find("the text form cannot hold"),
                      std::string::npos);
            EXPECT_TRUE(text.empty()) << "nothing formatted";
            CloseControlFile(binary);
            return;
        }
        ++carried;
        // The head comment brings the text past the reader's minimum length. It becomes item 0 of
        // the reread root, which is why the comparison is offset by 1.
        text = kTextHead + text;
        const int back = LoadControlFileFromBytes(
            "case.cfg", reinterpret_cast<const uint8_t*>(text.data()), text.size());
        ASSERT_GT(back, 0) << "the reader refuses what the writer wrote";
        ExpectSameItems(*ControlFileAt(binary)->Root, *ControlFileAt(back)->Root, 1);
        // Both slots are freed so that every case finds the same free slots.
        CloseControlFile(back);
        CloseControlFile(binary);
    }

    void CheckString(const std::string& value) {
        Check("string " + Shown(value), One(std::make_unique<TStringValue>("S", value)));
    }
    // A name is tried on an integer, an array and a section, because the writer checks names by
    // different rules for each: an array's name may not hold "(", and a section's may not begin
    // with it.
    void CheckName(const std::string& name) {
        Check("name " + Shown(name), One(std::make_unique<TIntValue>(name, 1)));
        Check("array name " + Shown(name), One(Array(name, {"a"})));
        auto section = std::make_unique<TSection>(name);
        section->Append(std::make_unique<TIntValue>("Inner", 2));
        Check("section " + Shown(name), One(std::move(section)));
    }
    void CheckElements(const std::vector<std::string>& elements) {
        std::string label = "array";
        for (const std::string& e : elements)
            label += " [" + Shown(e) + "]";
        Check(label, One(Array("L", elements)));
    }

    static std::unique_ptr<TArrayValue> Array(const std::string& name,
                                              const std::vector<std::string>& elements) {
        auto array = std::make_unique<TArrayValue>(name);
        for (const std::string& e : elements)
            array->Append(e);
        return array;
    }
    // Check takes its items as a vector of unique_ptr. A braced list cannot build that vector,
    // because the items of a std::initializer_list cannot be moved from.
    static std::vector<std::unique_ptr<TObject>> One(std::unique_ptr<TObject> item) {
        std::vector<std::unique_ptr<TObject>> items;
        items.push_back(std::move(item));
        return items;
    }

    int carried = 0;
    int refused = 0;
};

// Strings the text form gives meaning to, alone and inside others.
const std::vector<std::string> kAwkward = {
    "", " ", "  ", "\t", "(", "(draft", "()", ")", "a)", ",", "a,", ",a", ", ", "a, b", ",,",
    "\"", "\"\"", "\"a", "a\"", "a\"b", "\"a b\"", "\" a \"", "a \"b\" c", "#", "#x", "%x", ";x",
    "$", "$x", "$Include", "$section", "$ENDOFSECTION", "640", "-7", "$1F", "0x10", "1.5", "1e3",
    "1e999", "2147483648", "ON", "off", "On", "inf", "nan", "\r", "\n", "\r\n", "a\rb", "a\nb",
    "a\r\nb", " lead", "trail ", "\tx", "x\t", "a b", "a  b", "a\\b", std::string("a\0b", 3),
    "\x7F", "\xFF\xFE",
};

// Each of the 256 byte values is placed alone, in the middle, first and last. Each placement is
// tried as a string, as a name in three kinds of item, as a lone array element, as a middle
// element, and after '#' in a comment: 1024 placements with 7 cases each. Some cases must go
// through and some must be refused.
TEST_F(RoundTripTest, EveryByteInStringsNamesAndElements) {
    for (int b = 0; b < 256; ++b) {
        const std::string c(1, static_cast<char>(b));
        for (const std::string& s : {c, "a" + c + "z", c + "a", "a" + c}) {
            CheckString(s);
            CheckName(s);
            CheckElements({s});
            CheckElements({"x", s, "y"});
            // The lambda runs at once and builds the comment, whose text is set after
            // construction. The leading '#' gives the text the comment character the writer asks
            // for.
            Check("comment " + Shown("#" + s), One([&] {
                      auto comment = std::make_unique<TCommentLine>();
                      comment->Text = "#" + s;
                      return comment;
                  }()));
        }
    }
    EXPECT_GT(carried, 0);
    EXPECT_GT(refused, 0);
}

// Each awkward string is tried as a string, as a name, as a lone element, beside every awkward
// string in a three-element array, as the file name of an include, and as comment text.
TEST_F(RoundTripTest, AwkwardStringsEverywhereTheyCanStand) {
    for (const std::string& s : kAwkward) {
        CheckString(s);
        CheckName(s);
        CheckElements({s});
        // "end" follows the pair, so t is never the last element sitting next to the closing
        // parenthesis.
        for (const std::string& t : kAwkward)
            CheckElements({s, t, "end"});
        // Only the directive's file name travels through the text form, and ExpectSameItems
        // compares that name alone.
        Check("include " + Shown(s), One(std::make_unique<TIncludeCommand>(s)));
        auto comment = std::make_unique<TCommentLine>();
        comment->Text = s;
        Check("comment " + Shown(s), One(std::move(comment)));
    }
}

TEST_F(RoundTripTest, RandomValuesFromTheCharactersThatMatter) {
    // A fixed seed makes every run draw the same values, so a failure can be repeated.
    std::mt19937 random(2024);
    // Characters listed twice, such as the quote, the comma and the blank, are drawn twice as
    // often. The appended '\0' puts the NUL byte among the choices.
    const std::string alphabet = std::string(" \"\",,()#$;%\t\r\na\\bx0 ", 21) + '\0';
    auto randomText = [&](size_t maxLength) {
        // The length is drawn from 0 to maxLength inclusive, so empty texts occur too.
        std::string text(std::uniform_int_distribution<size_t>(0, maxLength)(random), ' ');
        for (char& c : text)
            c = alphabet[std::uniform_int_distribution<size_t>(0, alphabet.size() - 1)(random)];
        return text;
    };
    // 3000 rounds of five cases each: a string of up to 10 bytes, a name of up to 6 bytes in three
    // kinds of item, and an array of 0 to 8 elements.
    for (int round = 0; round < 3000; ++round) {
        CheckString(randomText(10));
        CheckName(randomText(6));
        std::vector<std::string> elements(std::uniform_int_distribution<size_t>(0, 8)(random));
        for (std::string& e : elements)
            // Mixed lengths move the columns, so padding falls between some elements only.
            e = randomText(round % 3 == 0 ? 24 : 5);
        CheckElements(elements);
    }
}

// Integers at both 32-bit limits, both switches, and reals including -0.0, 2^31 and the smallest
// subnormal all go into one file. So do 500 random bit patterns, read as doubles and, through
// their low 32 bits, as integers. The whole file must be carried; only the infinities and NaN are
// refused, one case each.
TEST_F(RoundTripTest, NumbersSwitchesAndRealsOfEveryKind) {
    std::mt19937 random(7);
    std::vector<std::unique_ptr<TObject>> items;
    for (int32_t v : {0, 1, -1, 2147483647, -2147483647 - 1})
        items.push_back(std::make_unique<TIntValue>("I", v));
    items.push_back(std::make_unique<TBoolValue>("B", true));
    items.push_back(std::make_unique<TBoolValue>("B", false));
    for (double v : {0.0, -0.0, 1.5, 1.0 / 3, 1e300, -1e-300, 2147483648.0, 5e-324})
        items.push_back(std::make_unique<TRealValue>("R", v));
    for (int i = 0; i < 500; ++i) {
        uint64_t bits = std::uniform_int_distribution<uint64_t>()(random);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        // Patterns with every exponent bit set are infinities or NaN, which the text form refuses.
        // Those are skipped so the big case is not refused as a whole; they are tried on their own
        // below.
        if (!std::isfinite(v)) continue;
        items.push_back(std::make_unique<TRealValue>("R", v));
        items.push_back(std::make_unique<TIntValue>("I", static_cast<int32_t>(bits)));
    }
    Check("numbers", std::move(items));
    // refused is still 0, so the whole file of numbers was written and read back.
    EXPECT_EQ(refused, 0);
    for (double v : {std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), std::nan("")})
        Check("real " + std::to_string(v), One(std::make_unique<TRealValue>("R", v)));
    EXPECT_EQ(refused, 3) << "the text form has no infinite or undefined reals";
}

// The nesting is kMaxSectionDepth - 1 sections named "S": the outer one plus kMaxSectionDepth - 2
// from the loop. The empty section inside makes kMaxSectionDepth. Its name, string, elements and
// include name are kMaxBinaryStringLength bytes long, and many of them are quotes, which the text
// form doubles when it writes them.
TEST_F(RoundTripTest, TheLongestStringsAtTheDeepestLevelFitOnALine) {
    const std::string quotes(kMaxBinaryStringLength, '"');
    const std::string letters(kMaxBinaryStringLength, 'a');
    // This element ends in ", ", so it also ends in a blank. Elements holding a separator or a
    // leading blank are written quoted.
    const std::string withSeparators = std::string(kMaxBinaryStringLength - 2, '"') + ", ";
    // The deepest nesting both readers take (the last section is the empty one), holding the
    // longest name, string and elements.
    auto deepest = std::make_unique<TSection>("S");
    TSection* inner = deepest.get();
    for (int level = 1; level < kMaxSectionDepth - 1; ++level)
        inner = static_cast<TSection*>(inner->Append(std::make_unique<TSection>("S")));
    inner->Append(std::make_unique<TStringValue>(quotes, quotes));
    // An element of the same length that opens with a quote.
    inner->Append(Array(quotes, {quotes, "\"" + letters.substr(1), quotes}));
    inner->Append(Array(quotes, {"a", withSeparators, quotes, withSeparators}));
    inner->Append(std::make_unique<TSection>(quotes));
    inner->Append(std::make_unique<TIncludeCommand>(quotes));
    Check("deepest", One(std::move(deepest)));
    // The deepest case is carried, not refused, so every one of its lines fits.
    EXPECT_EQ(carried, 1);
    // The longest strings are tried alone, as names and as two elements. These cases may go either
    // way; only the checks inside Check apply to them.
    for (const std::string& s : {quotes, letters, std::string(kMaxBinaryStringLength, '(')}) {
        CheckString(s);
        CheckName(s);
        CheckElements({s, s});
    }
}

} // namespace
