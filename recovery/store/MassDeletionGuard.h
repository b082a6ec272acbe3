#pragma once
// The guard against a mass deletion: when the run finds most of one
// camera's files of a day unreadable, a misreading (a codec byte the tools
// do not know yet, say) is likelier than damage, and deleting them all would
// lose the day. The run then holds back every unreadable file of that camera
// until all its files are read, and gives them up only when they are few.
#include <cstddef>
#include <string>
#include <vector>

#include "recovery/common/IdxRecords.h"

struct MassDeletionLimit {
  int percent = 0;   // more than this share of a camera-day's files; 0: no guard
  int minimum = 10;  // and at least this many files
};

// One unreadable file held back: its path, GetCNTInfo's result, its listed
// row and the place its row would take among the rows read.
struct HeldFile {
  std::string path;
  int result = 0;
  _struct_cnt_info row;
  size_t rowPlace = 0;
};

class CMassDeletionGuard {
 public:
  explicit CMassDeletionGuard(MassDeletionLimit limit) : m_limit(limit) {}

  bool Active() const { return m_limit.percent > 0; }
  void Hold(HeldFile file) { m_held.push_back(std::move(file)); }
  const std::vector<HeldFile>& Held() const { return m_held; }
  // True when giving up the held files of a camera with `listed` files
  // would be a mass deletion.
  bool Trips(size_t listed) const;
  // The result code most of the held files gave (the lowest of a tie).
  int CommonestResult() const;

 private:
  MassDeletionLimit m_limit;
  std::vector<HeldFile> m_held;
};
