// pellorin-ctl meeting what is not a plain file of the user's: private and read-only modes,
// links, devices, pipes and FIFOs where a control file or an output belongs.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>

#include "ControlFixture.h"
#include "support/Harness.h"

namespace {

// The exit code of a finished child, from std::system's wait status.
constexpr int kExitCodeShift = 8;
// What `timeout` exits with when the command had to be stopped.
constexpr int kTimedOut = 124;

class CtlFileKinds : public ControlFileTest {
  protected:
    // Runs the tool, stopped after a few seconds: a tool that waits on a FIFO must fail the
    // test, not hang it. Its output goes to "out.txt", its messages to "err.txt".
    static int Ctl(const std::string& arguments) {
        const std::string tool = RuntimeDir() + "/pellorin-ctl";
        const int status = std::system(
            ("timeout 10 \"" + tool + "\" " + arguments + " >out.txt 2>err.txt").c_str());
        return status >> kExitCodeShift;
    }
    static struct stat Status(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info;
    }
};

constexpr const char* kSettings = "; settings of the test, long enough for the reader\r\n"
                                  "Width 640\r\n";

TEST_F(CtlFileKinds, SetKeepsAPrivateFilePrivateAndRefusesAReadOnlyOne) {
    Put("private.cfg", kSettings);
    ASSERT_EQ(::chmod("private.cfg", 0600), 0);
    ASSERT_EQ(Ctl("set private.cfg width 800"), 0) << Text("err.txt");
    EXPECT_EQ(Status("private.cfg").st_mode & 07777, 0600u);
    EXPECT_NE(Text("private.cfg").find("800"), std::string::npos);

    Put("locked.cfg", kSettings);
    ASSERT_EQ(::chmod("locked.cfg", 0444), 0);
    EXPECT_EQ(Ctl("set locked.cfg width 800"), 1);
    EXPECT_EQ(Text("locked.cfg"), kSettings);
    EXPECT_EQ(Status("locked.cfg").st_mode & 07777, 0444u);
}

TEST_F(CtlFileKinds, SetThroughTheUsersLinkUpdatesTheFileItNames) {
    Put("real.cfg", kSettings);
    ASSERT_EQ(::symlink("real.cfg", "link.cfg"), 0);
    ASSERT_EQ(Ctl("set link.cfg width 800"), 0) << Text("err.txt");
    EXPECT_TRUE(S_ISLNK(Status("link.cfg").st_mode));
    EXPECT_NE(Text("real.cfg").find("800"), std::string::npos);
}

TEST_F(CtlFileKinds, TextIntoADeviceWritesThroughItAndLeavesItADevice) {
    Put("a.cfg", kSettings);
    ASSERT_EQ(::symlink("/dev/null", "null-link"), 0);
    EXPECT_EQ(Ctl("text a.cfg null-link"), 0) << Text("err.txt");
    EXPECT_TRUE(S_ISLNK(Status("null-link").st_mode));
    if (::mknod("null", S_IFCHR | 0666, makedev(1, 3)) == 0) {
        EXPECT_EQ(Ctl("text a.cfg null"), 0) << Text("err.txt");
        EXPECT_TRUE(S_ISCHR(Status("null").st_mode));
    }
    // Standard output named as a file, through a link of the test's own: a writer that replaced
    // what it is given would replace the link here, never the system's /dev/stdout.
    ASSERT_EQ(::symlink("/proc/self/fd/1", "stdout-link"), 0);
    EXPECT_EQ(Ctl("text a.cfg stdout-link"), 0) << Text("err.txt");
    EXPECT_NE(Text("out.txt").find("640"), std::string::npos);
    EXPECT_TRUE(S_ISLNK(Status("stdout-link").st_mode));
}

TEST_F(CtlFileKinds, AFifoWhereAControlFileBelongsFailsAtOnce) {
    ASSERT_EQ(::mkfifo("fifo.cfg", 0600), 0);
    EXPECT_EQ(Ctl("get fifo.cfg width"), 1);
    Put("includes.cfg", "; a file that includes a FIFO\r\nWidth 640\r\n$Include fifo.cfg\r\n");
    const int included = Ctl("get includes.cfg width");
    EXPECT_NE(included, kTimedOut);
    EXPECT_TRUE(S_ISFIFO(Status("fifo.cfg").st_mode));
}

} // namespace
