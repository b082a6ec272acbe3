#pragma once
// Working buffers of the recording-file code, grown in steps of 1024 bytes.
#include <cstddef>
#include <cstdint>
#include <memory>

// A heap buffer and its recorded capacity; released by its destructor.
struct TavBuffer {
  std::unique_ptr<uint8_t[]> data;
  size_t capacity = 0;
  uint8_t* get() const { return data.get(); }
};

// Largest buffer the recording code ever asks for; a bigger request comes
// from a damaged file and fails instead of allocating.
inline constexpr size_t kTavMaxBufferSize = size_t{256} << 20;

// Raises `requested` to the next multiple of 1024 and grows `buffer` to it
// (keeping its contents) unless it is already large enough. 0, or -1 with the
// capacity 0 when the memory cannot be had.
int ReserveBuffer(size_t requested, TavBuffer& buffer);
// Releases the buffer and clears the pointer and capacity.
void FreeBuffer(TavBuffer& buffer);
