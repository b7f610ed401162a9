// A line read during a search reaches the front end's own dispatcher through its hooks.
#include <gtest/gtest.h>

#include "protocol/uci.h"
#include "protocol/uci_search.h"
#include "protocol/xboard.h"
#include "search/search.h"

namespace {

TEST(Input, EachFrontEndHandsItsDispatcherToTheSearch) {
  EXPECT_EQ(uci_search_hooks()->dispatch, &uci_handle_line);
  EXPECT_EQ(xboard_search_hooks()->dispatch, &xboard_dispatch);
}

}  // namespace
