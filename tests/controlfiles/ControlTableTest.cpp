// The table of open files: handles, sharing by full path, the 32 slots, includes and their
// reference counts in every open and close order, and saving with includes.
#include <gtest/gtest.h>

#include "ControlFixture.h"

namespace {

// Written ahead of the real lines of most fixture files. An open refuses a file as short as "A
// 1\r\n", and this comment line makes the file longer without adding a value to the tree.
constexpr const char* kPad = "; a comment to make the file long enough\r\n";

// A file that cannot be read opens as handle 0, whether it is missing, too short or a directory. A
// full table gives -1 instead, so callers can tell the two failures apart.
TEST_F(ControlFileTest, MissingOrShortFilesGiveZeroAndErrorMinusOne) {
    EXPECT_EQ(OpenControlFile("missing.cfg"), 0);
    EXPECT_EQ(ControlFileError, kControlFileUnreadable);
    Put("short.cfg", "A 1\r\n");
    // The reset is needed because OpenControlFile never clears ControlFileError. Without it, the
    // check after the short file could pass on the value left by the missing one.
    ControlFileError = kControlFileOk;
    EXPECT_EQ(OpenControlFile("short.cfg"), 0);
    EXPECT_EQ(ControlFileError, kControlFileUnreadable);
    // A directory named like a control file is refused the same way, though only its handle is
    // checked here.
    CreateDirectory("folder.cfg");
    EXPECT_EQ(OpenControlFile("folder.cfg"), 0);
}

// The error number is sticky. A successful open returns handle 1 yet leaves the earlier
// kControlFileUnreadable in place, so code that checks it after an open must reset it first, as
// the other tests do.
TEST_F(ControlFileTest, OpenNeverClearsTheErrorNumber) {
    Put("ok.cfg", std::string(kPad) + "A 1\r\n");
    ControlFileError = kControlFileUnreadable;
    EXPECT_EQ(OpenControlFile("ok.cfg"), 1);
    EXPECT_EQ(ControlFileError, kControlFileUnreadable);
}

// Two opens share a file when their paths resolve to the same full path, with case ignored. Here a
// relative backslash path and an absolute forward-slash path in other case both give handle 1,
// even with "." and with an "x" that ".." cancels. The second open raises RefCount to 2 instead of
// taking slot 2. Each close lowers the count, and only the close that reaches zero empties the
// slot.
TEST_F(ControlFileTest, SameFileUnderOtherNamesAndCaseSharesOneHandle) {
    CreateDirectory("Sub");
    Put("Sub/Setup.cfg", std::string(kPad) + "A 1\r\n");
    const int first = OpenControlFile("Sub\\Setup.cfg");
    ASSERT_EQ(first, 1);
    EXPECT_EQ(OpenControlFile(Folder() + "/SUB/./x/../SETUP.CFG"), first);
    EXPECT_EQ(ControlFileAt(first)->RefCount, 2);
    // Lookup paths are spelled as the bare file name, then ":\", then the value name, all in
    // capitals.
    EXPECT_EQ(Find<TIntValue>(first, "SETUP.CFG:\\A")->GetValue(), 1);
    CloseControlFile(first);
    EXPECT_NE(ControlFileAt(first), nullptr);
    CloseControlFile(first);
    EXPECT_EQ(ControlFileAt(first), nullptr);
}

// Handles are slot numbers counted from 1 and handed out in order while the table fills, so the
// i-th new file gets handle i. Once every slot is taken, a new file gives -1 and
// kControlFileNoFreeSlot. A file that is already open still returns its handle, because sharing
// needs no slot. Closing slot 5, whose count is 1, frees it, and the next new file takes 5.
TEST_F(ControlFileTest, ThirtyThreeFilesLeaveTheLastOutWithErrorMinusSix) {
    for (int i = 1; i <= kControlFileSlots; ++i) {
        Put("f" + std::to_string(i) + ".cfg", std::string(kPad) + "A 1\r\n");
        EXPECT_EQ(OpenControlFile("f" + std::to_string(i) + ".cfg"), i);
    }
    Put("extra.cfg", std::string(kPad) + "A 1\r\n");
    EXPECT_EQ(OpenControlFile("extra.cfg"), -1);
    EXPECT_EQ(ControlFileError, kControlFileNoFreeSlot);
    EXPECT_EQ(OpenControlFile("f7.cfg"), 7) << "an open file is still shared";
    CloseControlFile(5);
    EXPECT_EQ(OpenControlFile("extra.cfg"), 5) << "the first free slot is taken";
}

// Close ignores handles below 1, handles past the table and the handle of an empty slot. Saving
// empty slot 3 reports success and writes no file named after the handle.
TEST_F(ControlFileTest, CloseOutsideTheTableDoesNothing) {
    for (int handle : {-1, 0, 1, 33, 1000})
        CloseControlFile(handle);
    EXPECT_TRUE(SaveControlFile(3, kSaveInOwnForm));
    EXPECT_FALSE(PathExists("3"));
}

// main.cfg holds, in order, the kPad comment, Own, an include of inc.cfg, an include of a missing
// file, and Last. inc.cfg is loaded into slot 2 with RefCount 1, held by the directive alone. Its
// values are reached through the includer's handle under INC.CFG:\, not nested under MAIN.CFG:\.
// The missing include does not stop the open: the error stays kControlFileOk, the directive's
// IncludedFile is null, and Last is still read.
TEST_F(ControlFileTest, IncludedValuesAreFoundUnderTheirOwnFileThroughTheIncluder) {
    Put("inc.cfg", std::string(kPad) + "$Section Audio\r\nVolume 7\r\n$EndOfSection\r\n");
    const int h = OpenText("main.cfg", std::string(kPad) + "Own 1\r\n$Include inc.cfg\r\n"
                                                           "$Include nowhere.cfg\r\nLast 2\r\n");
    ASSERT_EQ(h, 1);
    EXPECT_EQ(ControlFileError, kControlFileOk) << "a missing include does not fail the file";
    EXPECT_EQ(Find<TIntValue>(h, "INC.CFG:\\AUDIO\\VOLUME")->GetValue(), 7);
    EXPECT_EQ(Find<TIntValue>(h, "MAIN.CFG:\\INC.CFG:\\AUDIO\\VOLUME"), nullptr);
    EXPECT_EQ(Find<TIntValue>(h, "MAIN.CFG:\\LAST")->GetValue(), 2);
    ASSERT_EQ(ControlFileAt(2)->RefCount, 1);
    // Item 3 of the root is the nowhere.cfg directive: the kPad comment is item 0, Own is item 1
    // and the inc.cfg directive is item 2.
    auto* missing = dynamic_cast<TIncludeCommand*>(ControlFileAt(h)->Root->Items[3]);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->IncludedFile, nullptr);
    // A change through the includer is a change of the included file's value.
    Find<TIntValue>(h, "INC.CFG:\\AUDIO\\VOLUME")->SetValue(9);
    // Both handles reach one tree, so the value set through the includer's handle is the one read
    // through slot 2.
    EXPECT_EQ(Find<TIntValue>(2, "INC.CFG:\\AUDIO\\VOLUME")->GetValue(), 9);
}

