#include <gtest/gtest.h>

#include "recovery/common/StartOptions.h"

TEST(StartOptions, DefaultsBeforeParsing) {
  EXPECT_FALSE(g_bAutoMode);
  EXPECT_EQ(g_nSelectDate, 0);
}
