// The row cache's placement of rows and the fields of tab-separated rows; fetching pages
// from the server is tested with the server selections (client_selection_test.cpp).
#include "server/select_cache.h"

#include <gtest/gtest.h>

#include "foundation/pstring.h"
#include "server/server_client_state.h"
#include "server/tab_fields.h"

namespace {

TEST(SelectCacheTest, AFullCacheGivesTheFarthestEntryToANewRow) {
  SelectCache cache(270);
  // Keeps GetRow to the entries, so a miss shows as false and the null selection is never used.
  cache.noFetch = true;
  // Rows 0 to 269 fill all 270 entries, so the next new row has to push one out.
  for (int row = 0; row < 270; ++row) cache.StoreRow(row, "r" + std::to_string(row) + "\n");
  cache.StoreRow(300, "new\n");
  std::string text;
  EXPECT_FALSE(cache.GetRow(nullptr, 0, text, "x")) << "row 0 was farthest from 300";
  ASSERT_TRUE(cache.GetRow(nullptr, 300, text, "x"));
  EXPECT_EQ(text, "new\n");
  ASSERT_TRUE(cache.GetRow(nullptr, 1, text, "x"));
  EXPECT_EQ(text, "r1\n");
  // Storing a held row again must replace its text in place and not push out another row.
  cache.StoreRow(1, "again\n");  // a row stored again keeps its entry
  ASSERT_TRUE(cache.GetRow(nullptr, 1, text, "x"));
  EXPECT_EQ(text, "again\n");
  cache.ClearRows(1, 5);
  EXPECT_FALSE(cache.GetRow(nullptr, 1, text, "x"));
}

TEST(SelectCacheTest, TabFieldsOfARow) {
  struct Case {
    const char* row;
    int field;
    const char* text;
  };
  // A field counts only when a TAB or LF ends it: "c" is found before the line feed, but without
  // one the same field reads as empty. A field number past the last also gives an empty text.
  for (const Case& c : {Case{"a\tb\tc\n", 2, "c"}, Case{"a\tb\tc", 2, ""}, Case{"a\tb\n", 5, ""},
                        Case{"a\tb\n", 0, "a"}, Case{"\t\n", 1, ""}}) {
    EXPECT_EQ(GetTabField(c.row, c.field), c.text) << c.row << " " << c.field;
  }
  EXPECT_EQ(GetTabFieldLong("12\t-7\n", 1), -7);
  EXPECT_EQ(GetTabFieldLong("12\t x\n", 1), 0);
  EXPECT_DOUBLE_EQ(GetTabFieldDouble("x\t2.5\n", 1), 2.5);
  EXPECT_DOUBLE_EQ(GetTabFieldDouble("x\t1e3\n", 1), 1000);
  Str255 text;
  GetTabFieldPString("x\tyz\n", 1, text);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(text) + 1, text[0]), "yz");
}

// The first check relies on the state being without a server document, which is why each round of
// the loop resets it. An alpha such as "7.1.6a9" sorts before "7.1.6b1" and is refused.
TEST(SelectCacheTest, OnlyRecentServersServeListRows) {
  EXPECT_FALSE(ServerSupportsSelectionCache()) << "no server document";
  for (const auto& [version, supported] :
       {std::pair<const char*, bool>{"7.1.6b1", true}, {"9.2.0", true}, {"7.1.6a9", false}, {"7.1.5", false}}) {
    gServerClient.connected = true;
    gServerClient.documentOpen = true;
    gServerClient.serverVersion = version;
    EXPECT_EQ(ServerSupportsSelectionCache(), supported) << version;
    ResetServerClientState();
  }
}

}  // namespace
