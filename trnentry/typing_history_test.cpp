// The typing history of the transaction window: a description or To text typed and left is
// remembered for the kind of the type, once whatever its letter case (a description
// beginning with a digit not at all, nothing while the auto-fill preference is off); typing
// the beginning of a remembered text in another transaction of the same kind offers it,
// and a transaction of another kind is not offered it.
#include "trnentry/typing_history.h"

#include <gtest/gtest.h>

#include <string>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "dialogs/code_cache.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/auto_complete.h"

namespace {

using Item = CTrnForm::Item;

class TypingHistoryTest : public TransactionWindowTest {
 protected:
  void SetUp() override {
    TransactionWindowTest::SetUp();
    ClearCodeCaches();
    SetAutoFill(true);
  }
  void TearDown() override {
    DisposeAutoComplete();
    ClearCodeCaches();
    TransactionWindowTest::TearDown();
  }
  static void SetAutoFill(bool on) {
    const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode("auCo"));
    ASSERT_NE(info, nullptr);
    gGlobal->Preferences()[info->offset] = on ? 1 : 0;
  }
  // Types text into the field (a change at a time, as typing sends them).
  static void TypeInto(CTrnForm& w, std::int16_t item, const std::string& text) {
    w.SelectItem(item);
    auto* field = dynamic_cast<CXEditText*>(w.GetPane(item));
    ASSERT_NE(field, nullptr);
    w.SetTextString(item, text);
    field->changedSinceEntry = true;
    Hit(w, item);
  }
  static std::size_t Occurrences(const std::string& cache, const std::string& entry) {
    std::size_t count = 0;
    for (std::size_t at = cache.find(entry); at != std::string::npos; at = cache.find(entry, at + 1)) ++count;
    return count;
  }
};

TEST_F(TypingHistoryTest, TextsLeftAreRememberedByKind) {
  const struct {
    std::uint16_t type;
    std::int16_t item;
    const char* text;
    int cache;           // 0 descriptions, 1 To texts
    const char* entry;   // "" not remembered
  } cases[] = {
      {kTransDI, Item::kDesc, "Showroom widgets", 0, " Showroom widgets\tt=in\v"},
      {kTransDI, Item::kDesc, "SHOWROOM WIDGETS", 0, ""},  // already there
      {kTransDI, Item::kDesc, "2 boxes of widgets", 0, ""},
      {kTransCP, Item::kDesc, "Office rent", 0, " Office rent\tt=ex\v"},
      {kTransDI, Item::kTo, "Bayside Accounts Dept", 1, " Bayside Accounts Dept\tt=in\v"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string before = GetCodeCache(std::int16_t(-c.cache - 1));
    CTrnForm* w = OpenNewTransactionWindow(c.type);
    ASSERT_NE(w, nullptr);
    ws.RunUntilIdle();
    Leave(*w, c.item, c.text);
    const std::string after = GetCodeCache(std::int16_t(-c.cache - 1));
    if (*c.entry) EXPECT_EQ(Occurrences(after, c.entry), 1u) << after;
    else EXPECT_EQ(after, before);
    Discard(*w);
  }
  SetAutoFill(false);
  CTrnForm* w = OpenNewTransactionWindow(kTransDI);
  ASSERT_NE(w, nullptr);
  Leave(*w, Item::kDesc, "Not remembered");
  EXPECT_EQ(GetCodeCache(-1).find("Not remembered"), std::string::npos);
  Discard(*w);
}

TEST_F(TypingHistoryTest, TypingOffersTheTextsOfTheSameKind) {
  RememberTyped(TypingHistory::kDescription, "Showroom widgets", kTransDI);
  RememberTyped(TypingHistory::kDescription, "Shop rent", kTransCP);
  const struct {
    std::uint16_t type;
    const char* offered;  // null: nothing offered
  } cases[] = {{kTransDI, "Showroom widgets"}, {kTransCR, "Showroom widgets"}, {kTransCI, "Shop rent"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offered);
    CTrnForm* w = OpenNewTransactionWindow(c.type);
    ASSERT_NE(w, nullptr);
    ws.RunUntilIdle();
    TypeInto(*w, Item::kDesc, "Sho");
    ASSERT_NE(gAutoComplete, nullptr);
    ASSERT_NE(gAutoComplete->listPane, nullptr);
    const std::string& offered = gAutoComplete->listPane->entries;
    EXPECT_NE(offered.find(c.offered), std::string::npos) << offered;
    EXPECT_EQ(offered.find(c.type == kTransCI ? "Showroom" : "Shop rent"), std::string::npos) << offered;
    DisposeAutoComplete();
    Discard(*w);
  }
}

}  // namespace
