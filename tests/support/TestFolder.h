// A fixture giving each test its own temporary folder, made current for the test's duration.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/kernel.h"
#include "support/Harness.h"

class TestFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = GetCurrentDirectory();
        folder_ = std::make_unique<TempFolder>();
        ASSERT_TRUE(SetCurrentDirectory(folder_->Path()));
    }
    void TearDown() override {
        SetCurrentDirectory(home_);
        folder_.reset();
    }

    const std::string& Folder() const { return folder_->Path(); }

  private:
    std::string home_;
    std::unique_ptr<TempFolder> folder_;
};
