#include "recovery/common/IdxRecords.h"

#include <cstddef>

void ResetIdxInfo(_struct_idx_info& record) {
  record.active_flg = 0;
  record.rec_id.clear();
  record.keyword1.clear();
  record.keyword2.clear();
  record.cam_id = 0;
  record.format = 0;
  record.date = 0;
  record.start_time = 0;
  record.end_time = 0;
  record.interval = 0;
  record.rec_trigger = 1;
  record.rec_mode = 1;
  record.resolution = 1;
  record.quality = 1;
  record.sound = 0;
  record.rec_size = 0;
  record.img_total = 0;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t DateFromRecId(const std::string& rec_id) {
  // Only the leading eight characters carry the date; reading stops at the
  // first non-digit, like the C library's integer conversion.
  const std::string head = rec_id.substr(0, 8);
  std::size_t pos = 0;
  while (pos < head.size() && IsBlank(head[pos])) ++pos;
  bool negative = false;
  if (pos < head.size() && (head[pos] == '+' || head[pos] == '-')) {
    negative = head[pos] == '-';
    ++pos;
  }
  int64_t value = 0;  // at most 8 digits: cannot overflow
  for (; pos < head.size() && IsDigit(head[pos]); ++pos) value = value * 10 + (head[pos] - '0');
  return static_cast<int32_t>(negative ? -value : value);
}
