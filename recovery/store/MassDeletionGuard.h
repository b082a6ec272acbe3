#pragma once
// The guard against a mass deletion: when the run finds most of one
// camera's files of a day unreadable, a misreading (a codec byte the tools
// do not know yet, say) is likelier than damage, and deleting them all would
// lose the day. The run then holds back every unreadable file of that camera
// until all its files are read, and gives them up only when they are few.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "recovery/common/IdxRecords.h"

struct MassDeletionLimit {
  int percent = 0;   // more than this share of a camera-day's files; 0: no guard
  int minimum = 10;  // and at least this many files
};

// An extended file whose unite waits until its held base file is settled.
struct WaitingExtendedFile {
  std::string path;
  std::string recId;
};

// One unreadable file held back: its path, GetCNTInfo's result, its listed
// row and the place its row would take among the rows read. The scan holds
// the files a unite would give up: an extended file (not listed: it has no
// row of its own) and a base file, whose unites wait in `waitingExtended`.
struct HeldFile {
  HeldFile(std::string filePath, int readResult, _struct_cnt_info listedRow, size_t place,
           bool isListed = true)
      : path(std::move(filePath)),
        result(readResult),
        row(std::move(listedRow)),
        rowPlace(place),
        listed(isListed) {}

  std::string path;
  int result = 0;
  _struct_cnt_info row;
  size_t rowPlace = 0;
  bool listed = true;
  std::vector<WaitingExtendedFile> waitingExtended;
};

class CMassDeletionGuard {
 public:
  explicit CMassDeletionGuard(MassDeletionLimit limit) : m_limit(limit) {}

  bool Active() const { return m_limit.percent > 0; }
  void Hold(HeldFile file) { m_held.push_back(std::move(file)); }
  const std::vector<HeldFile>& Held() const { return m_held; }
  std::vector<HeldFile>& Held() { return m_held; }
  // True when giving up the held files of a camera with `files` files
  // would be a mass deletion.
  bool Trips(size_t files) const;
  // The held files and the extended files waiting with them that the
  // camera's listing does not name: with the listed files, all its files.
  size_t UnlistedFiles() const;
  // The result code most of the held files gave (the lowest of a tie).
  int CommonestResult() const;

 private:
  MassDeletionLimit m_limit;
  std::vector<HeldFile> m_held;
};
