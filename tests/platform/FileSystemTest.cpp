/*
 * Checks the path queries and the remove and rename functions against real files, folders and
 * symbolic links in a temporary folder. The queries run over one table, where each row is an entry
 * made beforehand and the answers expected for it. Removing and renaming are tried first with real
 * errors, then with an injected fault, and last without one on the same file, which shows that the
 * fault changed nothing.
 */
#include "platform/FileSystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/FileFaults.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

TEST(FileSystem, WhatAPathNamesWithAndWithoutFollowingLinks) {
  TempFolder temp;
  testsupport::WriteFile(temp / "file", "x");
  std::filesystem::create_directory(temp / "folder");
  ASSERT_EQ(::symlink((temp / "file").c_str(), (temp / "link").c_str()), 0);
  ASSERT_EQ(::symlink((temp / "folder").c_str(), (temp / "folderlink").c_str()), 0);
  ASSERT_EQ(::symlink((temp / "nowhere").c_str(), (temp / "dangling").c_str()), 0);
  // exists, regular and folder follow a link, while entry and regularEntry look at the name
  // itself. A link to a file is therefore regular but no regular entry, and a dangling link is an
  // entry that does not exist.
  struct Case {
    const char* name;
    bool exists, entry, regular, regularEntry, folder;
  } cases[] = {
      {"file", true, true, true, true, false},        {"folder", true, true, false, false, true},
      {"link", true, true, true, false, false},       {"folderlink", true, true, false, false, true},
      {"dangling", false, true, false, false, false}, {"missing", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    const std::string path = temp / c.name;
    EXPECT_EQ(platform::PathExists(path), c.exists) << c.name;
    EXPECT_EQ(platform::EntryExists(path), c.entry) << c.name;
    EXPECT_EQ(platform::IsRegularFile(path), c.regular) << c.name;
    EXPECT_EQ(platform::IsRegularEntry(path), c.regularEntry) << c.name;
    EXPECT_EQ(platform::IsFolder(path), c.folder) << c.name;
  }
}

TEST(FileSystem, RemoveAndRenameReportFailuresAndInjectedFaults) {
  TempFolder temp;
  testsupport::WriteFile(temp / "a", "a");
  std::filesystem::create_directory(temp / "folder");
  EXPECT_FALSE(platform::RemoveFile(temp / "folder"));
  EXPECT_FALSE(platform::RemoveFile(temp / "missing"));
  EXPECT_FALSE(platform::RenameFile(temp / "missing", temp / "b"));
  {
    // Fails the first rename only while this block lasts; the same call succeeds after it.
    platform::ScopedFileFaults faults({1, platform::FileOp::Rename, false});
    EXPECT_FALSE(platform::RenameFile(temp / "a", temp / "b"));
  }
  EXPECT_TRUE(testsupport::Exists(temp / "a"));
  EXPECT_TRUE(platform::RenameFile(temp / "a", temp / "b"));
  EXPECT_EQ(testsupport::ReadFile(temp / "b"), "a");
  {
    // The fault must leave the file in place, so that the removal below still finds it.
    platform::ScopedFileFaults faults({1, platform::FileOp::Delete, false});
    EXPECT_FALSE(platform::RemoveFile(temp / "b"));
  }
  EXPECT_TRUE(testsupport::Exists(temp / "b"));
  EXPECT_TRUE(platform::RemoveFile(temp / "b"));
  EXPECT_FALSE(testsupport::Exists(temp / "b"));
}

}  // namespace
