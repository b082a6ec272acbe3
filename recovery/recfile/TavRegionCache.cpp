// CTavRegionCache: the one header region a minute scan has read ahead.
#include "recovery/recfile/TavRegionCache.h"

#include "recovery/recfile/TavReadAhead.h"

// Whether the region came from the reader or the disk, the size it used becomes the first read
// size for the next file.
void CTavRegionCache::ReadFresh(const std::string& path, CTavHeaderRegion& region) {
  if (m_readAhead == nullptr || !m_readAhead->Take(path, region)) region.Read(path, m_expectedBytes);
  m_expectedBytes = region.UsedBytes();
}

CTavHeaderRegion CTavRegionCache::Take(const std::string& path) {
  CTavHeaderRegion region;
  if (m_kept.GetState() != CTavHeaderRegion::State::Unread && m_kept.Path() == path) {
    region = std::move(m_kept);
    // A moved-from region may still report its old state and path, so a new one marks the cache
    // Unread.
    m_kept = CTavHeaderRegion();
    return region;
  }
  ReadFresh(path, region);
  return region;
}

// The reference is to m_kept, so a later Clear, Take or Peek of another path changes what it
// shows.
const CTavHeaderRegion& CTavRegionCache::Peek(const std::string& path) {
  if (m_kept.GetState() == CTavHeaderRegion::State::Unread || m_kept.Path() != path) ReadFresh(path, m_kept);
  return m_kept;
}

void CTavRegionCache::Clear() {
  m_kept = CTavHeaderRegion();
  if (m_readAhead != nullptr) m_readAhead->Invalidate();
}
