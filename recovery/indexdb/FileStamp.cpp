#include "recovery/indexdb/FileStamp.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/FileSystem.h"

namespace idxdb {
namespace {

constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes

struct FileCloser {
  void operator()(std::FILE* file) const { (void)std::fclose(file); }  // only read: closing loses nothing
};

bool ReadHeader(const std::string& path, std::array<unsigned char, 100>& header) {
  std::unique_ptr<std::FILE, FileCloser> file(platform::OpenFileForReading(path));
  // A file with fewer than 100 bytes, an empty one included, counts as unreadable.
  return file && std::fread(header.data(), 1, header.size(), file.get()) == header.size();
}

}  // namespace

bool FileStamp::ShowsEveryCommit() const {
  // Bytes 18 and 19 are 1 in rollback-journal mode, 2 in WAL mode.
  return exists && std::memcmp(header.data(), kMagic, sizeof kMagic) == 0 && header[18] == 1 &&
         header[19] == 1;
}

FileStamp FileStamp::Of(const std::string& path) {
  FileStamp stamp;
  if (!platform::FileStampOf(path, stamp.file)) return FileStamp{};
  if (!ReadHeader(path, stamp.header)) return FileStamp{};
  stamp.exists = true;
  return stamp;
}

bool ReadChangeCounter(const std::string& path, uint32_t& counter) {
  FileStamp stamp;
  if (!ReadHeader(path, stamp.header)) return false;
  // ShowsEveryCommit tests this flag first, while size and time stay zero because it ignores them.
  stamp.exists = true;
  if (!stamp.ShowsEveryCommit()) return false;
  const auto& h = stamp.header;
  // Stored with the highest byte first: bytes 0, 0, 1, 2 give 258.
  counter = (uint32_t{h[24]} << 24) | (uint32_t{h[25]} << 16) | (uint32_t{h[26]} << 8) | h[27];
  return true;
}

}  // namespace idxdb
