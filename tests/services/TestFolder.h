// A scratch folder per test, made current for the test's duration and emptied before and after.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/kernel.h"

class TestFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        home_ = GetCurrentDirectory();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name)
            if (c == '\\' || c == '/') c = '_';
        folder_ = home_ + "/scratch_services/" + name;
        ASSERT_TRUE(CreateDirectory(folder_));
        EmptyFolder(folder_);
        ASSERT_TRUE(SetCurrentDirectory(folder_));
    }
    void TearDown() override {
        SetCurrentDirectory(home_);
        EmptyFolder(folder_);
    }

    const std::string& Folder() const { return folder_; }

  private:
    // The platform layer deletes files only, so emptied folders stay behind and are reused.
    static void EmptyFolder(const std::string& path) {
        for (const DirectoryEntry& entry : ListDirectory(path)) {
            const std::string full = path + "/" + entry.name;
            if (entry.isDirectory) {
                EmptyFolder(full);
            } else {
                DeleteFile(full);
            }
        }
    }

    std::string home_;
    std::string folder_;
};
