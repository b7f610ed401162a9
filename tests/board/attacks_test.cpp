#include <gtest/gtest.h>

#include "board/bitboard.h"

TEST(Attacks, LineDirections) {
  EXPECT_EQ(line_dir[0][63], 3);
  EXPECT_EQ(line_dir[7][56], 2);
  EXPECT_EQ(line_dir[0][56], 1);
  EXPECT_EQ(line_dir[0][7], 0);
  EXPECT_EQ(line_dir[0][17], NO_LINE);
  EXPECT_EQ(line_dir[28][28], NO_LINE);
}
