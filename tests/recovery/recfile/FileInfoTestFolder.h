#pragma once
// A fresh temporary folder per test, removed with everything in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/TempFolder.h"

class FileInfoTestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    m_root = testsupport::MakeTempFolder("fileinfo_");
    ASSERT_FALSE(m_root.empty());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
  }
  std::string PathOf(const std::string& name) const { return (m_root / name).string(); }

  std::filesystem::path m_root;
};
