// Where a source brought to a table's records goes: by its head, its name, the table and
// Shift.
#include "import/import_source.h"

#include <gtest/gtest.h>

#include <string>

#include "records/schema_tables.h"

namespace {

TEST(ImportSourceTest, HeadNameTableAndShiftDecide) {
  // Begins with the XML marker but holds no "<?OFX", so on the transactions the name has to
  // decide.
  const std::string xml = "<?xml version=\"1.0\"?>\n<import><table name=\"Name\">";
  // The marker "DATA:OFXSGML" starts at byte 15, after the 13 characters and the CR LF of the
  // first line, so it lies well within the 59 bytes looked at.
  const std::string sgml = "OFXHEADER:100\r\nDATA:OFXSGML\r\nVERSION:102\r\n";
  // Matches no content test, which leaves the decision to the name, the table and the two flags.
  const std::string tabs = "Code\tName\r\nALPINE\tAlpine Hardware\r\n";
  // One call and its expected outcome: table, name, head, shift and ask go in; route and into are
  // what must come back.
  struct Case {
    std::int16_t table;
    std::string name;
    std::string head;
    bool shift;
    bool ask;
    ImportRoute route;
    std::int16_t into;
  };
  // Several rows differ in one input to show which one decides. The same SGML head is a statement
  // on transactions but XML on products, and "pay.qif" with Shift goes to payments despite its
  // statement name. The accounts row sets both flags to show that neither opens the configuration
  // window there.
  const Case cases[] = {
      {kTransactionTable, "bank.OFX", xml, false, false, ImportRoute::kStatement, kTransactionTable},  // name alone
      {kNameTable, "names.txt", xml, false, false, ImportRoute::kXML, kNameTable},
      {kNameTable, "", "\xEF\xBB\xBF" + xml, false, false, ImportRoute::kXML, kNameTable},
      {kTransactionTable, "statement.txt", sgml, false, false, ImportRoute::kStatement, kTransactionTable},
      {kProductTable, "statement.txt", sgml, false, false, ImportRoute::kXML, kProductTable},
      {kTransactionTable, "", "<?xml version=\"1.0\"?><?OFX OFXHEADER=\"200\"?>", false, false, ImportRoute::kStatement,
       kTransactionTable},
      {kTransactionTable, "bank.txt", "!Type:Bank\r\nD01/02/2025\r\n", false, false, ImportRoute::kStatement,
       kTransactionTable},
      {kNameTable, "names.qif", tabs, false, false, ImportRoute::kImporter, kNameTable},
      {kTransactionTable, "pay.txt", tabs, true, false, ImportRoute::kConfigure, kPaymentsTable},
      {kTransactionTable, "pay.qif", tabs, true, false, ImportRoute::kConfigure, kPaymentsTable},
      {kTransactionTable, "sales.txt", tabs, false, false, ImportRoute::kImporter, kTransactionTable},
      {kNameTable, "names.txt", tabs, false, true, ImportRoute::kConfigure, kNameTable},
      {kContactsTable, "people.txt", tabs, false, false, ImportRoute::kImporter, kContactsTable},
      {kAccountTable, "chart.txt", tabs, true, true, ImportRoute::kAccounts, kAccountTable},
      {kLedgerTable, "budgets.txt", tabs, false, false, ImportRoute::kBudgets, kLedgerTable},
      {kAssetCatTable, "assets.txt", tabs, false, false, ImportRoute::kAssetCategories, kAssetCatTable},
      {kDepartmentTable, "departments.txt", tabs, false, false, ImportRoute::kNoImporter, kDepartmentTable},
  };
  for (const Case& c : cases) {
    const ImportSourceDecision decision = DecideImportSource(c.table, c.name, c.head, c.shift, c.ask);
    // The message carries the inputs, because the loop gives a failing row no other label.
    EXPECT_EQ(decision.route, c.route) << c.table << " " << c.name << " " << c.head.substr(0, 20);
    EXPECT_EQ(decision.table, c.into) << c.table << " " << c.name;
  }
}

}  // namespace
