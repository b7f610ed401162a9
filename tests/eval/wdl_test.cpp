#include <gtest/gtest.h>

#include "eval/eval.h"
#include "eval/wdl.h"

namespace {

// The model's shape, whatever its fitted numbers: chances in per mille summing to 1000, the
// same for either side (a score and its negation swap win and loss), more winning with more
// score, and more draws at an even score as the material comes off (what the games show).
TEST(WdlModel, ChancesAreProbabilitiesThatFollowTheScore) {
  for (int material : {0, 1500, 4000, 8080, 12000}) {
    int last_win = -1;
    for (int score = -3000; score <= 3000; score += 25) {
      const WdlChances c = wdl_from_score(score, material);
      const WdlChances mirror = wdl_from_score(-score, material);
      ASSERT_GE(c.win, 0);
      ASSERT_GE(c.draw, 0);
      ASSERT_GE(c.loss, 0);
      ASSERT_EQ(c.win + c.draw + c.loss, 1000) << score << " " << material;
      EXPECT_NEAR(c.win, mirror.loss, 1) << score << " " << material;
      EXPECT_GE(c.win, last_win) << score << " " << material;
      last_win = c.win;
    }
    EXPECT_EQ(wdl_from_score(3000, material).win, 1000);
  }
  EXPECT_GT(wdl_from_score(0, 1000).draw, wdl_from_score(0, 7000).draw);
  // Mates are certain.
  EXPECT_EQ(wdl_from_score(MATE_SCORE - 5, 4000).win, 1000);
  EXPECT_EQ(wdl_from_score(-MATE_SCORE + 4, 4000).loss, 1000);
}

}  // namespace
