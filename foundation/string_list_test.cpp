#include "foundation/string_list.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "foundation/sorting.h"

namespace {

std::string Text(ConstStr255Param text) { return text ? std::string(reinterpret_cast<const char*>(text + 1), text[0]) : "<none>"; }

// A Str255 of a literal.
struct P {
  explicit P(const char* text) { CToPStr(text, bytes); }
  operator ConstStr255Param() const { return bytes; }
  Str255 bytes;
};

std::string Texts(const CStringList& list) {
  std::string joined;
  Str255 item;
  for (std::int32_t position = 1; position <= list.Count(); ++position) {
    list.CopyItemData(position, item);
    joined += (position > 1 ? "," : "") + Text(item);
  }
  return joined;
}

TEST(StringListTest, FindReturnsLastCaselessMatch) {
  auto* list = new CStringList;
  for (const char* text : {"Alpha", "beta", "ALPHA", "gamma"}) list->AppendText(P(text));
  EXPECT_EQ(list->Find(P("alpha")), 3);
  EXPECT_EQ(list->Find(P("BETA")), 2);
  EXPECT_EQ(list->Find(P("delta")), -1);
  EXPECT_EQ(list->Find(P("")), -1);
  list->AppendText(nullptr);  // an item without text counts as empty
  EXPECT_EQ(list->Find(P("")), 5);
  list->DisposeAll();
}

TEST(StringListTest, CopyItemDataGivesEmptyForAnythingButText) {
  auto* list = new CStringList;
  list->AppendText(P("kept"));
  list->AppendText(nullptr);
  list->Append(nullptr);
  auto* other = new CStringList;  // an item of another class
  list->Append(other);
  Str255 out;
  const std::int32_t positions[] = {0, 2, 3, 4, 5, -1};
  for (std::int32_t position : positions) {
    out[0] = 9;
    list->CopyItemData(position, out);
    EXPECT_EQ(out[0], 0) << position;
  }
  list->CopyItemData(1, out);
  EXPECT_EQ(Text(out), "kept");
  list->DisposeAll();
}

TEST(StringListTest, TextHandleHoldsExactlyTheString) {
  auto* item = new CBCString;
  EXPECT_EQ(item->Text(), nullptr);
  item->SetText(P("abc"));
  ASSERT_NE(item->TextHandle(), nullptr);
  EXPECT_EQ(GetHandleSize(item->TextHandle()), 4u);
  EXPECT_EQ(Text(item->Text()), "abc");
  item->SetText(nullptr);
  EXPECT_EQ(item->Text(), nullptr);
  item->Dispose();
}

TEST(StringListTest, CloneCopiesTexts) {
  auto* list = new CStringList;
  list->AppendText(P("one"));
  list->AppendText(nullptr);
  auto* copy = static_cast<CStringList*>(list->Clone());
  ASSERT_EQ(copy->Count(), 2);
  EXPECT_NE(copy->StringAt(1), list->StringAt(1));
  EXPECT_NE(copy->StringAt(1)->TextHandle(), list->StringAt(1)->TextHandle());
  EXPECT_EQ(copy->StringAt(2)->Text(), nullptr);
  copy->StringAt(1)->SetText(P("changed"));
  EXPECT_EQ(Texts(*list), "one,");
  EXPECT_EQ(Texts(*copy), "changed,");
  copy->DisposeAll();
  list->DisposeAll();
}

TEST(StringListTest, SortsThroughQuickSortCallbacks) {
  const char* orders[][2] = {
      {"pear,Apple,fig,apple,Banana,kiwi,cherry", "Apple,apple,Banana,cherry,fig,kiwi,pear"},
      {"b,a", "a,b"},
      {"z,y,x,w,v,u,t,s,r,q", "q,r,s,t,u,v,w,x,y,z"},
  };
  for (auto& order : orders) {
    auto* list = new CStringList;
    std::string input = order[0];
    for (std::size_t start = 0; start <= input.size();) {
      std::size_t comma = input.find(',', start);
      if (comma == std::string::npos) comma = input.size();
      list->AppendText(P(input.substr(start, comma - start).c_str()));
      start = comma + 1;
    }
    list->SortByText(0, list->Count());
    // Equal texts in different case may come in either order: compare caselessly.
    std::string sorted = Texts(*list), expected = order[1];
    for (auto* s : {&sorted, &expected}) {
      for (char& c : *s) c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    EXPECT_EQ(sorted, expected) << order[0];
    list->DisposeAll();
  }
}

TEST(StringListTest, SwapExchangesTwoItems) {
  auto* list = new CStringList;
  for (const char* text : {"a", "b", "c", "d", "e"}) list->AppendText(P(text));
  list->SwapItems(1, 3);
  EXPECT_EQ(Texts(*list), "a,d,c,b,e");
  list->SwapItems(4, 0);
  EXPECT_EQ(Texts(*list), "e,d,c,b,a");
  list->SwapItems(2, 2);
  EXPECT_EQ(Texts(*list), "e,d,c,b,a");
  list->DisposeAll();
}

}  // namespace
