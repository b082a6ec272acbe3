#pragma once
// Reads a byte range bit by bit, most significant bit first. Never reads
// past the end: a read that would go beyond it fails.
#include <cstddef>
#include <cstdint>

namespace mp4spvd {

class BitReader {
 public:
  BitReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

  // Up to 32 bits; false (and `value` unchanged) when fewer are left.
  bool Read(int bits, uint32_t& value);
  // Reads one bit and checks that it is 1, as every marker bit must be.
  bool ReadMarker();
  bool Skip(int bits);
  size_t BitsLeft() const { return m_size * 8 - m_bitPos; }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_bitPos = 0;
};

}  // namespace mp4spvd
