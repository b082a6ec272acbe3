// CTavRegionCache: the one header region a minute scan has read ahead.
#include "recovery/recfile/TavRegionCache.h"

CTavHeaderRegion CTavRegionCache::Take(const std::string& path) {
  CTavHeaderRegion region;
  if (m_kept.GetState() != CTavHeaderRegion::State::Unread && m_kept.Path() == path) {
    region = std::move(m_kept);
    m_kept = CTavHeaderRegion();
    return region;
  }
  region.Read(path, m_expectedBytes);
  m_expectedBytes = region.UsedBytes();
  return region;
}

const CTavHeaderRegion& CTavRegionCache::Peek(const std::string& path) {
  if (m_kept.GetState() == CTavHeaderRegion::State::Unread || m_kept.Path() != path) {
    m_kept.Read(path, m_expectedBytes);
    m_expectedBytes = m_kept.UsedBytes();
  }
  return m_kept;
}

void CTavRegionCache::Clear() { m_kept = CTavHeaderRegion(); }
