/*
 * Looks up a recording by rec_id and cam_id, either by scanning the caller's list or through a map
 * from key to list position. Both ways give the first matching entry. The maps are filled once, on
 * the first indexed lookup, so entries added to a list later are not found through them.
 */
#include "recovery/indexdb/ProbedValues.h"

namespace idxdb {
namespace {

template <typename Entry>
const Entry* FindFirst(const std::vector<Entry>& list, const _struct_idx_info& record) {
  for (const Entry& entry : list)
    if (entry.cam_id == record.cam_id && entry.rec_id == record.rec_id) return &entry;
  return nullptr;
}

template <typename Entry>
void IndexFirst(const std::vector<Entry>& list, std::map<std::pair<std::string, int32_t>, size_t>& index) {
  for (size_t i = 0; i < list.size(); ++i) index.emplace(std::make_pair(list[i].rec_id, list[i].cam_id), i);
}

}  // namespace

// Both lists are held by reference and must outlive this object.
CProbedValues::CProbedValues(const std::vector<_struct_resolution_info>& resolutions,
                             const std::vector<_struct_recid_info>& sound_list, bool indexed)
    : m_resolutions(resolutions), m_sounds(sound_list), m_indexed(indexed) {}

// Const lookups fill the maps here without a lock, so the first one must not run beside another.
void CProbedValues::BuildIndex() const {
  if (m_built) return;
  IndexFirst(m_resolutions, m_resolutionIndex);  // emplace keeps the first entry
  IndexFirst(m_sounds, m_soundIndex);
  m_built = true;
}

const _struct_resolution_info* CProbedValues::Resolution(const _struct_idx_info& record) const {
  if (!m_indexed) return FindFirst(m_resolutions, record);
  BuildIndex();
  auto it = m_resolutionIndex.find(Key(record.rec_id, record.cam_id));
  return it == m_resolutionIndex.end() ? nullptr : &m_resolutions[it->second];
}

bool CProbedValues::HasSound(const _struct_idx_info& record) const {
  if (!m_indexed) return FindFirst(m_sounds, record) != nullptr;
  BuildIndex();
  return m_soundIndex.count(Key(record.rec_id, record.cam_id)) != 0;
}

}  // namespace idxdb
