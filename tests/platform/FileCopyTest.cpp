// A copy keeps permission bits, and a special file in the source's place
// neither blocks it nor is copied.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>

#include "platform/FileCopy.h"
#include "tests/support/TempFolder.h"

using namespace platform;
using testsupport::TempFolder;

namespace {

// The mask keeps the permission bits with setuid, setgid and sticky, and drops the file type. A
// missing file gives 0, which no check here expects.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

TEST(FileCopy, NewCopyTakesTheSourcesBitsAndAReplacedFileKeepsItsOwn) {
  TempFolder folder;
  testsupport::WriteFile(folder / "day.db", "private");
  ASSERT_EQ(::chmod((folder / "day.db").c_str(), 0600), 0);
  ASSERT_TRUE(CopyFileAtomically(folder / "day.db", folder / "day_bak.db"));
  EXPECT_EQ(ModeOf(folder / "day_bak.db"), 0600u);

  testsupport::WriteFile(folder / "day_new.db", "rebuilt");
  ASSERT_EQ(::chmod((folder / "day_new.db").c_str(), 0644), 0);
  ASSERT_TRUE(CopyFileAtomically(folder / "day_new.db", folder / "day.db"));
  EXPECT_EQ(testsupport::ReadFile(folder / "day.db"), "rebuilt");
  // The source has 0644, but the replaced file had 0600 and keeps it, so a rebuilt file does not
  // become readable to others.
  EXPECT_EQ(ModeOf(folder / "day.db"), 0600u);
}

TEST(FileCopy, FifoSourceIsRefusedWithoutBlocking) {
  TempFolder folder;
  const std::string fifo = folder / "05_1234_01.tav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Opening a FIFO for reading normally waits for a writer. A second thread lets the test notice
  // that after ten seconds instead of hanging with it.
  auto copy =
      std::async(std::launch::async, [&] { return CopyFileAtomically(fifo, folder / "05_1234.tav"); });
  if (copy.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Release the blocked open so that the test can end.
    const int writer = ::open(fifo.c_str(), O_RDWR);
    ::close(writer);
    // This leaves the test, and the future's destructor then waits for the thread, so the blocked
    // open has to be released first.
    FAIL() << "the copy blocked on a FIFO";
  }
  EXPECT_FALSE(copy.get());
  EXPECT_FALSE(testsupport::Exists(folder / "05_1234.tav"));
}

}  // namespace
