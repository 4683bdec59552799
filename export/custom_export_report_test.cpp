// Custom bank formats and custom accountant exports: report files in the custom Reports
// folder that write the export's text themselves. The tests save small reports that walk
// the exported records (a For Each over "*" of the Transaction table) and print the run's
// variables, and run them through the shell's export operation, as a user's script does.
#include "export/custom_export_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "books/analysis/context_selection.h"
#include "documents/global.h"
#include "export/accountant_export.h"
#include "export/api_export.h"
#include "export/electronic_payments.h"
#include "export/export_test_util.h"
#include "foundation/spelling.h"
#include "reports/interp/report_run_test_util.h"
#include "reports/report_file.h"
#include "selection/selection_specifier.h"
#include "storage/plugin_folders.h"

namespace {

using interp_test::ForEach;
using interp_test::MakeCell;
using interp_test::MakeColumn;
using interp_test::MakePart;
using record_test::FieldText;

constexpr std::int32_t kTransactionLoop = 7;

// A report that prints one line per transaction of its context (their OurRef and Gross)
// and then one line of the given expressions; as raw text, without line ends of its own.
CReportDocument ListingReport(const std::vector<std::string>& closing) {
  CReportDocument document;
  for (std::size_t i = 0; i < std::max<std::size_t>(2, closing.size()); ++i)
    document.columns.push_back(MakeColumn(0, std::string(1, char('A' + i)), "", 120));
  document.parts = {ForEach(kTransactionLoop, "T", "*"), MakePart(kPartHeading), MakePart(kPartEndFor),
                    MakePart(kPartHeading)};
  EXPECT_TRUE(document.AddCell(MakeCell(2, 1, "=T.OurRef")));
  EXPECT_TRUE(document.AddCell(MakeCell(2, 2, "=T.Gross")));
  for (std::size_t i = 0; i < closing.size(); ++i)
    EXPECT_TRUE(document.AddCell(MakeCell(4, std::int32_t(i + 1), closing[i])));
  return document;
}

class CustomExportReportTest : public export_test::ExportTest {
 protected:
  void SetUp() override {
    ExportTest::SetUp();
    SetUpPlugInFolders();
    ASSERT_TRUE(EnsureCustomPluginsFolder());
    reports = PlugInFolderSpec(PlugInFolder::CustomReports).GetPathString();
    savedCountry = CountryType;
    CountryType = 0;
    SetContextSelectionRoutine([](std::int16_t table, SelectionSpecifierKind) -> CSelection* {
      CSelection* context = ReportContextSelection();
      if (!context || context->TableNumber() != table) return nullptr;
      CSelection* copy = NewSelection(table);
      copy->UseSelection(context, false);
      return copy;
    });
  }
  void TearDown() override {
    SetContextSelectionRoutine(nullptr);
    CountryType = savedCountry;
    ResetPlugInFolders();
    ExportTest::TearDown();
  }

  void Save(const CReportDocument& document, const std::string& name) {
    ASSERT_EQ(SaveReportFile(document, reports + "/" + name), noErr);
  }

  // A payment to a payee (whose bank account number is given) of the amount, from BANK.
  static void AddPayment(const char* code, const char* account, const char* ourRef, double amount, const char* status) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Clear();
    record_test::SetText(*name, NameFields::Code, code);
    record_test::SetText(*name, NameFields::BankAccountNumber, account);
    ASSERT_EQ(name->Write(), noErr);
    OwnedRecord payment = NewRecordOnSelection(kTransactionTable);
    payment->Clear();
    record_test::SetText(*payment, TransactionFields::OurRef, ourRef);
    record_test::SetText(*payment, TransactionFields::Type, "CP");
    record_test::SetText(*payment, TransactionFields::Status, status);
    record_test::SetText(*payment, TransactionFields::NameCode, code);
    record_test::SetText(*payment, TransactionFields::Contra, "BANK");
    record_test::SetMoney(*payment, TransactionFields::Gross, amount);
    const std::int16_t period = 202;
    payment->SetField(TransactionFields::Period, &period);
    ASSERT_EQ(payment->Write(), noErr);
  }

  std::string Run(const std::string& table, const std::string& format, const std::string& search = "") {
    ExportRequest request;
    request.table = table;
    request.format = format;
    request.search = search;
    request.output = PathOf("out.txt");
    std::filesystem::remove(request.output);
    failure.clear();
    const std::string reply = APIExport(request, failure);
    std::ifstream in(request.output, std::ios::binary);
    written = std::filesystem::exists(request.output);
    return reply.empty() ? std::string() : std::string((std::istreambuf_iterator<char>(in)), {});
  }

