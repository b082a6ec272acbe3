#pragma once
// The header regions a minute scan has read ahead.
#include <cstdint>
#include <string>

#include "recovery/recfile/TavHeaderRegion.h"

class CTavReadAhead;

// The next minute's file, read for the count of the file before it, is not
// read again for its own row. Holds one region (at most 64 KiB, mostly
// 4 KiB). Whoever changes or deletes a file while the cache lives clears it.
class CTavRegionCache {
 public:
  // The region of `path`: the one kept, which leaves the cache, or a fresh read.
  CTavHeaderRegion Take(const std::string& path);
  // The region of `path`, read now unless kept, and kept for a later Take.
  const CTavHeaderRegion& Peek(const std::string& path);
  // Clears the region kept and whatever `UseReadAhead`'s reader read ahead.
  void Clear();
  // Fresh reads come from `readAhead` where it has the file as it is now
  // (nullptr: from the disk). The reader outlives the cache's use of it.
  void UseReadAhead(CTavReadAhead* readAhead) { m_readAhead = readAhead; }

 private:
  CTavHeaderRegion m_kept;
  // The files of a camera are mostly alike: what the last one needed is the
  // first read of the next.
  int64_t m_expectedBytes = CTavHeaderRegion::kDefaultFirstRead;
  CTavReadAhead* m_readAhead = nullptr;

  void ReadFresh(const std::string& path, CTavHeaderRegion& region);
};
