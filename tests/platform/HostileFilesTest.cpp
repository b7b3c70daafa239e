// Saves and reads meeting what a careless or hostile neighbour leaves where a file belongs:
// links, FIFOs, devices, private and read-only modes, giant sparse files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/kernel.h"
#include "support/Harness.h"

namespace {

// Each line the file functions report when they refuse a file, in order; cleared before every
// test.
std::vector<std::string> Refusals;
// The function passed to SetFileRefusalReporter: it appends the line it is given.
void RecordRefusal(const std::string& line) {
    Refusals.push_back(line);
}

class HostileFiles : public ::testing::Test {
  protected:
    // Refusals are cleared before the reporter is installed, so a test sees only the lines its own
    // calls produced.
    void SetUp() override {
        Refusals.clear();
        SetFileRefusalReporter(RecordRefusal);
        // An open that waits for a FIFO's other end would hang the test: it ends it instead.
        ::alarm(kHangSeconds);
    }
    // Cancels the pending alarm and removes the reporter, so neither reaches a later test.
    void TearDown() override {
        ::alarm(0);
        SetFileRefusalReporter(nullptr);
    }

    // lstat reports a link itself, not the file it points to, so tests can check that a link
    // stayed a link.
    static struct stat Status(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info;
    }
    // Keeps the permission and special bits and drops the file type, so a mode compares against
    // values like 0600.
    static mode_t ModeOf(const std::string& path) { return Status(path).st_mode & 07777; }
    // What the folder holds besides the names given: a temporary left behind shows here.
    size_t Entries() const { return ListDirectory(folder_.Path()).size(); }

