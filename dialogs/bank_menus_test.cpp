// Account popups on the sample's chart: the bank accounts each filter lists, the located
// currency, the entries with balances, and the receivables and payables lists.
#include "dialogs/bank_menus.h"

#include <gtest/gtest.h>

#include <regex>

#include "accounting/books_test_util.h"
#include "app/composition_root.h"
#include "dialogs/filter_menus.h"
#include "documents/document_test_util.h"
#include "documents/privileges.h"
#include "documents/sample_document.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/selection.h"
#include "sample/sample_resource.h"
#include "server/loopback_server_document_test_util.h"

namespace {

class BankMenusTest : public document_test::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    InstallProgramServices();
    RegisterSampleDocumentResource();
    ASSERT_EQ(MakeSampleDocumentFile(path), noErr);
    ASSERT_TRUE(Open().opened);
  }
  static std::string Codes(BankMenuFilter filter) {
    std::string text;
    for (const std::string& code : BankMenuFor(filter).codes) text += code + " ";
    return text;
  }
};

TEST_F(BankMenusTest, EachFilterListsItsBankAccounts) {
  SetBankLocateCurrency("usd");  // letters compared without case
  SetSingleBankCode("1020");
  struct Case {
    BankMenuFilter filter;
    const char* codes;
  };
  for (const Case& c : {Case{BankMenuFilter::kNone, "BANK1 BANK2 BANK3 UNBANK "},
                        Case{BankMenuFilter::kAll, "1020 BANK1 BANK2 BANK3 UNBANK "},
                        Case{BankMenuFilter::kActive, "1020 BANK1 BANK2 BANK3 "},
                        Case{BankMenuFilter::kActiveLocal, "BANK1 BANK2 BANK3 "},
                        Case{BankMenuFilter::kUnbankedLocal, "UNBANK "},
                        Case{BankMenuFilter::kReconcilable, "1020 BANK1 BANK2 BANK3 "},
                        Case{BankMenuFilter::kSameCurrency, "1020 "},
                        Case{BankMenuFilter::kSameCurrencyReal, "1020 "},
                        Case{BankMenuFilter::kOneBank, "1020 "}})
    EXPECT_EQ(Codes(c.filter), c.codes) << int(c.filter);
  // With the balances the user may see: a foreign account's after its currency code.
  const BankMenu all = BankMenuFor(BankMenuFilter::kAll);
  ASSERT_EQ(all.entries.size(), 5u);
  EXPECT_EQ(all.entries[0], "1020: US Dollar Account: USD 116.00");
  EXPECT_EQ(all.entries[1], "BANK1: Main Bank Acct: 20,495.51");
  EXPECT_EQ(all.located, 1);
  EXPECT_EQ(BankLocatedItem(), 1);
  SetBankLocateCurrency("");
  EXPECT_EQ(BankMenuFor(BankMenuFilter::kAll).located, 5) << "the last local account";
}

// Accounts the user is not to be offered: a "~" code, negative Flags, a security level above
// the user's; the one-bank list still names a "~" account asked for by its code.
TEST_F(BankMenusTest, HiddenAndProtectedAccountsAreLeftOut) {
  using books_test::SetCode;
  using books_test::SetText;
  auto add = [](const std::string& code, std::uint16_t flags, std::uint16_t level) {
    OwnedRecord account = NewRecordOnSelection(kAccountTable);
    account->Clear();
    SetText(*account, AccountFields::Code, code);
    SetCode(*account, AccountFields::Type, "CA");
    SetCode(*account, AccountFields::System, "BK");
    SetField16(*account, AccountFields::Flags, flags);
    SetField16(*account, AccountFields::SecurityLevel, level);
    ASSERT_EQ(account->Write(), noErr);
  };
  add("~OLD", 0, 0);
  add("NEGATIVE", 0x8000, 0);
  add("SECRET", 0, 9);
  const std::int16_t level = CurrentSecurityLevel;
  SetCurrentSecurityLevel(5);
  EXPECT_EQ(Codes(BankMenuFilter::kActiveLocal), "BANK1 BANK2 BANK3 ");
  SetSingleBankCode("~OLD");
  EXPECT_EQ(Codes(BankMenuFilter::kOneBank), "~OLD ");
  SetCurrentSecurityLevel(level);
  EXPECT_EQ(Codes(BankMenuFilter::kActiveLocal), "BANK1 BANK2 BANK3 SECRET ");
}

TEST_F(BankMenusTest, ReceivablesAndPayablesOfACurrency) {
  EXPECT_EQ(MakeARAPAccountList("", "AR"), "ACCREC");
  EXPECT_EQ(MakeARAPAccountList("", "AP"), "ACCPAY");
  EXPECT_EQ(MakeARAPAccountList("USD", "AP"), "2150");
  EXPECT_EQ(MakeARAPAccountList("EUR", "AP"), "");
}

// On a server document the server makes the bank menu: one request for each set of the
// four values however often the menu is asked for, and the filter menu once per tab.
TEST_F(BankMenusTest, AServerDocumentAsksItsServerOnce) {
  wire_test::LoopbackServerDocument server("8.1.4b35", [](const wire_test::PeerRequest& request) {
    if (request.Get("op_code") == "87") return std::string("menu\tB1: One;B2: Two\ncodes\tB1\tB2\ncurrency_index\t2\n");
    return std::string("menu_filt\t") + "4d696e653b" + "\n";  // "Mine;"
  });
  SetBankLocateCurrency("USD");
  for (int i = 0; i < 3; ++i) {
    const BankMenu menu = BankMenuFor(BankMenuFilter::kActive);
    EXPECT_EQ(menu.codes, (std::vector<std::string>{"B1", "B2"}));
    EXPECT_EQ(menu.entries, (std::vector<std::string>{"B1: One", "B2: Two"}));
    EXPECT_EQ(BankLocatedItem(), 2);
  }
  BankMenuFor(BankMenuFilter::kAll);
  const auto requests = server.peer.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Get("proc"), "AllCurrencies_Proc");
  EXPECT_EQ(requests[0].Get("locate_currency"), "555344");
  EXPECT_EQ(requests[0].Get("bals"), "1");
  EXPECT_EQ(requests[1].Get("proc"), "AllCurrenciesAndUnbanked_Proc");

  GetFilterMenuText(-1, 0, 0);
  EXPECT_EQ(GetFilterMenuText(kTransactionTable, 0, 3), "Mine;");
  EXPECT_EQ(GetFilterMenuText(kTransactionTable, 0, 3), "Mine;");
  const auto all = server.peer.Requests();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].Get("op_code"), "90");
  EXPECT_EQ(all[2].Get("menu_sel"), "8");
  EXPECT_EQ(all[2].Get("filenum"), "5");
}

}  // namespace
