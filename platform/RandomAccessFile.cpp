// The parts of the random-access file that make no system call.
#include "platform/RandomAccessFile.h"

namespace platform {

RandomAccessFile::~RandomAccessFile() { Close(); }

RandomAccessFile::RandomAccessFile(RandomAccessFile&& other) noexcept : m_handle(other.m_handle) {
  other.m_handle = -1;
}

RandomAccessFile& RandomAccessFile::operator=(RandomAccessFile&& other) noexcept {
  if (this != &other) {
    Close();
    m_handle = other.m_handle;
    other.m_handle = -1;
  }
  return *this;
}

bool RandomAccessFile::Open(const std::string& path, Access access, int64_t& length) {
  FileStamp stamp;
  if (!Open(path, access, stamp)) return false;
  length = stamp.length;
  return true;
}

}  // namespace platform
