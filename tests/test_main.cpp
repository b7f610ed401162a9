// Tests run with fixed keys: the tables are built once with fixed tick readings.
#include <gtest/gtest.h>

#include "startup/startup.h"

int main(int argc, char** argv) {
  init_tables(12345, 67890);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
