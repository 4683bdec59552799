// Journeys of the Show and Enquiries menus: each command opens its window, titled as the
// user sees it, over the sample's records where it lists any; the accelerator-only
// commands open the same windows by their keys.
//
// journey: command 2006 "Transactions"
// journey: command 12524 "Names"
// journey: command 12520 "&Items"
// journey: command 12519 "Items"
// journey: command 12521 "&Jobs"
// journey: command 12515 "Job Sheet &Items"
// journey: command 12517 "&Detail Line Items"
// journey: command 12518 "Detail Line Items"
// journey: command 12522 "Assets"
// journey: command 12509 "&Budgets"
// journey: command 12512 "Ba&lances"
// journey: command 12506 "&Categories"
// journey: command 12504 "&Departments"
// journey: command 12505 "Department &Groups"
// journey: command 12507 "Cla&ssifications"
// journey: command 12523 "Asset Categories"
// journey: command 12508 "&Period Names..."
// journey: command 12510 "Co&mpany Details..."
// journey: command 12511 "&Tax Rates..."
// journey: command 12513 "C&urrencies..."
// journey: command 12584 "O&ff-ledger Values..."
// journey: command 12577 "&Auto Allocations..."
// journey: command 12516 "Payments &History"
// journey: command 12499 "Account Enquiry"
// journey: command 12530 "&Item Sales"
// journey: command 12533 "Item Sales"
// journey: command 12531 "&Customer Sales"
// journey: command 12534 "Customer Sales"
// journey: command 12535 "Stock Enquiry"
#include <string>
#include <vector>

#include "journeys/journey.h"

class ShowMenuJourney : public CWindowsJourney {};

TEST_F(ShowMenuJourney, EachShowCommandOpensItsWindowOverTheSamplesRecords) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenEach({
      {{}, "ctrl+alt+t", "Transactions for Duvi Widgets Zint", "RENT01"},
      {{}, "ctrl+alt+2", "Names", "Alpine Hardware Ltd"},
      {{"Show", "Items"}, "", "Items", "Widget 150 mm"},
      {{}, "ctrl+alt+3", "Items", "Widget 150 mm"},
      {{"Show", "Jobs"}, "", "Jobs", "Alpine store fit-out", "Active"},
      {{"Show", "Job Sheet Items"}, "", "Job Sheet Items", ""},
      {{"Show", "Detail Line Items"}, "", "Detail Line Items", "Widget 150 mm"},
      {{}, "ctrl+shift+alt+t", "Detail Line Items", "Widget 150 mm"},
      {{"Show", "Assets"}, "", "Assets", ""},
      {{"Show", "Budgets"}, "", "A Budgets", "Computer Equipment"},
      {{"Show", "Balances"}, "", "Balances", "Computer Equipment"},
      {{"Show", "Categories"}, "", "Categories", ""},
      {{"Show", "Departments"}, "", "Departments", "WHOL"},
      {{"Show", "Department Groups"}, "", "Department Groups", ""},
      {{"Show", "Classifications"}, "", "Classifications", ""},
      {{"Show", "Asset Categories"}, "", "Asset Categories", "Computer equipment"},
      {{"Show", "Period Names..."}, "", "Financial Year", "2024/25"},
      {{"Show", "Company Details..."}, "", "Company Details", "Duvi Widgets Ltd"},
      {{"Show", "Tax Rates..."}, "", "Tax Rates", ""},
      {{"Show", "Currencies..."}, "", "Currencies", "USD"},
      {{"Show", "Off-ledger Values..."}, "", "Off-ledger Values", ""},
      {{"Show", "Auto Allocations..."}, "", "Auto Allocations", "Merchant services"},
      {{"Enquiries", "Payments History"}, "", "Payments History", ""},
  }));
  ASSERT_NO_FATAL_FAILURE(Exit());
  ExpectSoundBooks();
}

// Each enquiry asks for what the list in front highlights (the item, the name, the account),
// by its menu item and by its second key.
TEST_F(ShowMenuJourney, EnquiriesOpenByMenuAndByTheirSecondKeys) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const struct {
    const char* list;
    const char* row;
    std::vector<WindowOpening> enquiries;
  } cases[] = {
      {"Items",
       "Widget 150 mm",
       {{{"Enquiries", "Item Sales"}, "", "Item Sales Enquiry", "W150"},
        {{}, "ctrl+alt+7", "Item Sales Enquiry", "W150"},
        {{}, "ctrl+alt+9", "Stock Enquiry", "W150"}}},
      {"Names",
       "Alpine Hardware Ltd",
       {{{"Enquiries", "Customer Sales"}, "", "Customer Sales Enquiry", "ALPINE"},
        {{}, "ctrl+alt+8", "Customer Sales Enquiry", "ALPINE"}}},
      {"Accounts", "Power", {{{}, "ctrl+shift+e", "Account Enquiry", "6200"}}},
  };
  for (const auto& c : cases) {
    Choose({"Show", c.list});
    ASSERT_TRUE(WaitForWindow(c.list)) << Screen();
    Click(c.row, c.list);
    ASSERT_NO_FATAL_FAILURE(OpenEach(c.enquiries)) << c.list;
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
}
