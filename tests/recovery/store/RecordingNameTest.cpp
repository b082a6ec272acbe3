#include "recovery/store/RecordingName.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  const char* name;
  int result;
  int minute;
  const char* recId;
};

TEST(RecordingNameTest, ParsesMinuteAndRecordingId) {
  const NameCase cases[] = {
      {"05_1234.tav", 0, 5, "1234"},
      {"05_.tav", 0, 5, ""},
      {"59_20240105070500_01.tav", 0, 59, "20240105070500_01"},
      {"05_12.tav.tav", 0, 5, "12"},  // the first ".tav" ends the id
      {"ab_1234.tav", -1, 0, ""},     // minute not digits
      {"5", -1, 5, ""},               // one digit is a minute, but no "_"
      {"051234.tav", -1, 5, ""},      // no "_"
      {"05_1234.TAV", -1, 5, ""},     // extension is case-sensitive
      {"05.tav_1234", -1, 5, ""},     // ".tav" before the id
  };
  for (const NameCase& c : cases) {
    _struct_cnt_info row;
    row.hour = 7;
    row.reserve01 = "stale";
    EXPECT_EQ(GetRecIDandMinFromFile(row, c.name), c.result) << c.name;
    EXPECT_EQ(row.minute, c.minute) << c.name;
    EXPECT_EQ(row.rec_id, c.recId) << c.name;
    EXPECT_EQ(row.hour, 0) << c.name;  // always reset first
    EXPECT_EQ(row.reserve01, "") << c.name;
  }
}

}  // namespace
