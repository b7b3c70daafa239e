// The mixer on the players' backend: SDL's disk audio driver writes what the device was given.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "imx/Imix.h"
#include "platform/kernel.h"
#include "platform/sdl/SdlBackend.h"
#include "support/Harness.h"

namespace {

TEST(ImixOnSdl, MusicReachesTheDiskDriverAndTheDeviceClosesCleanly) {
    TempFolder folder;
    const std::string output = folder / "device.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    InstallBackend(std::make_unique<SdlBackend>());

    ASSERT_TRUE(ImixInit(10, 50, 8));
    ASSERT_TRUE(ImixStartMixer(1));
    const int music = ImixLoadModule((RuntimeDir() + "/audio/music.imx").c_str(), 0);
    ASSERT_NE(music, 0);
    ASSERT_TRUE(ImixPlayModule(music, true));
    // The disk driver runs on its own thread at about the device's pace.
    Sleep(600);
    EXPECT_TRUE(ImixStopModule());
    EXPECT_TRUE(ImixStopMixer());
    EXPECT_TRUE(ImixUninit());

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(ReadWholeFile(output, bytes));
    ASSERT_GT(bytes.size(), 4096u);
    size_t sounding = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) sounding += (bytes[i] | bytes[i + 1]) != 0;
    EXPECT_GT(sounding, bytes.size() / 8);
}

} // namespace
