// A line read during a search reaches the front end's own dispatcher through its session.
#include <gtest/gtest.h>

#include "protocol/session.h"
#include "protocol/uci.h"
#include "protocol/uci_search.h"
#include "protocol/xboard.h"
#include "search/search.h"

namespace {

TEST(Input, EachFrontEndHandsItsDispatcherToTheSearch) {
  static Session session;
  static GameRecord game;
  uci_bind_session(&session);
  EXPECT_EQ(session.dispatch, &uci_handle_line);
  EXPECT_EQ(session.engine.hooks, uci_search_hooks());
  xboard_bind_session(&session, &game);
  EXPECT_EQ(session.dispatch, &xboard_dispatch);
  EXPECT_EQ(session.engine.hooks, xboard_search_hooks());
}

}  // namespace