// Reference counts and lifetimes of included files in several open and close orders.
TEST_F(ControlFileTest, IncludedFileLivesWhileAHandleOrAnIncludeReachesIt) {
    // a.cfg includes b.cfg twice, the second time in capitals. Both directives resolve to one
    // shared b, and each holds its own reference.
    Put("b.cfg", std::string(kPad) + "Value 5\r\n");
    Put("a.cfg", std::string(kPad) + "$Include b.cfg\r\n$Include B.CFG\r\n");

    // Includer first: one reference per directive.
    int a = OpenControlFile("a.cfg");
    // b is already loaded by a's includes, so this open returns b's slot and adds the handle's
    // reference: 2 from the directives plus 1 makes 3.
    int b = OpenControlFile("b.cfg");
    EXPECT_EQ(ControlFileAt(b)->RefCount, 3);
    // Closing a empties its slot and gives back the references of both directives. That leaves b
    // at 1, the handle alone, with its values intact.
    CloseControlFile(a);
    EXPECT_EQ(ControlFileAt(a), nullptr);
    ASSERT_NE(ControlFileAt(b), nullptr);
    EXPECT_EQ(ControlFileAt(b)->RefCount, 1);
    EXPECT_EQ(Find<TIntValue>(b, "B.CFG:\\VALUE")->GetValue(), 5);
    CloseControlFile(b);
    EXPECT_EQ(ControlFileAt(b), nullptr);

    // Included file first, then the includer; the includer goes first.
    b = OpenControlFile("b.cfg");
    // Opening a after b adds the two directive references to b's handle reference, which again
    // makes 3.
    a = OpenControlFile("a.cfg");
    EXPECT_EQ(ControlFileAt(b)->RefCount, 3);
    // The first close gives back the handle's reference and takes b from 3 to 2. b stays open,
    // still reached through a under B.CFG:\.
    CloseControlFile(b);
    EXPECT_EQ(ControlFileAt(b)->RefCount, 2);
    CloseControlFile(b); // not the caller's to give: the includes still hold it
    EXPECT_EQ(ControlFileAt(b)->RefCount, 2);
    EXPECT_EQ(Find<TIntValue>(a, "B.CFG:\\VALUE")->GetValue(), 5);
    // a is the last holder, so closing it releases both directives. b's count reaches zero and its
    // slot empties along with a's.
    CloseControlFile(a);
    EXPECT_EQ(ControlFileAt(a), nullptr);
    EXPECT_EQ(ControlFileAt(b), nullptr);
}

