// Whether an account of the sample may become heading only: the refusals in their order
// (the only account of a system type, lines or a balance, in use as an item's account).
#include "books/heading_only_check.h"

#include <gtest/gtest.h>

#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"
#include "storage/field_codec.h"

namespace {

class HeadingOnlyTest : public recwin_test::RecordWindowTest {
 protected:
  // The first account whose field passes the test.
  template <typename Test>
  static std::string FirstAccount(Test test) {
    for (const std::string& code : Texts(kAccountTable, AccountFields::Code)) {
      Owned<CRecord> account = posting_books::FindByText(kAccountTable, AccountFields::Code, code);
      if (test(*account, code)) return code;
    }
    return {};
  }
  static std::uint16_t SystemOf(CRecord& account) { return RawField16(account, AccountFields::System); }
  static bool Posted(const std::string& code) {
    OwnedRecord detail = NewRecordOnSelection(kDetailTable);
    return posting_records::SelectText(*detail, DetailFields::Account, code + "-") > 0;
  }
};

TEST_F(HeadingOnlyTest, TheRefusalsComeInTheirOrder) {
  const std::uint16_t blank = TwoCharCode(' ', ' ');
  // An ordinary account with lines that no item or job names: its balance must be zero.
  const std::string balance = "Account balance must be zero to set this option.";
  const std::string posted = FirstAccount([&](CRecord& a, const std::string& c) {
    return SystemOf(a) == blank && Posted(c) && HeadingOnlyRefusal(c, blank) == balance;
  });
  ASSERT_FALSE(posted.empty());
  // ... and when an item sells through it, that refusal wins.
  {
    OwnedRecord item = NewRecordOnSelection(kProductTable);
    item->Clear();
    item->SetTextFromString(ProductFields::Code, "HOWIDGET", 16);
    item->SetTextFromString(ProductFields::SalesAcct, posted, 14);
    ASSERT_EQ(item->Write(), noErr);
  }
  EXPECT_EQ(HeadingOnlyRefusal(posted, blank),
            "Can't set an account as a header account when it is in use as a control or default account.");

  // A new ordinary account nothing uses may be heading only.
  {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Clear();
    account->SetTextFromString(AccountFields::Code, "HEAD", 8);
    ASSERT_EQ(account->Write(), noErr);
  }
  EXPECT_EQ(HeadingOnlyRefusal("HEAD", blank), "");

  // The only account of its system type cannot be.
  const std::uint16_t receivables = TwoCharCode('A', 'R');
  const std::string only = FirstAccount([&](CRecord& a, const std::string&) { return SystemOf(a) == receivables; });
  ASSERT_FALSE(only.empty());
  const std::string refusal = HeadingOnlyRefusal(only, receivables);
  EXPECT_TRUE(refusal == "You can only make a system account a header-only account if you have a number of accounts "
                         "of this type." ||
              refusal == "In-use controls accounts can't be header-only accounts")
      << refusal;
}

}  // namespace
