// A FIFO in the place of a profile file neither blocks its reading nor is
// replaced by a write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(AtomicFile, FifoIsNeitherReadNorReplaced) {
  testsupport::TempFolder folder;
  const std::string fifo = folder / "config4.ini";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  auto read = std::async(std::launch::async, [&] {
    std::string text;
    return platform::ReadWholeFile(fifo, text);
  });
  if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ::close(::open(fifo.c_str(), O_RDWR));  // releases the blocked open
    ADD_FAILURE() << "the read blocked on a FIFO";
  }
  EXPECT_FALSE(read.get());
  EXPECT_FALSE(platform::WritePrivateProfileStringA("MAIN", "RepairDate", "RepairOK", fifo));
  EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

}  // namespace
