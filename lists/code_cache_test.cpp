// The code lookup cache on the sample's records: summary lines by table, lookups that
// match whole codes only, the cache kept in step by record writes and emptied by
// deletions, and the special caches of remembered texts.
#include "lists/code_cache.h"

#include <gtest/gtest.h>

#include "lists/list_test_books.h"
#include "records/record.h"
#include "records/record_services.h"
#include "foundation/pstring.h"
#include "records/table_lookup.h"

namespace {

class CodeCacheTest : public list_test::SampleListTest {
 protected:
  // The sample's first record of a table, written with its field changed to text.
  static void Change(std::int16_t table, std::int16_t field, const char* text) {
    OwnedRecord record = AllOf(table);
    ASSERT_TRUE(record->LoadAt(0));
    record->LoadWithLock();
    Str255 value;
    CToPStr(text, value, 255);
    record->Stash(field, value);
    ASSERT_EQ(record->Write(), noErr);
    record->EndLock();
  }
};

}  // namespace

TEST_F(CodeCacheTest, SummaryLinesFollowTheirTable) {
  OwnedRecord account = AllOf(0);
  ASSERT_TRUE(account->LoadAt(0));
  struct Case {
    std::int16_t level;
    const char* extra;
  };
  for (const Case& c : {Case{2, "\vs=***\n"}, Case{5, "\vs=\n"}, Case{-3, "\vs=******\n"}}) {
    Str255 text;
    CToPStr(std::to_string(c.level).c_str(), text, 255);
    account->Stash(20, text);
    const std::string line = MakeCodeSummaryLine(*account);
    EXPECT_EQ(line.substr(line.find('\v')), c.extra) << c.level;
    EXPECT_EQ(line.rfind(" " + account->GetFieldString(4) + "\t ", 0), 0u);
  }
  OwnedRecord name = AllOf(10);
  ASSERT_TRUE(name->LoadAt(0));
  struct Types {
    const char *customer, *supplier, *extra;
  };
  for (const Types& t : {Types{"2", "0", "\vC=YY\vS=NN\n"}, Types{"1", "3", "\vC=YN\vS=NN\n"}}) {
    Str255 text;
    name->Stash(22, (CToPStr(t.customer, text, 255), text));
    name->Stash(41, (CToPStr(t.supplier, text, 255), text));
    const std::string line = MakeCodeSummaryLine(*name);
    EXPECT_EQ(line.substr(line.find('\v')), t.extra);
  }
  OwnedRecord log = AllOf(7);
  EXPECT_EQ(MakeCodeSummaryLine(*log), "");
}

TEST_F(CodeCacheTest, LookupsAnswerFromTheCacheAndMatchWholeCodes) {
  const std::string& names = GetCodeCache(10);
  ASSERT_FALSE(names.empty());
  OwnedRecord name = AllOf(10);
  ASSERT_TRUE(name->LoadAt(0));
  const std::string code = name->GetFieldString(4);
  std::string description;
  ASSERT_TRUE(LookupCodeInCache(10, code, description));
  EXPECT_EQ(description, name->GetFieldString(5));
  EXPECT_FALSE(LookupCodeInCache(10, code.substr(0, code.size() - 1), description));
  EXPECT_TRUE(description.empty());
  // The field codec's lookup reaches the same cache.
  Str255 key, summary;
  CToPStr(code.c_str(), key, 255);
  ASSERT_NE(gLookupCodeInCache, nullptr);
  gLookupCodeInCache(10, key, summary);
  EXPECT_EQ(PStrToString(summary), name->GetFieldString(5));
}

TEST_F(CodeCacheTest, WritesAndDeletionsKeepTheCacheInStep) {
  OwnedRecord name = AllOf(10);
  ASSERT_TRUE(name->LoadAt(0));
  const std::string code = name->GetFieldString(4);
  ASSERT_FALSE(GetCodeCache(10).empty());
  ASSERT_TRUE(RecordServices().IsCodeCacheLoaded(10));
  Change(10, 5, "Renamed Customer Ltd");
  {
    OwnedRecord again = AllOf(10);
    ASSERT_TRUE(again->LoadAt(0));
    ASSERT_EQ(again->GetFieldString(5), "Renamed Customer Ltd");
  }
  std::string description;
  ASSERT_TRUE(LookupCodeInCache(10, code, description));
  EXPECT_EQ(description, "Renamed Customer Ltd");
  // A change outside the summary leaves the built cache as it is.
  const std::string before = GetCodeCache(10);
  Change(10, 16, "555 0100");
  EXPECT_TRUE(IsCodeCacheBuilt(10));
  EXPECT_EQ(GetCodeCache(10), before);
  // One line goes; several records going empty the table's cache.
  const std::string line = MakeCodeSummaryLine(*name);
  RemoveFromCodeCache(" " + code + "\t Renamed Customer Ltd" + line.substr(line.find('\v')), 10);
  EXPECT_FALSE(LookupCodeInCache(10, code, description)) << GetCodeCache(10);
  RecordServices().EmptyCodeCache(10);
  EXPECT_FALSE(IsCodeCacheBuilt(10));
  EXPECT_TRUE(LookupCodeInCache(10, code, description));  // rebuilt on use
}

TEST_F(CodeCacheTest, SpecialCachesRememberTextsOnce) {
  EXPECT_STREQ(TransactionKindTag("CP"), "t=ex");
  EXPECT_STREQ(TransactionKindTag("JN"), "t=jn");
  EXPECT_STREQ(TransactionKindTag("SI"), "t=in");
  const std::string& descriptions = GetCodeCache(-1);
  ASSERT_EQ(descriptions[0], '\v');
  const std::size_t size = descriptions.size();
  AddToSpecialCache("Widgets for the show", 0, "t=in");
  AddToSpecialCache("WIDGETS FOR THE SHOW", 0, "t=in");
  AddToSpecialCache("2 widgets", 0, "t=in");
  EXPECT_EQ(GetCodeCache(-1).size(), size + std::string(" Widgets for the show\tt=in\v").size());
  ClearCodeCaches();
  EXPECT_FALSE(IsCodeCacheBuilt(10));
}