  std::string reports;
  int savedCountry = 0;
  std::string failure;
  bool written = false;
};

TEST_F(CustomExportReportTest, ACustomBankFormatWritesTheFileAndMarksThePayments) {
  AddPayment("ALPHA", "12-3456-0123456-00", "P1", 10.5, "P");
  AddPayment("BETA", "01-0902-0068389-000", "P2", 20, "P");
  Save(ListingReport({"=Banking_Batch", "=Banking_OurName"}), "N.Bank.Kiwibank.crep");
  Save(ListingReport({"=Banking_Batch"}), "A.Bank.Elsewhere.crep");  // another country's
  Save(ListingReport({"=Banking_Batch"}), "Not a bank format.crep");

  // Offered first, before the built-in formats; one of the same name wins over the built-in.
  const std::vector<std::string> names = BankFormatNames();
  ASSERT_GE(names.size(), 8u);
  EXPECT_EQ(names[0], "Kiwibank");
  EXPECT_EQ(names[1], "ASB FastNet");

  // Only the payments the search chose are walked.
  EXPECT_EQ(Run("Transaction", "bank:KIWIBANK;batch=B7;name=Widgets", "OurRef = \"P2\""),
            "P2\t20.00B7\tWidgets");
  EXPECT_EQ(failure, "");
  Owned<CSelection> payments = All(kTransactionTable);
  OwnedRecord payment(NewRecordForTable(kTransactionTable));
  payment->AttachSelection(payments.get());
  std::vector<std::string> analysis;
  for (std::int32_t i = 0; i < payments->Count(); ++i) {
    ASSERT_TRUE(payment->LoadAt(i));
    analysis.push_back(FieldText(*payment, TransactionFields::Analysis));
  }
  EXPECT_EQ(analysis, (std::vector<std::string>{"", "B7"}));
}

TEST_F(CustomExportReportTest, ACustomBankFormatIsRefusedWithoutAFile) {
  AddPayment("ALPHA", "12-3456-0123456-00", "P1", 10.5, "P");
  CReportDocument silent;
  silent.columns = {MakeColumn(0, "A", "A", 120)};
  Save(silent, "N.Bank.Silent.crep");
  Save(ListingReport({}), "N.Bank.Listing.crep");

  EXPECT_EQ(Run("Transaction", "bank:Silent;batch=B1"), "");
  EXPECT_EQ(failure, "the bank format Silent produced nothing");
  EXPECT_FALSE(written);

  // The payee check comes first, for custom formats too.
  AddPayment("GAMMA", "12-3456", "P3", 5, "P");
  EXPECT_EQ(Run("Transaction", "bank:Listing;batch=B1"), "");
  EXPECT_EQ(failure,
            "The supplier GAMMA has an invalid bank account number (12-3456).\r\rBank accounts must be formatted in "
            "the Name record in the form NN-NNNN-nNNNNNN-nNN.");
  EXPECT_FALSE(written);

  // A name that is no listed format never reaches the file system.
  EXPECT_EQ(CustomExportReportPath(CustomBankFormatPrefix(), "../N.Bank.Listing"), "");
  EXPECT_EQ(Run("Transaction", "bank:../../Reports/N.Bank.Listing"), "");
  EXPECT_EQ(failure, "there is no bank format \"../../Reports/N.Bank.Listing\" for this country");
}

TEST_F(CustomExportReportTest, ACustomAccountantExportGetsTheChosenTransactionsAndSettings) {
  AddPayment("ALPHA", "", "POSTED", 10.5, "P");
  AddPayment("BETA", "", "UNPOSTED", 20, "");
  Save(ListingReport({"=ExSys_From", "=ExSys_to", "=ExSys_Bank", "=ExSys_Accountant"}),
       "W.ExSys.Our Package.crep");

  const std::vector<std::string> names = AccountantExportFormatNames();
  ASSERT_EQ(names.size(), 5u);
  EXPECT_EQ(names.back(), "Our Package");

  // Posted transactions only, in one run; the range and the settings reach the report.
  EXPECT_EQ(Run("Transaction", "accountant:our package;from=201;to=202;codes=1"),
            "POSTED\t10.50\t\t201.00\t202.00\t\t1.00");
  EXPECT_EQ(failure, "");
  EXPECT_EQ(Run("Transaction", "accountant:our package;from=201;to=202;bank=BANK"),
            "201.00\t202.00\tBANK-\t0.00");  // no line on the bank account: none chosen
}

}  // namespace
