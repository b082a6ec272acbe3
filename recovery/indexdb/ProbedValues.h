#pragma once
// The run's probed values (resolution per recording, recordings with sound)
// as the merge looks them up: the first entry of a list for a recording,
// found by a search from the front or, for long lists, through an index
// built on first use that keeps the first entry per recording.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "recovery/common/IdxRecords.h"

namespace idxdb {

class CProbedValues {
 public:
  CProbedValues(const std::vector<_struct_resolution_info>& resolutions,
                const std::vector<_struct_recid_info>& sound_list, bool indexed);

  const _struct_resolution_info* Resolution(const _struct_idx_info& record) const;
  bool HasSound(const _struct_idx_info& record) const;

 private:
  using Key = std::pair<std::string, int32_t>;
  void BuildIndex() const;

  const std::vector<_struct_resolution_info>& m_resolutions;
  const std::vector<_struct_recid_info>& m_sounds;
  const bool m_indexed;
  mutable bool m_built = false;
  mutable std::map<Key, size_t> m_resolutionIndex;
  mutable std::map<Key, size_t> m_soundIndex;
};

}  // namespace idxdb
