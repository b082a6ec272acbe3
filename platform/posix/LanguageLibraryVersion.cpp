/*
 * Reads a version record from an ELF file without loading it as a library. ReadFileVersionRecord
 * finds the section by name through the section table, checks the record's magic and decodes its
 * fields. Offsets and sizes come from the file itself, so file reads go through FileReader, which
 * refuses ranges past the end, and the name table's size is capped before memory is reserved. A
 * failure returns false with the record at its defaults.
 */
#include "platform/LanguageLibraryVersion.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "platform/posix/UniqueFd.h"

namespace platform {
namespace {

// Layout of the record that cmake/Version.cmake puts into ".tav_version".
constexpr char kSectionName[] = ".tav_version";
constexpr char kRecordMagic[8] = {'T', 'A', 'V', 'V', 'E', 'R', '1', '\0'};
constexpr size_t kPrivateBuildBytes = 128;
// 8 magic bytes, four 2-byte version numbers, four 2-byte slots of which three are read, and 128
// bytes of text: 152 in all.
constexpr size_t kRecordBytes = 8 + 4 * 2 + 4 * 2 + kPrivateBuildBytes;
constexpr uint64_t kMaxNameTableBytes = 1 << 20;

class FileReader {
 public:
  // The size stays 0 when the open fails or the path is no regular file, so Read then refuses any
  // byte asked for.
  explicit FileReader(const std::string& path) : m_fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat info {};
    if (m_fd.Valid() && fstat(m_fd.Get(), &info) == 0 && S_ISREG(info.st_mode))
      m_size = static_cast<uint64_t>(info.st_size);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader() = default;

  // Reads exactly `length` bytes at `offset`; false when they are not all there.
  bool Read(uint64_t offset, uint64_t length, void* out) const {
    // Comparing with m_size - offset avoids a sum that could overflow. With 100 bytes, offset 90
    // and length 20, 20 is more than the 10 left, so the read is refused.
    if (!m_fd.Valid() || offset > m_size || length > m_size - offset) return false;
    auto* bytes = static_cast<char*>(out);
    uint64_t done = 0;
    while (done < length) {
      ssize_t n = pread(m_fd.Get(), bytes + done, length - done, static_cast<off_t>(offset + done));
      // Zero means the file has shrunk since its size was taken.
      if (n <= 0) return false;
      done += static_cast<uint64_t>(n);
    }
    return true;
  }

 private:
  UniqueFd m_fd;
  uint64_t m_size = 0;
};

struct Section {
  uint32_t name = 0;
  uint32_t type = 0;
  uint64_t offset = 0;
  uint64_t size = 0;
};

// The 32-bit and 64-bit headers share field names but not widths, so one body serves both and
// widens the values into Section.
template <typename Ehdr, typename Shdr>
bool ReadSections(const FileReader& file, std::vector<Section>& sections, uint32_t& nameIndex) {
  Ehdr header{};
  if (!file.Read(0, sizeof(header), &header)) return false;
  // The loop below steps by sizeof(Shdr), so a table with another entry size would be read out of
  // step.
  if (header.e_shoff == 0 || header.e_shnum == 0 || header.e_shentsize != sizeof(Shdr)) return false;
  // FindRecordSection indexes the sections with this value unchecked.
  if (header.e_shstrndx >= header.e_shnum) return false;
  uint64_t tableBytes = uint64_t{header.e_shnum} * sizeof(Shdr);
  uint64_t tableEnd = header.e_shoff + tableBytes;
  if (tableEnd < header.e_shoff) return false;  // wraps around
  nameIndex = header.e_shstrndx;
  sections.resize(header.e_shnum);
  for (uint32_t i = 0; i < header.e_shnum; ++i) {
    Shdr entry{};
    if (!file.Read(header.e_shoff + uint64_t{i} * sizeof(Shdr), sizeof(Shdr), &entry)) return false;
    sections[i] = Section{entry.sh_name, entry.sh_type, entry.sh_offset, entry.sh_size};
  }
  return true;
}

bool FindRecordSection(const FileReader& file, Section& found) {
  unsigned char ident[EI_NIDENT] = {};
  if (!file.Read(0, sizeof(ident), ident)) return false;
  // Headers are copied into structs without swapping bytes, so only little-endian files are taken.
  if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB) return false;
  std::vector<Section> sections;
  uint32_t nameIndex = 0;
  bool ok = ident[EI_CLASS] == ELFCLASS64   ? ReadSections<Elf64_Ehdr, Elf64_Shdr>(file, sections, nameIndex)
            : ident[EI_CLASS] == ELFCLASS32 ? ReadSections<Elf32_Ehdr, Elf32_Shdr>(file, sections, nameIndex)
                                            : false;
  if (!ok) return false;
  const Section& names = sections[nameIndex];
  if (names.size == 0 || names.size > kMaxNameTableBytes) return false;
  std::vector<char> nameTable(names.size);
  if (!file.Read(names.offset, names.size, nameTable.data())) return false;
  // Forces an end, so strcmp stops inside the table even when the last name lacks its zero.
  nameTable.back() = '\0';
  for (const Section& section : sections) {
    // A name offset beyond the table would index past the buffer. A SHT_NOBITS section has no
    // bytes in the file to read.
    if (section.name >= nameTable.size() || section.type == SHT_NOBITS) continue;
    if (std::strcmp(&nameTable[section.name], kSectionName) == 0) {
      found = section;
      return true;
    }
  }
  return false;
}

// Low byte first, whatever the host's order or the alignment: 0x34 0x12 gives 0x1234.
uint16_t Read16(const unsigned char* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

}  // namespace

bool ReadFileVersionRecord(const std::string& path, FileVersionRecord& record) {
  record = FileVersionRecord{};
  FileReader file(path);
  Section section;
  // A longer section is accepted; only its first 152 bytes are read.
  if (!FindRecordSection(file, section) || section.size < kRecordBytes) return false;
  unsigned char bytes[kRecordBytes];
  if (!file.Read(section.offset, kRecordBytes, bytes)) return false;
  if (std::memcmp(bytes, kRecordMagic, sizeof(kRecordMagic)) != 0) return false;
  const unsigned char* field = bytes + sizeof(kRecordMagic);
  for (size_t i = 0; i < 4; ++i) record.version[i] = Read16(field + 2 * i);
  field += 8;
  record.hasTranslation = Read16(field) != 0;
  record.language = Read16(field + 2);
  record.codePage = Read16(field + 4);
  field += 8;
  const char* text = reinterpret_cast<const char*>(field);
  // A text that fills all 128 bytes has no closing zero, so the search for one must be bounded.
  record.privateBuild.assign(text, strnlen(text, kPrivateBuildBytes));
  return true;
}

}  // namespace platform