// self.cfg includes itself. The directive resolves to the file being read, so no second copy is
// loaded and slot 2 stays empty. The count is 2, the handle plus the directive, and lines after
// the directive are still read. After the second open (count 3), two closes empty the slot even
// though the directive's reference would remain, so a file's reference on itself does not keep it
// alive.
TEST_F(ControlFileTest, FileIncludingItselfLoadsOnceAndGoesWithItsLastHandle) {
    Put("self.cfg", std::string(kPad) + "Before 1\r\n$Include self.cfg\r\nAfter 2\r\n");
    const int h = OpenControlFile("self.cfg");
    ASSERT_EQ(h, 1);
    EXPECT_EQ(ControlFileAt(2), nullptr);
    EXPECT_EQ(ControlFileAt(h)->RefCount, 2);
    EXPECT_EQ(Find<TIntValue>(h, "SELF.CFG:\\AFTER")->GetValue(), 2);
    EXPECT_EQ(OpenControlFile("self.cfg"), h);
    CloseControlFile(h);
    EXPECT_NE(ControlFileAt(h), nullptr);
    CloseControlFile(h);
    EXPECT_EQ(ControlFileAt(h), nullptr);
}

// a includes b, and b includes a back while a is still being read. Opening a loads b into slot 2,
// the next free one. b's directive takes a reference on the partly read a instead of loading it
// again, so a's count is 2 and b's is 1. Closing a's handle removes both files, so the cycle of
// directives does not keep them alive.
TEST_F(ControlFileTest, FilesIncludingEachOtherShareWhatWasReadAndGoTogether) {
    Put("a.cfg", std::string(kPad) + "InA 1\r\n$Include b.cfg\r\nLateA 3\r\n");
    Put("b.cfg", std::string(kPad) + "InB 2\r\n$Include a.cfg\r\n");

    int a = OpenControlFile("a.cfg");
    ASSERT_EQ(a, 1);
    const int b = 2;
    EXPECT_EQ(ControlFileAt(a)->RefCount, 2);
    EXPECT_EQ(ControlFileAt(b)->RefCount, 1);
    // INB is reached through a and INA through b, because each directive points at the other
    // file's tree.
    EXPECT_EQ(Find<TIntValue>(a, "B.CFG:\\INB")->GetValue(), 2);
    EXPECT_EQ(Find<TIntValue>(b, "A.CFG:\\INA")->GetValue(), 1);
    EXPECT_EQ(Find<TIntValue>(b, "A.CFG:\\LATEA"), nullptr) << "only what A had read by then";
    CloseControlFile(a);
    EXPECT_EQ(ControlFileAt(a), nullptr);
    EXPECT_EQ(ControlFileAt(b), nullptr);

    // With a handle on B as well, closing A keeps both: B still reaches A.
    a = OpenControlFile("a.cfg");
    EXPECT_EQ(OpenControlFile("b.cfg"), b);
    CloseControlFile(a);
    ASSERT_NE(ControlFileAt(a), nullptr);
    EXPECT_EQ(Find<TIntValue>(b, "A.CFG:\\INA")->GetValue(), 1);
    CloseControlFile(b);
    EXPECT_EQ(ControlFileAt(a), nullptr);
    EXPECT_EQ(ControlFileAt(b), nullptr);
}

