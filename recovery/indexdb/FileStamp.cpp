#include "recovery/indexdb/FileStamp.h"

#include <filesystem>
#include <system_error>

namespace idxdb {

FileStamp FileStamp::Of(const std::string& path) {
  FileStamp stamp;
  std::error_code ec;
  const std::filesystem::path file(path);
  stamp.size = std::filesystem::file_size(file, ec);
  if (ec) return FileStamp{};
  const auto modified = std::filesystem::last_write_time(file, ec);
  if (ec) return FileStamp{};
  stamp.modified = static_cast<int64_t>(modified.time_since_epoch().count());
  stamp.exists = true;
  return stamp;
}

}  // namespace idxdb
