// The Currency window on the headless host, opened from the Currencies list of the sample:
// the base currency cannot be chosen, the rate sentence follows the choice, OK waits for
// every rule, and a new currency is written with its rate in every period and its bank
// and receivable control accounts; an existing currency changes only its name and
// accounts. The books stay sound.
#include "recwin/currency_window.h"

#include <gtest/gtest.h>

#include "accounting/tax_table.h"
#include "app/command_dispatch.h"
#include "controls/popup.h"
#include "records/raw_fields.h"
#include "recwin/chart_list_window.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"
#include "ui/framework/window_factory.h"

namespace {

using Item = CCurrencyForm::Item;

class CurrencyWindowTest : public recwin_test::RecordWindowTest {
 protected:
  CCurrencyForm* OpenNew() {
    DispatchAppCommand(12513);
    ws.RunUntilIdle();
    CChartList* list = OpenedChartListWindow(12513);
    if (!list) return nullptr;
    list->DoCommand(3008);
    ws.RunUntilIdle();
    CWindow* front = gDesktop->GetActiveWindowObject();
    return front ? dynamic_cast<CCurrencyForm*>(front->Director()) : nullptr;
  }
  static void Choose(CCurrencyForm& window, const std::string& text) {
    window.SetPopupText(Item::kCurrency, text);
    Hit(window, Item::kCurrency);
  }
  static bool Enabled(CForm& form, std::int16_t item) { return form.GetPane(item)->active; }
};

TEST_F(CurrencyWindowTest, OkWaitsForEveryRule) {
  CurrencyEntry good;
  good.code = "JPY";
  good.base = "NZD";
  good.unrealised = good.realised = "4900";
  good.bank = "JPYBK";
  good.receivable = "JPYAR";
  good.payable = "JPYAP";
  good.makeReceivable = good.makePayable = true;
  EXPECT_TRUE(CurrencyEntryAcceptable(good));
  const std::string existing = Texts(kAccountTable, AccountFields::Code).front();
  struct Case {
    const char* what;
    void (*change)(CurrencyEntry&);
  } cases[] = {
      {"no realised account", [](CurrencyEntry& e) { e.realised.clear(); }},
      {"no bank code", [](CurrencyEntry& e) { e.bank.clear(); }},
      {"no currency chosen", [](CurrencyEntry& e) { e.code.clear(); }},
      {"the base currency", [](CurrencyEntry& e) { e.code = "nzd"; }},
      {"bank and receivable alike", [](CurrencyEntry& e) { e.receivable = "jpybk"; }},
      {"receivable and payable alike", [](CurrencyEntry& e) { e.payable = "JPYAR"; }},
      {"a rate below 1e-7", [](CurrencyEntry& e) { e.rate = 5e-8; }},
  };
  for (const Case& c : cases) {
    CurrencyEntry entry = good;
    c.change(entry);
    EXPECT_FALSE(CurrencyEntryAcceptable(entry)) << c.what;
  }
  CurrencyEntry taken = good;
  taken.bank = existing;  // an account with the bank code exists
  EXPECT_FALSE(CurrencyEntryAcceptable(taken));
  taken.isNew = false;  // an existing currency makes no accounts
  EXPECT_TRUE(CurrencyEntryAcceptable(taken));
}

TEST_F(CurrencyWindowTest, ANewCurrencyIsWrittenWithItsRatesAndControlAccounts) {
  CCurrencyForm* window = OpenNew();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->mode, kNewRecord);
  // The base currency's own entry cannot be chosen.
  const std::string base = TaxDocumentSettings().BaseCurrency();
  auto* popup = dynamic_cast<CPopup*>(window->GetPane(Item::kCurrency));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->LineCount(), 2 + 175 + 1 + 50);
  EXPECT_EQ(popup->GetItemText(2 + 175 + 1 + 5), "005 - pseudo currency");

  Choose(*window, "JPY - Japan, Yen");
  EXPECT_EQ(window->GetTextString(Item::kDesc), "Japan, Yen");
  Type(*window, Item::kRate, "0.6");
  EXPECT_EQ(window->GetTextString(Item::kRateSentence), "1 " + base + " = 0.6 JPY");
  const std::string gainLoss = Texts(kAccountTable, AccountFields::Code).back();
  Type(*window, Item::kUnrealised, gainLoss);
  Type(*window, Item::kRealised, gainLoss);
  Type(*window, Item::kBankCode, "JPYBK");
  window->SetChecked(Item::kReceivable, true);
  Hit(*window, Item::kReceivable);
  Type(*window, Item::kReceivableCode, "JPYBK");
  EXPECT_FALSE(Enabled(*window, Item::kOK));  // bank and receivable codes alike
  Type(*window, Item::kReceivableCode, "JPYAR");
  Type(*window, Item::kRate, "0");
  EXPECT_FALSE(Enabled(*window, Item::kOK));
  Type(*window, Item::kRate, "0.6");
  ASSERT_TRUE(Enabled(*window, Item::kOK));
  const std::string payable = window->GetTextString(Item::kPayableCode);  // not asked for
  Hit(*window, Item::kOK);

  Owned<CRecord> currency = posting_books::FindByText(kOffLedgerTable, OffLedgerFields::Name, "JPY");
  ASSERT_EQ(currency->Selection()->Count(), 1);
  EXPECT_EQ(posting_records::ShortText(*currency, OffLedgerFields::Kind), "CUR");
  EXPECT_EQ(posting_records::ShortText(*currency, OffLedgerFields::LinkedAccountR), gainLoss);
  EXPECT_DOUBLE_EQ(currency->GetNumber(OffLedgerFields::Balance91), 0.6);
  EXPECT_DOUBLE_EQ(currency->GetNumber(OffLedgerFields::Balance00), 0.6);
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, "JPYBK", AccountFields::Currency), "JPY");
  EXPECT_EQ(TextOf(kAccountTable, AccountFields::Code, "JPYAR", AccountFields::Description), "JPY Accounts Receivable");
  if (!payable.empty()) EXPECT_FALSE(Exists(kAccountTable, AccountFields::Code, payable));
  ExpectHealthy();

  // Opened again it shows the currency fixed, its control-account items hidden.
  auto* again = dynamic_cast<CCurrencyForm*>(new_by_enum(35));
  ASSERT_NE(again, nullptr);
  ASSERT_TRUE(recwin_test::OpenOn(*again, 0, ByText(kOffLedgerTable, OffLedgerFields::Name, "JPY")));
  ws.RunUntilIdle();
  EXPECT_EQ(again->mode, kBrowse);
  EXPECT_EQ(again->ChosenCode(), "JPY");
  EXPECT_FALSE(Enabled(*again, Item::kCurrency));
  EXPECT_FALSE(again->GetPane(Item::kBankCode)->shown);
  Type(*again, Item::kDesc, "Yen");
  Hit(*again, Item::kOK);
  EXPECT_EQ(TextOf(kOffLedgerTable, OffLedgerFields::Name, "JPY", OffLedgerFields::Description), "Yen");
  ExpectHealthy();
}

}  // namespace
