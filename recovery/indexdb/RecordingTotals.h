#pragma once
// The recordings of a new cnt_tb with their totals, all in one read: what
// the recording list and one totals query per recording give, in the
// recording list's order (rec_id, then cam_id).
#include <cstdint>
#include <string>
#include <vector>

namespace idxdb {

struct RecordingTotals {
  std::string rec_id;
  int32_t cam_id = 0;
  int32_t start_time = 0;
  int32_t end_time = 0;
  int64_t rec_size = 0;
  int32_t img_total = 0;
};

// False when the database cannot be opened, a read failed or a minute row is
// not as the tool writes it; then the caller merges recording by recording,
// which reports what went wrong and treats odd rows its own way.
bool ReadAllTotals(const std::string& newDbPath, std::vector<RecordingTotals>& out);

}  // namespace idxdb
