// mp4spvd::BitReader: bit-by-bit reads of a byte range that never pass its end.
#include "recovery/recfile/mp4spvd/BitReader.h"

namespace mp4spvd {

bool BitReader::Read(int bits, uint32_t& value) {
  if (bits < 0 || bits > 32 || static_cast<size_t>(bits) > BitsLeft()) return false;
  uint32_t result = 0;
  for (int i = 0; i < bits; ++i) {
    const uint8_t byte = m_data[m_bitPos / 8];
    const int bit = (byte >> (7 - static_cast<int>(m_bitPos % 8))) & 1;
    result = (result << 1) | static_cast<uint32_t>(bit);
    ++m_bitPos;
  }
  value = result;
  return true;
}

bool BitReader::ReadMarker() {
  uint32_t bit = 0;
  return Read(1, bit) && bit == 1;
}

bool BitReader::Skip(int bits) {
  uint32_t ignored = 0;
  while (bits > 32) {
    if (!Read(32, ignored)) return false;
    bits -= 32;
  }
  return Read(bits, ignored);
}

}  // namespace mp4spvd
