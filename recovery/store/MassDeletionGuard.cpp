/*
 * Weighs a camera's held files against its file total and finds their usual error code.
 */
#include "recovery/store/MassDeletionGuard.h"

#include <map>

bool CMassDeletionGuard::Trips(size_t files) const {
  if (!Active() || files == 0) return false;
  const size_t held = m_held.size();
  if (held < static_cast<size_t>(m_limit.minimum)) return false;
  // Multiplying avoids a rounded division, and equality does not trip: at 50 percent, 10 of 20
  // files pass and 11 trip.
  return held * 100 > files * static_cast<size_t>(m_limit.percent);
}

size_t CMassDeletionGuard::UnlistedFiles() const {
  size_t unlisted = 0;
  for (const HeldFile& file : m_held) unlisted += (file.listed ? 0 : 1) + file.waitingExtended.size();
  return unlisted;
}

int CMassDeletionGuard::CommonestResult() const {
  std::map<int, int> counts;
  for (const HeldFile& file : m_held) ++counts[file.result];
  int commonest = 0;
  int most = 0;
  // Keys ascend and the comparison is strict, so a tie keeps the lowest code.
  for (const auto& [result, count] : counts)
    if (count > most) {
      commonest = result;
      most = count;
    }
  return commonest;
}