    // How long the alarm gives a test before it ends it.
    static constexpr unsigned kHangSeconds = 20;
    // A fresh folder for each test; Entries counts what it holds.
    TempFolder folder_;
};

// A link named path + ".tmp" points at a file in another folder; the save must not write through
// it, and the link stays where it was.
TEST_F(HostileFiles, ALinkPlantedUnderTheOldTemporaryNameRedirectsNothing) {
    TempFolder elsewhere;
    const std::string victim = elsewhere / "victim";
    WriteTextFile(victim, "precious");
    const std::string path = folder_ / "control.cfg";
    WriteTextFile(path, "old");
    ASSERT_EQ(::symlink(victim.c_str(), (path + ".tmp").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new", 3)) << LastSaveFailure();
    EXPECT_EQ(ReadTextFile(path), "new");
    EXPECT_EQ(ReadTextFile(victim), "precious");
    // The planted link is still a link.
    EXPECT_TRUE(S_ISLNK(Status(path + ".tmp").st_mode));
}

// 251 'm's plus ".map" make 255 bytes, the longest name most Linux file systems allow, so no
// temporary can be named by adding to it.
TEST_F(HostileFiles, AFileWithTheLongestNameAFolderAllowsSavesAgainAndAgain) {
    const std::string name = std::string(251, 'm') + ".map";
    ASSERT_EQ(name.size(), 255u);
    for (const char* text : {"first", "second"}) {
        ASSERT_TRUE(WriteFileAtomically(folder_ / name, text, std::strlen(text)))
            << LastSaveFailure();
        EXPECT_EQ(ReadTextFile(folder_ / name), text);
    }
    // After two saves, only the file is in the folder: no temporary is left.
    EXPECT_EQ(Entries(), 1u);
}

// Each mode is set on an existing file; the save must keep it. A new file instead gets 0666 less
// the umask.
TEST_F(HostileFiles, ASaveKeepsTheFilesModeAndANewFileGetsTheUsualOne) {
    for (const mode_t mode : {0600, 0640, 0604, 0660, 0755}) {
        SCOPED_TRACE(mode);
        const std::string path = folder_ / "kept";
        WriteTextFile(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        ASSERT_TRUE(WriteFileAtomically(path, "new", 3)) << LastSaveFailure();
        EXPECT_EQ(ModeOf(path), mode);
        EXPECT_EQ(ReadTextFile(path), "new");
    }
    // umask only reads the mask by setting one, so the mask is set to 0 and then put back. With
    // mask 022, a new file gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_TRUE(WriteFileAtomically(folder_ / "fresh", "new", 3));
    EXPECT_EQ(ModeOf(folder_ / "fresh"), 0666 & ~mask);
}

// A 0444 file is refused with its message, and its content, mode and folder stay as they were.
TEST_F(HostileFiles, AReadOnlyFileIsRefusedEvenWhereTheProcessMayWriteAnything) {
    const std::string path = folder_ / "locked";
    WriteTextFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(WriteFileAtomically(path, "new", 3));
    EXPECT_EQ(LastSaveFailure(), "the file is read-only");
    EXPECT_EQ(ReadTextFile(path), "old");
    EXPECT_EQ(ModeOf(path), 0444u);
    EXPECT_EQ(Entries(), 1u);
}

// Runs only as root: the ids 4242 and 4343 are given away by chown and must survive the save along
// with mode 0600.
TEST_F(HostileFiles, ASaveKeepsTheFilesOwnerWhereTheProcessMaySetIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may give a file away";
    const std::string path = folder_ / "theirs";
    WriteTextFile(path, "old");
    ASSERT_EQ(::chown(path.c_str(), 4242, 4343), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomically(path, "new", 3)) << LastSaveFailure();
    const struct stat info = Status(path);
    EXPECT_EQ(info.st_uid, 4242u);
    EXPECT_EQ(info.st_gid, 4343u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// The user's relative link points at real/settings.cfg. The save writes the target in place, keeps
// its mode and the link, and leaves no temporary in either folder.
TEST_F(HostileFiles, ASaveThroughTheUsersOwnLinkReplacesTheFileItNamesBesideItself) {
    const std::string real = folder_ / "real/settings.cfg";
    WriteTextFile(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0600), 0);
    const std::string link = folder_ / "settings.cfg";
    ASSERT_EQ(::symlink("real/settings.cfg", link.c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(link, "new", 3)) << LastSaveFailure();
    EXPECT_TRUE(S_ISLNK(Status(link).st_mode));
    EXPECT_EQ(ReadTextFile(real), "new");
    EXPECT_EQ(ModeOf(real), 0600u);
    EXPECT_EQ(Entries(), 2u);
    EXPECT_EQ(ListDirectory(folder_ / "real").size(), 1u);
}

// Runs only as root: lchown gives the link to uid 4242, and the save must refuse it and leave the
// file it names unchanged.
TEST_F(HostileFiles, ALinkAnotherUserMadeIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may make another's link";
    TempFolder elsewhere;
    const std::string victim = elsewhere / "victim";
    WriteTextFile(victim, "precious");
    const std::string link = folder_ / "game.inf";
    ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), 4242, 4242), 0);
    EXPECT_FALSE(WriteFileAtomically(link, "new", 3));
    EXPECT_EQ(LastSaveFailure(), "the file is a link another user made");
    EXPECT_EQ(ReadTextFile(victim), "precious");
    EXPECT_TRUE(S_ISLNK(Status(link).st_mode));
}

// A child process becomes another user and saves to /dev/stdout, a link the system owns, which
// must still be followed.
TEST_F(HostileFiles, TheSystemsOwnLinksServeEveryUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process may become another user";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another user, whose standard output is a pipe of its own, names it as a file.
        int ends[2];
        // The group is changed first, while the process still has the right to change it; after
        // seteuid it would no longer have that right.
        if (::setegid(4242) != 0 || ::seteuid(4242) != 0 || ::pipe(ends) != 0 ||
            ::dup2(ends[1], STDOUT_FILENO) < 0)
            ::_exit(2);
        ::prctl(PR_SET_DUMPABLE, 1); // keeps /proc/self/fd the process's own
        // The save must reach the pipe now on standard output, through /dev/stdout.
        if (!WriteFileAtomically("/dev/stdout", "out", 3)) ::_exit(1);
        char got[4] = {};
        ::_exit(::read(ends[0], got, sizeof got) == 3 && std::strcmp(got, "out") == 0 ? 0 : 3);
    }
    int status = 0;
    // The parent waits for the child and expects it to have exited normally with code 0.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(HostileFiles, ADeviceOrAPipeTakesTheBytesAndIsNeverReplaced) {
    // The user's own link to the null device, and the device itself where one may be made.
    const std::string link = folder_ / "to-null";
    // A link to /dev/null takes the save, and neither the link nor the device is replaced.
    ASSERT_EQ(::symlink("/dev/null", link.c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(link, "gone", 4)) << LastSaveFailure();
    EXPECT_TRUE(S_ISLNK(Status(link).st_mode));
    EXPECT_TRUE(S_ISCHR(Status("/dev/null").st_mode));
    const std::string device = folder_ / "null";
    // Making a device node needs privilege; where mknod fails, this part is skipped.
    if (::mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
        ASSERT_TRUE(WriteFileAtomically(device, "gone", 4)) << LastSaveFailure();
        EXPECT_TRUE(S_ISCHR(Status(device).st_mode));
    }

    // Standard output named through /proc, as "pellorin-ctl text a.cfg /dev/stdout" does.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The pipe's write end named as /proc/self/fd/N; the five bytes must arrive on the read end.
    ASSERT_TRUE(WriteFileAtomically("/proc/self/fd/" + std::to_string(ends[1]), "piped", 5))
        << LastSaveFailure();
    char got[8] = {};
    EXPECT_EQ(::read(ends[0], got, sizeof got), 5);
    EXPECT_STREQ(got, "piped");
    ::close(ends[0]);
    ::close(ends[1]);

    // A FIFO with a reader at its other end.
    const std::string fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // O_NONBLOCK lets this open return at once, with no writer yet, so the FIFO has a reader when
    // the save opens it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(WriteFileAtomically(fifo, "queued", 6)) << LastSaveFailure();
    char queued[8] = {};
    EXPECT_EQ(::read(reader, queued, sizeof queued), 6);
    EXPECT_STREQ(queued, "queued");
    ::close(reader);
    EXPECT_TRUE(S_ISFIFO(Status(fifo).st_mode));
    EXPECT_EQ(Entries(), 3u);
}

// A FIFO with no reader fails the save at once with its message, and stays a FIFO.
TEST_F(HostileFiles, AFifoNobodyReadsFailsTheSaveAtOnce) {
    const std::string fifo = folder_ / "Levels.scr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(WriteFileAtomically(fifo, "table", 5));
    EXPECT_EQ(LastSaveFailure(), "nobody reads the pipe");
    EXPECT_TRUE(S_ISFIFO(Status(fifo).st_mode));
}

// Each reader refuses on its own, so the two calls give two identical refusal lines per path.
TEST_F(HostileFiles, ReadersRefuseWhatIsNotARegularFileAtOnceAndSaySo) {
    const std::string fifo = folder_ / "TUTORIAL.scr";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = folder_ / "zero.bmp";
    ASSERT_EQ(::symlink("/dev/zero", device.c_str()), 0);
    for (const std::string& path : {fifo, device}) {
        SCOPED_TRACE(path);
        Refusals.clear();
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(ReadWholeFile(path, bytes));
        HostFile file;
        EXPECT_FALSE(file.Open(path, HostFile::Mode::Read));
        EXPECT_EQ(Refusals, std::vector<std::string>(2, "Not a regular file, not read: " + path));
    }
}

// The reader's limit of 31916 bytes is inclusive: a file one gigabyte long is refused and left
// unread, and a file of exactly 31916 bytes is read.
TEST_F(HostileFiles, AFileLargerThanItsReaderTakesIsRefusedUnread) {
    const std::string path = folder_ / "game.inf";
    WriteTextFile(path, "");
    // A gigabyte that takes no room on the disk.
    ASSERT_EQ(::truncate(path.c_str(), off_t{1} << 30), 0);
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(ReadWholeFile(path, bytes, 31916));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(Refusals, (std::vector<std::string>{"File too large, not read: " + path +
                                                  " (1073741824 bytes, at most 31916)"}));
    // Exactly at the limit, the file is read in full.
    ASSERT_EQ(::truncate(path.c_str(), 31916), 0);
    EXPECT_TRUE(ReadWholeFile(path, bytes, 31916));
    EXPECT_EQ(bytes.size(), 31916u);
}

} // namespace
