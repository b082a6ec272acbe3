// A recording's path that names a FIFO or a link: opening it neither blocks
// nor writes through the link.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "recovery/recfile/TavFile.h"
#include "tests/support/TempFolder.h"

namespace {

// Opens a FIFO and a symbolic link through CTavFile::Open. The FIFO open runs on another thread,
// so a hang shows as a timeout instead of stopping the test run, and both modes must refuse it.
// The link is accepted for reading only; its target then opens for writing, which ties the refusal
// to the link.
TEST(TavSpecialFileTest, FifoIsRefusedWithoutBlocking) {
  testsupport::TempFolder folder;
  const std::string fifo = folder / "05_1234.tav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (CTavFile::Mode mode : {CTavFile::Mode::ReadOnly, CTavFile::Mode::ReadWrite}) {
    auto opened = std::async(std::launch::async, [&] {
      CTavFile file;
      return file.Open(fifo, mode);
    });
    // The future of std::async waits for its task when destroyed, so a blocked open must be
    // released before the loop goes on.
    if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      ::close(::open(fifo.c_str(), O_RDWR));  // releases the blocked open
      ADD_FAILURE() << "the open blocked on a FIFO";
    }
    EXPECT_FALSE(opened.get());
  }
}

TEST(TavSpecialFileTest, LinkIsReadButNeverOpenedForWriting) {
  testsupport::TempFolder folder;
  testsupport::WriteFile(folder / "outside.tav", "recording");
  std::filesystem::create_symlink(folder / "outside.tav", folder / "05_1234.tav");
  CTavFile file;
  EXPECT_TRUE(file.Open(folder / "05_1234.tav", CTavFile::Mode::ReadOnly));
  EXPECT_FALSE(file.Open(folder / "05_1234.tav", CTavFile::Mode::ReadWrite));
  EXPECT_TRUE(file.Open(folder / "outside.tav", CTavFile::Mode::ReadWrite));
}

}  // namespace
