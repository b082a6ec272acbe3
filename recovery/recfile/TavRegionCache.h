#pragma once
// The header regions a minute scan has read ahead.
#include <cstdint>
#include <string>

#include "recovery/recfile/TavHeaderRegion.h"

// The next minute's file, read for the count of the file before it, is not
// read again for its own row. Holds one region (at most 64 KiB, mostly
// 4 KiB). Whoever changes or deletes a file while the cache lives clears it.
class CTavRegionCache {
 public:
  // The region of `path`: the one kept, which leaves the cache, or a fresh read.
  CTavHeaderRegion Take(const std::string& path);
  // The region of `path`, read now unless kept, and kept for a later Take.
  const CTavHeaderRegion& Peek(const std::string& path);
  void Clear();

 private:
  CTavHeaderRegion m_kept;
  // The files of a camera are mostly alike: what the last one needed is the
  // first read of the next.
  int64_t m_expectedBytes = CTavHeaderRegion::kDefaultFirstRead;
};
