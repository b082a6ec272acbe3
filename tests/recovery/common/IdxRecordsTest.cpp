#include "recovery/common/IdxRecords.h"

#include <gtest/gtest.h>

TEST(DateFromRecIdTest, ReadsTheLeadingDigitsOfTheFirstEightCharacters) {
  const struct {
    const char* rec_id;
    int32_t date;
  } cases[] = {
      {"20261216_070000", 20261216},  // only eight characters count
      {"2026121612345", 20261216},
      {"20261", 20261},    // shorter than eight
      {"2026AB16", 2026},  // stops at the first non-digit
      {"A0261216", 0},     // no leading digit
      {"", 0},
      {"  -12345", -12345},  // blanks and a sign, within eight characters
      {"+1234567", 1234567},
  };
  for (const auto& c : cases) EXPECT_EQ(DateFromRecId(c.rec_id), c.date) << c.rec_id;
}

TEST(ResetIdxInfoTest, RestoresTheDefaultsOfANewRow) {
  _struct_idx_info r;
  r.active_flg = 0x21;
  r.rec_id = "x";
  r.keyword1 = "AB";
  r.keyword2 = "CD";
  r.cam_id = r.format = r.date = r.start_time = r.end_time = r.interval = 7;
  r.rec_trigger = r.rec_mode = r.resolution = r.quality = r.sound = r.img_total = 9;
  r.rec_size = 1LL << 40;

  ResetIdxInfo(r);

  EXPECT_EQ(r.active_flg, 0);
  EXPECT_TRUE(r.rec_id.empty() && r.keyword1.empty() && r.keyword2.empty());
  EXPECT_EQ(r.cam_id + r.format + r.date + r.start_time + r.end_time + r.interval + r.sound + r.img_total, 0);
  EXPECT_EQ(r.rec_size, 0);
  EXPECT_EQ(r.rec_trigger, 1);
  EXPECT_EQ(r.rec_mode, 1);
  EXPECT_EQ(r.resolution, 1);
  EXPECT_EQ(r.quality, 1);
}
