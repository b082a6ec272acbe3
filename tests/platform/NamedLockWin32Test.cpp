// The single-instance rule through a Win32 mutex.
#include <gtest/gtest.h>

#include "platform/NamedLock.h"

using namespace platform;

namespace {

const char kName[] = "Global\\KorvaneRebuild4Mutex-RbTest";

TEST(NamedLockWin32Test, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  // Starts as true so that the check below proves the call has written it.
  bool held = true;
  std::unique_ptr<NamedLock> first = CreateNamedLock(kName, &held);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(held);

  EXPECT_EQ(CreateNamedLock(kName, &held), nullptr);
  EXPECT_TRUE(held);

  // The name is free again only once the first holder is destroyed.
  first.reset();
  std::unique_ptr<NamedLock> again = CreateNamedLock(kName, &held);
  EXPECT_NE(again, nullptr);
  EXPECT_FALSE(held);
}

TEST(NamedLockWin32Test, PlainHandleIsReleasedAndCleared) {
  // release() ends the unique_ptr's ownership, so the plain handle must be closed by hand. Taking
  // the name again at the end shows that it was.
  void* handle = CreateNamedLock(kName).release();
  ASSERT_NE(handle, nullptr);
  CloseNamedLockHandle(handle);
  EXPECT_EQ(handle, nullptr);
  EXPECT_NE(CreateNamedLock(kName), nullptr);
}

}  // namespace
