// Deleting a used account of the sample by merging it: the accounts offered,
// the reasons Merge is not available in their order, and a merge after which
// the account and its ledgers are deleted with its history in the target, the
// books sound.
#include "books/account_merge_check.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "admin/code_change.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"
#include "storage/session.h"

namespace {

// Finds its accounts in the loaded books instead of naming fixed codes, and edits records directly
// to bring about each refusal.
class AccountMergeTest : public recwin_test::RecordWindowTest {
 protected:
  // Sets a 16-bit field of the account.
  static void SetAccount16(const std::string &code, std::int16_t field, std::uint16_t value) {
    // Writes the record itself, past the checks of SaveAccount. The code must exist.
    Owned<CRecord> account = posting_books::FindByText(kAccountTable, AccountFields::Code, code);
    account->ReadWithLock();
    SetField16(*account, field, value);
    // A failed ASSERT leaves only this helper; the calling test runs on.
    ASSERT_EQ(account->Write(), noErr);
  }

  // An account with detail lines and another account of the same system type
  // and currency.
  static std::pair<std::string, std::string> PostedAccountAndPeer() {
    OwnedRecord detail = NewRecordOnSelection(kDetailTable);
    for (const std::string &code : Texts(kAccountTable, AccountFields::Code)) {
      // Detail lines hold the account code followed by a dash, so the search text needs the dash
      // too.
      if (posting_records::SelectText(*detail, DetailFields::Account, code + "-") == 0) continue;
      const std::vector<std::string> peers = EligibleMergeAccounts(code);
      for (const std::string &peer : peers) {
        Owned<CRecord> account = posting_books::FindByText(kAccountTable, AccountFields::Code, peer);
        // A peer with a group or the header bit could be refused for that alone, so both are
        // passed over and the plain merge in the tests can succeed.
        if (posting_records::ShortText(*account, AccountFields::Group).empty() &&
            !(RawField16(*account, AccountFields::Flags) & 0x8000))
          return {code, peer};
      }
    }
    // No suitable pair gives two empty strings, which the tests catch by asserting that the first
    // is not empty.
    return {};
  }
};

TEST_F(AccountMergeTest, MergeIsRefusedWithItsReasonsInOrder) {
  const auto [deleted, target] = PostedAccountAndPeer();
  ASSERT_FALSE(deleted.empty());
  const std::vector<std::string> eligible = EligibleMergeAccounts(deleted);
  EXPECT_EQ(std::count(eligible.begin(), eligible.end(), deleted), 0);
  EXPECT_EQ(AccountMergeRefusal(deleted, ""), std::optional<std::string>(""));
  EXPECT_EQ(AccountMergeRefusal(deleted, "NOSUCH"), std::optional<std::string>("Account code does not exist.\n"));
  // The account's own code gets the unknown code text because the eligible list leaves it out.
  EXPECT_EQ(AccountMergeRefusal(deleted, deleted), std::optional<std::string>("Account code does not exist.\n"));
  EXPECT_EQ(AccountMergeRefusal(deleted, target + "-NODEP"),
            std::optional<std::string>("Department code does not exist.\n"));
  // This must come before the edits below, which make the same target unacceptable.
  EXPECT_EQ(AccountMergeRefusal(deleted, target), std::nullopt);

  SetAccount16(target, AccountFields::SecurityLevel, 3);
  EXPECT_EQ(AccountMergeRefusal(deleted, target),
            std::optional<std::string>("Accounts must have the same security level\n"));
  // The security level set above still differs, so getting the header text proves that the header
  // check comes first.
  SetAccount16(target, AccountFields::Flags, 0x8000);
  EXPECT_EQ(AccountMergeRefusal(deleted, target), std::optional<std::string>("Cannot merge header accounts.\n"));
}

TEST_F(AccountMergeTest, AMergedAccountIsDeletedWithItsHistoryInTheTarget) {
  const auto [deleted, target] = PostedAccountAndPeer();
  ASSERT_FALSE(deleted.empty());
  const std::int16_t period = CPeriods::Installed()->Current();
  // Both balances are added up before the merge, because the deleted account has no ledgers to
  // read afterwards.
  const double both =
      posting_books::LedgerBalance(deleted + "-", period) + posting_books::LedgerBalance(target + "-", period);
  {
    StSessionTransaction transaction(7);  // "Delete/Merge Accounts"
    MergeAccountInto(deleted, target);
    // The order matters: the history moves to the target first, then the emptied ledgers go, and
    // the account goes last.
    ChangeCode(kDeleteAccountLedgers, deleted, "");
    Owned<CRecord> account = posting_books::FindByText(kAccountTable, AccountFields::Code, deleted);
    ASSERT_EQ(account->Selection()->DeleteSelection(), noErr);
  }
  EXPECT_FALSE(Exists(kAccountTable, AccountFields::Code, deleted));
  EXPECT_FALSE(Exists(kDetailTable, DetailFields::Account, deleted + "-"));
  // Balances are doubles, so they are compared within half a hundredth instead of exactly.
  EXPECT_NEAR(posting_books::LedgerBalance(target + "-", period), both, 0.005);
  ExpectHealthy();
}

}  // namespace
