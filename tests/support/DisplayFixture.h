// A display set up by the real DxInit on the headless backend, inside a scratch folder, for the
// display and image tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/DirectText.h"
#include "display/DxUse.h"
#include "display/UColors.h"
#include "modes/PrMessages.h"
#include "modes/UModes.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/kernel.h"
#include "resources/data5.h"
#include "services/Ulog.h"
#include "support/DisplayUnits.h"
#include "support/Harness.h"

// Scratch folder made current, headless backend installed; StartDisplay runs DxInit.
class DisplayTest : public ::testing::Test {
  protected:
    virtual HeadlessBackend::Options BackendOptions() const { return {}; }

    void SetUp() override {
        home_ = GetCurrentDirectory();
        backend_ = &InstallHeadlessBackend(BackendOptions());
        ASSERT_TRUE(SetCurrentDirectory(folder_.Path()));
        InitDisplayUnits();
    }
    void TearDown() override {
        FinalizeDisplay();
        SetCurrentDirectory(home_);
    }

    void StartDisplay() { DxInit(MakeTestWindow()); }

    // Writes a file below the scratch folder, making its folders.
    void Put(const std::string& path, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(WriteFileAtomically(path, bytes.data(), bytes.size())) << path;
    }
    void Put(const std::string& path, const std::string& text) {
        Put(path, std::vector<uint8_t>(text.begin(), text.end()));
    }

    static uint16_t PixelAt(const Surface& surface, int x, int y) { return surface->Row(y)[x]; }

    TempFolder folder_;
    std::string home_;
    HeadlessBackend* backend_ = nullptr;
};

// Runs `body` in a child process on a fresh display inside `folder`; the child's log, error
// report and message boxes are then files of that folder ("Log.txt", "Error.rep", "boxes.txt").
inline ChildRun RunDisplayChild(const TempFolder& folder, const std::function<void()>& body,
                                HeadlessBackend::Options options = {}) {
    return RunInChild(
        folder.Path(), options,
        [](HeadlessBackend& backend) {
            backend.OnExit([&backend](int) {
                std::string text;
                for (const auto& [caption, message] : backend.MessageBoxes())
                    text += caption + ": " + message + "\n";
                WriteFileAtomically("boxes.txt", text.data(), text.size());
            });
        },
        [&body] {
            InitDisplayUnits();
            body();
        });
}
