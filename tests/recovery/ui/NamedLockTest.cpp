/*
 * Checks two kinds of lock that have one holder at a time: named locks, kept under the folder
 * given by TAV4_LOCK_DIR, and a lock on a file path the caller picks. A second attempt does not
 * wait but reports that the lock is held. A lock folder open to other users, or a path that is not
 * a regular file, gives no lock.
 */
#include "platform/NamedLock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/FileLock.h"

namespace fs = std::filesystem;

namespace {

class NamedLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel test runs apart, and a folder left by an earlier run is
    // removed before the variable points to it.
    folder = fs::temp_directory_path() / ("ui_locks_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    ::setenv("TAV4_LOCK_DIR", folder.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("TAV4_LOCK_DIR");
    fs::remove_all(folder);
  }
  fs::path folder;
};

TEST_F(NamedLockTest, OneHolderAtATimeUntilReleased) {
  bool held = true;
  auto first = platform::CreateNamedLock("Global\\KorvaneRebuild4Mutex", &held);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(held);
  EXPECT_EQ(platform::CreateNamedLock("Global\\KorvaneRebuild4Mutex", &held), nullptr);
  EXPECT_TRUE(held);
  EXPECT_NE(platform::CreateNamedLock("OtherName"), nullptr);

  // release() gives up ownership without closing, so the name stays locked until
  // CloseNamedLockHandle, which also sets the caller's handle to null.
  void* handle = first.release();
  platform::CloseNamedLockHandle(handle);
  EXPECT_EQ(handle, nullptr);
  EXPECT_NE(platform::CreateNamedLock("Global\\KorvaneRebuild4Mutex", &held), nullptr);
}

TEST_F(NamedLockTest, NamesStayInsideTheFolder) {
  auto lock = platform::CreateNamedLock("../../escape/..");
  ASSERT_NE(lock, nullptr);
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().parent_path(), folder);
    EXPECT_EQ(entry.path().filename().string().find('/'), std::string::npos);
  }
  // Joined to the folder unchanged, the name would reach escape two levels up.
  EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "escape"));
}

TEST_F(NamedLockTest, AnOpenUserFolderIsRefused) {
  fs::create_directories(folder);
  ::chmod(folder.c_str(), 0777);
  // Starting from true shows that a refusal resets held, which separates it from a lock held
  // elsewhere.
  bool held = true;
  EXPECT_EQ(platform::CreateNamedLock("Mine", &held), nullptr);
  EXPECT_FALSE(held);
}

}  // namespace

namespace {

TEST(ExclusiveFileLockTest, OneHolderAtATimeAndTheFileStays) {
  const fs::path folder = fs::temp_directory_path() / ("ui_filelock_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string path = (folder / ".lock").string();
  platform::ExclusiveFileLock first, second;
  EXPECT_EQ(first.Take(path), platform::LockFileResult::Taken);
  EXPECT_EQ(second.Take(path), platform::LockFileResult::Busy);  // also inside one process
  first.Release();
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(second.Take(path), platform::LockFileResult::Taken);
  EXPECT_TRUE(second.Held());

  // Not a regular file: no lock, no hang, nothing followed or changed.
  fs::create_directories(folder / "dir");
  fs::create_symlink(folder / "elsewhere", folder / "link");
  ::mkfifo((folder / "fifo").c_str(), 0600);
  for (const char* name : {"dir", "link", "fifo"}) {
    platform::ExclusiveFileLock odd;
    EXPECT_EQ(odd.Take((folder / name).string()), platform::LockFileResult::Failed) << name;
    EXPECT_FALSE(odd.Held());
  }
  // Opening the dangling link with creation would have made its target.
  EXPECT_FALSE(fs::exists(folder / "elsewhere"));
  fs::remove_all(folder);
}

}  // namespace