// a and b include each other, and b.cfg is rewritten in binary form beforehand. Values of both
// files are then changed through a's handle. A save of a in each file's own form writes a as text
// and b as binary, and the save finishes even though the includes form a cycle.
TEST_F(ControlFileTest, SavingWritesIncludedFilesInTheirOwnFormOnceEachDespiteCycles) {
    Put("b.cfg", std::string(kPad) + "B 2\r\n$Include a.cfg\r\n");
    Put("a.cfg", std::string(kPad) + "A 1\r\n$Include b.cfg\r\n");
    const int a = OpenControlFile("a.cfg");
    // This puts b.cfg on disk in binary form. The Mode set next makes the open file report that
    // form too.
    ASSERT_TRUE(SaveControlFileAs(*ControlFileAt(2), kBinaryForm, "b.cfg"));
    ControlFileAt(2)->Mode = kBinaryForm; // as if b.cfg had been read in binary form
    Find<TIntValue>(a, "A.CFG:\\A")->SetValue(10);
    Find<TIntValue>(a, "B.CFG:\\B")->SetValue(20);

    ASSERT_TRUE(SaveControlFile(a, kSaveInOwnForm));
    // Output is told apart by its first byte: a text file starts with the ';' of kPad, while
    // binary output begins with the byte 0x2D.
    EXPECT_EQ(Text("a.cfg").substr(0, 1), ";") << "text stays text";
    const std::vector<uint8_t> b = Bytes("b.cfg");
    ASSERT_GE(b.size(), 4u);
    EXPECT_EQ(b[0], 0x2D) << "binary stays binary";

    CloseControlFile(a);
    // Reopening reads both files from disk, and the new values show that both were written. b's
    // Mode now comes from reading its binary bytes.
    const int again = OpenControlFile("a.cfg");
    EXPECT_EQ(Find<TIntValue>(again, "A.CFG:\\A")->GetValue(), 10);
    EXPECT_EQ(Find<TIntValue>(again, "B.CFG:\\B")->GetValue(), 20);
    EXPECT_EQ(ControlFileAt(2)->Mode, kBinaryForm);

    // An explicit form applies to the file being saved, so a.cfg itself is now written in binary.
    ASSERT_TRUE(SaveControlFile(again, kBinaryForm));
    EXPECT_EQ(Bytes("a.cfg")[0], 0x2D) << "mode 1 writes the file itself in binary form";
}

// Both files are typed with bare LF endings and no column padding, which the writer never
// produces, so any rewrite shows up as CRLF endings and padded columns. A save with nothing
// changed writes neither file. A changed included value rewrites only inc.cfg, and a changed
// includer value rewrites only main.cfg.
TEST_F(ControlFileTest, ASaveWritesOnlyTheFilesWhoseValuesChanged) {
    // Laid out as the writer never would: a rewrite shows.
    const std::string main = "; main settings, as someone typed them\nWidth 640\n$Include inc.cfg\n";
    const std::string inc = "; included settings, as typed\nVolume 7\n";
    Put("main.cfg", main);
    Put("inc.cfg", inc);
    const int h = OpenControlFile("main.cfg");
    ASSERT_GT(h, 0);

    ASSERT_TRUE(SaveControlFile(h, kSaveInOwnForm));
    EXPECT_EQ(Text("main.cfg"), main) << "nothing changed, nothing written";
    EXPECT_EQ(Text("inc.cfg"), inc);

    Find<TIntValue>(h, "INC.CFG:\\VOLUME")->SetValue(9);
    ASSERT_TRUE(SaveControlFile(h, kSaveInOwnForm));
    // The rewrite uses CRLF, keeps the comment's text, and starts the value after 16 characters,
    // which follows "Volume".
    EXPECT_EQ(Text("inc.cfg"), "; included settings, as typed\r\nVolume          9\r\n");
    EXPECT_EQ(Text("main.cfg"), main) << "the includer did not change";

    Find<TIntValue>(h, "MAIN.CFG:\\WIDTH")->SetValue(800);
    Put("inc.cfg", inc); // changed on disk since: a save that does not mean it must not undo it
    ASSERT_TRUE(SaveControlFile(h, kSaveInOwnForm));
    // Here Width's value starts after 8 characters, and the include directive is written back as
    // it stands.
    EXPECT_EQ(Text("main.cfg"),
              "; main settings, as someone typed them\r\nWidth   800\r\n$Include inc.cfg\r\n");
    EXPECT_EQ(Text("inc.cfg"), inc) << "saved before and unchanged since";

    // Setting a value back as it was is no change either.
    Find<TIntValue>(h, "INC.CFG:\\VOLUME")->SetValue(5);
    Find<TIntValue>(h, "INC.CFG:\\VOLUME")->SetValue(9);
    ASSERT_TRUE(SaveControlFile(h, kSaveInOwnForm));
    // inc.cfg still holds the 7 that was put back on disk. The change check compares with 9, the
    // value last saved, not with the file's current content.
    EXPECT_EQ(Text("inc.cfg"), inc);
}

} // namespace
