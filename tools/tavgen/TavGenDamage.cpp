// Damage of the kinds the repair mends or the check rejects.
#include <cstring>

#include "tools/tavgen/TavGen.h"

namespace tavgen {
namespace {

// Damages the bytes of a recording in memory, one kind per call. ApplyDamage decodes the header,
// looks up a video entry's table row through ReadVideoEntry where the kind aims at one entry, then
// cuts, overwrites or inserts bytes or patches a field with PutI32. Row offsets count from
// data_offset, so a place in the data is the sum of both. kNames serves the lookup from kind to
// name and back, so a new kind needs a row there as well as a case in ApplyDamage.
struct DamageName {
  Damage damage;
  const char* name;
};

constexpr DamageName kNames[] = {
    {Damage::None, "none"},
    {Damage::ShortHeader, "short-header"},
    {Damage::HeaderOnly, "header-only"},
    {Damage::TablesBeyondData, "tables-beyond-data"},
    {Damage::FileEndZero, "file-end-zero"},
    {Damage::TrailingBytes, "trailing"},
    {Damage::OverwrittenEntry, "overwritten-entry"},
    {Damage::BrokenChain, "broken-chain"},
    {Damage::WrongCodec, "wrong-codec"},
    {Damage::WrongDataOffset, "wrong-data-offset"},
    {Damage::AbsurdCount, "absurd-count"},
    {Damage::NegativeCount, "negative-count"},
    {Damage::VideoGap, "video-gap"},
};

constexpr size_t kVideoGapBytes = 64;

// Stores the value low byte first, so -5 becomes FB FF FF FF. The four bytes must already lie
// inside `bytes`.
void PutI32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  for (size_t i = 0; i < 4; ++i)
    bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

// False for an index outside the table or a row that the bytes do not hold in full; `entry` is
// then left untouched.
bool ReadVideoEntry(const std::vector<uint8_t>& bytes, const _struct_file_header& header, int index,
                    _struct_video_index& entry) {
  if (index < 0 || index >= header.video_count) return false;
  const size_t at = kTavHeaderSize + static_cast<size_t>(index) * kTavVideoIndexSize;
  if (at + kTavVideoIndexSize > bytes.size()) return false;
  DecodeVideoIndex(bytes.data() + at, entry);
  return true;
}

}  // namespace

// Every false return comes before the first change, so a refused call leaves `bytes` as they were.
bool ApplyDamage(std::vector<uint8_t>& bytes, Damage damage, int param) {
  if (bytes.size() < kTavHeaderSize) return false;
  _struct_file_header header;
  DecodeFileHeader(bytes.data(), header);
  _struct_video_index entry;
  switch (damage) {
    case Damage::None: return true;
    case Damage::ShortHeader: bytes.resize(40); return true;
    case Damage::HeaderOnly: bytes.resize(static_cast<size_t>(header.data_offset)); return true;
    case Damage::TablesBeyondData:
      // With 10 entries and `param` 3 the cut falls at the start of entry 7, so entries 0 to 6
      // keep their data. A `param` of 0 would name row 10, one past the table.
      if (param < 1 || !ReadVideoEntry(bytes, header, header.video_count - param, entry)) return false;
      bytes.resize(static_cast<size_t>(header.data_offset) + static_cast<size_t>(entry.offset));
      return true;
    case Damage::FileEndZero: std::memset(bytes.data() + 16, 0, 8); return true;
    case Damage::TrailingBytes:
      // Without a positive `param`, as when the command line gives no number, 500 bytes are
      // appended.
      bytes.insert(bytes.end(), static_cast<size_t>(param > 0 ? param : 500), 0xA5);
      return true;
    case Damage::OverwrittenEntry: {
      if (!ReadVideoEntry(bytes, header, param, entry)) return false;
      const size_t at = static_cast<size_t>(header.data_offset) + static_cast<size_t>(entry.offset);
      // A shorter entry is overwritten only to its own end, so the entry behind it stays intact.
      const size_t count = entry.size < 16 ? static_cast<size_t>(entry.size) : 16;
      if (at + count > bytes.size()) return false;
      std::memset(bytes.data() + at, 0xEE, count);
      return true;
    }
    case Damage::BrokenChain:
      if (param < 1 || !ReadVideoEntry(bytes, header, param, entry)) return false;
      // Only the offset in the table row changes; the data stays where it is.
      PutI32(bytes, kTavHeaderSize + static_cast<size_t>(param) * kTavVideoIndexSize, entry.offset + 1);
      return true;
    case Damage::WrongCodec: bytes[4] = 7; return true;
    case Damage::WrongDataOffset: PutI32(bytes, 0, header.codec == 0 ? 16384 : 65536); return true;
    case Damage::AbsurdCount: PutI32(bytes, 60, 0x7fffffff); return true;
    case Damage::NegativeCount: PutI32(bytes, 60, -5); return true;
    case Damage::VideoGap: {
      if (param < 1 || !ReadVideoEntry(bytes, header, param, entry)) return false;
      const size_t at = static_cast<size_t>(header.data_offset) + static_cast<size_t>(entry.offset);
      if (at > bytes.size()) return false;
      // The insertion point lies in the data area, behind the table, so the rows patched below
      // have not moved.
      bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), kVideoGapBytes, 0);
      for (int i = param; i < header.video_count; ++i) {
        ReadVideoEntry(bytes, header, i, entry);
        PutI32(bytes, kTavHeaderSize + static_cast<size_t>(i) * kTavVideoIndexSize,
               entry.offset + static_cast<int32_t>(kVideoGapBytes));
      }
      return true;
    }
  }
  return false;
}

const char* DamageName(Damage damage) {
  for (const auto& entry : kNames) {
    if (entry.damage == damage) return entry.name;
  }
  return "none";
}

bool ParseDamage(const std::string& name, Damage& damage) {
  for (const auto& entry : kNames) {
    if (name == entry.name) {
      damage = entry.damage;
      return true;
    }
  }
  return false;
}

}  // namespace tavgen
