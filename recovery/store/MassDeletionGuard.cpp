#include "recovery/store/MassDeletionGuard.h"

#include <map>

bool CMassDeletionGuard::Trips(size_t listed) const {
  if (!Active() || listed == 0) return false;
  const size_t held = m_held.size();
  if (held < static_cast<size_t>(m_limit.minimum)) return false;
  return held * 100 > listed * static_cast<size_t>(m_limit.percent);
}

int CMassDeletionGuard::CommonestResult() const {
  std::map<int, int> counts;
  for (const HeldFile& file : m_held) ++counts[file.result];
  int commonest = 0;
  int most = 0;
  for (const auto& [result, count] : counts)
    if (count > most) {
      commonest = result;
      most = count;
    }
  return commonest;
}
