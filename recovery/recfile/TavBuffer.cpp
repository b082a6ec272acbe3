// Working buffers grown in steps of 1024 bytes.
#include "recovery/recfile/TavBuffer.h"

#include <cstring>
#include <new>

int ReserveBuffer(size_t requested, TavBuffer& buffer) {
  // Unsigned arithmetic as the format's writers use it: 0 wraps to 0.
  const size_t needed = ((requested - 1) / 1024 + 1) * 1024;
  if (buffer.data && buffer.capacity >= needed) return 0;
  if (needed > kTavMaxBufferSize) {
    FreeBuffer(buffer);
    return -1;
  }
  std::unique_ptr<uint8_t[]> grown(new (std::nothrow) uint8_t[needed == 0 ? 1 : needed]);
  if (!grown) {
    FreeBuffer(buffer);
    return -1;
  }
  if (buffer.data && buffer.capacity > 0) std::memcpy(grown.get(), buffer.data.get(), buffer.capacity);
  buffer.data = std::move(grown);
  buffer.capacity = needed;
  return 0;
}

void FreeBuffer(TavBuffer& buffer) {
  buffer.data.reset();
  buffer.capacity = 0;
}
