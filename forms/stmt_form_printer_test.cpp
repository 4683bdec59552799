// Statements: which names get one under the omit options and the head-office rule, the
// head office's group totals, and the statement's transactions with their receivables
// movement, read back from the spooled pages.
#include "forms/stmt_form_printer.h"

#include <gtest/gtest.h>

#include "forms/kind_printer_test_util.h"
#include "records/name.h"
#include "foundation/dates.h"
#include "foundation/pstring.h"
#include "script/builtins/report_variables.h"
#include "script/identifier.h"
#include "script/name_table.h"

namespace {

using kind_test::L;
using kind_test::M;
using kind_test::S;
using kind_test::T;

class StatementPrinterTest : public kind_test::KindPrinterTest {
 protected:
  void AddName(const char* code, double balance, std::int16_t customerType = 2, std::int16_t supplierType = 0) {
    kind_test::Write(kNameTable, {T(NameFields::Code, code), S(NameFields::CustomerType, customerType),
                                  S(NameFields::SupplierType, supplierType), M(NameFields::DBalance, balance),
                                  M(NameFields::DCurrent, balance), M(NameFields::CCurrent, -balance)});
  }
  void AddTransaction(const char* ref, const char* name, const char* type, const char* status, std::int32_t date,
                      double gross, std::int32_t flags = 0) {
    kind_test::Write(kTransactionTable, {T(TransactionFields::OurRef, ref), T(TransactionFields::NameCode, name),
                                         T(TransactionFields::Type, type), T(TransactionFields::Status, status),
                                         L(TransactionFields::TransDate, date), M(TransactionFields::Gross, gross),
                                         L(TransactionFields::Flags, flags)});
  }
  // The codes and balances printed, one page per name, with the options set.
  std::vector<std::string> Statements(bool omitZero, bool omitCredit, bool branches = false) {
    FormLayout layout = form_test::Layout("STMT");
    layout.sections[0].push_back(form_test::Text("[<<Code>>=<<Name.DBalance>>]"));
    auto names = kind_test::Select(kNameTable, "Code <> \"\"");
    const std::int16_t code = NameFields::Code;
    const std::uint32_t ascending = kDirectionAscending;
    names->VSortByField(1, &code, &ascending);
    std::vector<std::string> printed;
    CNameTable options(nullptr, "statement");
    const StReportSettings disposed(options);
    const StCallerVariables inFront(&options);
    options.Insert(NewIdentifier(PStrConstant("Omit_Zero"), kValueNumber, omitZero ? 1.0 : 0.0));
    options.Insert(NewIdentifier(PStrConstant("Omit_Credit"), kValueNumber, omitCredit ? 1.0 : 0.0));
    for (const std::string& page :
         Spool(layout, names.get(), [&](CFormPrinter& printer) { printer.includeBranches = branches; })) {
      const std::size_t start = page.find('[') + 1;
      printed.push_back(page.substr(start, page.find(']', start) - start));
    }
    return printed;
  }
};

TEST_F(StatementPrinterTest, OmitOptionsBranchesAndHeadOfficeTotals) {
  AddName("AA", 100);
  AddName("ZERO", 0);
  AddName("CREDIT", -0.01);
  AddName("HO.", -5);
  AddName("HO.NORTH", 30);
  AddName("HO.SOUTH", 20);
  AddName("LONE.X", 7);  // no head office LONE.
  AddName("SUPP", 0, 0, 2);  // a pure supplier: judged by CCurrent (0 here)
  using V = std::vector<std::string>;
  // Every name without the options, branches of a customer head office left to it; the
  // head office's balance is its group's.
  EXPECT_EQ(Statements(false, false), (V{"AA=100", "CREDIT=-0.01", "HO.=45", "LONE.X=7", "SUPP=0", "ZERO=0"}));
  // Omit Zero and Omit Credit never leave out a head office.
  EXPECT_EQ(Statements(true, true), (V{"AA=100", "HO.=45", "LONE.X=7"}));
  EXPECT_EQ(Statements(false, true, true),
            (V{"AA=100", "HO.=45", "HO.NORTH=30", "HO.SOUTH=20", "LONE.X=7", "SUPP=0", "ZERO=0"}));
}

// The omit options and the statement date default for the print alone (a caller's values
// win over them); the caller's values go with the caller's table, the global names untouched.
TEST_F(StatementPrinterTest, TheOptionsDefaultForThePrintAndACallersValuesWin) {
  AddName("AA", 100);
  FormLayout layout = form_test::Layout("STMT");
  layout.sections[0].push_back(form_test::Text("[<<Omit_Zero>>|<<Omit_Credit>>|<<Stmt_Date = Today()>>]"));
  auto names = kind_test::Select(kNameTable, "Code = \"AA\"");
  const auto printed = [&] {
    const std::vector<std::string> pages = Spool(layout, names.get());
    if (pages.size() != 1) return std::string("pages: ") + std::to_string(pages.size());
    const std::size_t start = pages[0].find('[') + 1;
    return pages[0].substr(start, pages[0].find(']', start) - start);
  };
  EXPECT_EQ(printed(), "0|0|1");
  {
    CNameTable options(nullptr, "statement");
    const StReportSettings disposed(options);
    const StCallerVariables inFront(&options);
    options.Insert(NewIdentifier(PStrConstant("Omit_Credit"), kValueNumber, 1.0));
    options.Insert(NewIdentifier(PStrConstant("Stmt_Date"), kValueDate, std::int32_t(DateToday() - 86400)));
    EXPECT_EQ(printed(), "0|1|0");
  }
  EXPECT_EQ(printed(), "0|0|1") << "nothing of the caller's is left";
  EXPECT_EQ(gNameTable->GetLong("Omit_Credit"), 0);
}

// Each statement links to its name; with a contact mask it is addressed to the name's
// addresses and named for its e-mail, a name without an address left unaddressed.
TEST_F(StatementPrinterTest, EachStatementIsLinkedAndAddressedToItsName) {
  kind_test::Write(kNameTable, {T(NameFields::Code, "AA"), S(NameFields::CustomerType, 2),
                                T(NameFields::eMail, "aa@example.com")});
  AddName("BB", 5);
  FormLayout layout = form_test::Layout("STMT");
  layout.sections[0].push_back(form_test::Text("<<Code>>"));
  auto names = kind_test::Select(kNameTable, "Code <> \"\"");
  const std::vector<std::string> pages = Spool(
      layout, names.get(), [](CFormPrinter& printer) { printer.contactRoles = std::int32_t(kFirstContactMask); });
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(InOrder(pages[0], {"mailto:aa@example.com", "job:Statement for AA", "namecode:AA"})) << pages[0];
  EXPECT_TRUE(InOrder(pages[1], {"mailto:<", "job:Statement for BB", "namecode:BB"})) << pages[1];
  EXPECT_EQ(titles, (std::vector<std::string>{"Statement for AA", "Statement for BB"}));
}

TEST_F(StatementPrinterTest, ListsTheNamesPostedTransactionsWithTheirMovementByDate) {
  AddName("AA", 100);
  AddName("BB", 5);
  AddTransaction("INV2", "AA", "DII", "P", 20, 100);
  AddTransaction("INV1", "AA", "DII", "P", 10, 50);
  AddTransaction("CRN1", "AA", "DIC", "P", 30, -20);
  AddTransaction("REC1", "AA", "CRD", "P", 40, 30);
  AddTransaction("DRAFT", "AA", "DII", "", 15, 999);           // not posted
  AddTransaction("BILL", "AA", "CII", "P", 16, 999);           // a purchase invoice
  AddTransaction("PAY1", "AA", "CPD", "P", 17, 999);           // a payment not applied
  AddTransaction("PAY2", "AA", "CPD", "P", 50, 12, 0x10);      // applied
  AddTransaction("GONE", "AA", "DII", "P", 18, 999, 0x800);    // left off statements
  AddTransaction("OTHER", "BB", "DII", "P", 10, 5);
  FormLayout layout = form_test::Layout("STMT");
  layout.sections[0].push_back(form_test::Text("Statement <<Code>>", 10));
  layout.sections[0].push_back(kind_test::List({"OurRef", "AccRecMove"}));
  auto names = kind_test::Select(kNameTable, "Code = \"AA\"");
  const std::vector<std::string> pages = Spool(layout, names.get());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(InOrder(pages[0], {"Statement AA", "INV1", "50", "INV2", "100", "CRN1", "-20", "REC1", "-30", "PAY2",
                                 "12"}))
      << pages[0];
  for (const char* absent : {"DRAFT", "BILL", "PAY1", "GONE", "OTHER"})
    EXPECT_EQ(pages[0].find(absent), std::string::npos) << absent;
}

// A statement whose list runs onto a second page is one job: the end-of-job marker follows
// each name's last page only, so mailing from the preview sends one message per name.
TEST_F(StatementPrinterTest, AStatementOfTwoPagesIsOneJob) {
  AddName("AA", 100);
  AddName("BB", 5);
  for (int i = 1; i <= 60; ++i) AddTransaction(("INV" + std::to_string(i)).c_str(), "AA", "DII", "P", i, 1);
  AddTransaction("OTHER", "BB", "DII", "P", 10, 5);
  FormLayout layout = form_test::Layout("STMT");
  layout.sections[0].push_back(form_test::Text("Statement <<Code>>", 10));
  layout.sections[0].push_back(kind_test::List({"OurRef", "AccRecMove"}));
  auto names = kind_test::Select(kNameTable, "Code <> \"\"");
  const std::vector<std::string> pages = Spool(layout, names.get());
  ASSERT_GE(pages.size(), 3u) << "AA's statement runs onto a second page";
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const bool last = i + 1 == pages.size() || pages[i + 1].find("Statement AA") == std::string::npos;
    EXPECT_EQ(pages[i].find("eject:") != std::string::npos, last) << "page " << i + 1 << "\n" << pages[i];
  }
  EXPECT_NE(pages.back().find("Statement BB"), std::string::npos);
}

TEST(StatementMovement, ByTypeAndGross) {
  struct Case {
    const char* type;
    double expected;
  } cases[] = {{"DII", 10}, {"DIC", 10}, {"CRD", -10}, {"CRC", 0}, {"CPD", 10}, {"CPC", 0}, {"JN", 0}};
  for (const Case& c : cases) EXPECT_EQ(CSTMTFormPrinter::ReceivablesMovement(c.type, 10), c.expected) << c.type;
}

}  // namespace
