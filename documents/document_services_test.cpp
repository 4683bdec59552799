// The per-document services answer from the open document and fall back to "no document"
// when it closes; reference-number sequences are kept in the document.
#include "documents/document_services.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/job_effects.h"
#include "accounting/reference_numbers.h"
#include "documents/document_test_util.h"
#include "foundation/pstring.h"
#include "records/account.h"
#include "records/job.h"
#include "records/name.h"
#include "records/product.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/transaction_services.h"
#include "script/global_value_source.h"
#include "storage/field_codec.h"

namespace {

using document_test::DocumentTest;

std::string Label(std::int16_t colour, std::int16_t table) {
  Str255 label;
  GetCategoryLabel(colour, label, table);
  return PStrToString(label);
}

std::string Next(const char (&code)[3]) {
  std::string out;
  return AllocateReferenceNumber(RefCode(code), out);
}

TEST_F(DocumentTest, ServicesAnswerFromTheOpenDocumentUntilItCloses) {
  New();
  MTransactionServices& transactions = TransactionServices();
  EXPECT_EQ(transactions.CurrentPeriod(), 101);
  EXPECT_TRUE(transactions.IsOpenPeriod(101));
  EXPECT_FALSE(transactions.IsOpenPeriod(102));
  Str255 name;
  transactions.GetPeriodName(101, name);
  EXPECT_EQ(PStrToString(name), "P1");

  gGlobal->SetText("name_colour2", "Urgent");
  gGlobal->SetBoolean(kBooleanExtendedJobCosting, true);
  NameServices().SetAgingCycle(3);
  EXPECT_EQ(Label(2, kNameTable), "Urgent");
  EXPECT_EQ(Label(2, kProductTable), "Red");
  Str255 urgent;
  CToPStr("Urgent", urgent);
  EXPECT_EQ(FindCategoryIndex(urgent, kNameTable), 2);
  EXPECT_EQ(gGlobal->Short(kShortAgingCycle), 3);
  EXPECT_EQ(TransactionServices().AgingCycle(), 3);
  EXPECT_TRUE(JobPostingServices().JobCosting());
  gGlobal->SetText("defaultJobWIPAcct", "1500");
  gGlobal->SetBoolean(kBooleanStockLocationTracking, true);
  EXPECT_EQ(AccountServices().DefaultWIPAccount(), "1500");
  EXPECT_TRUE(AccountServices().IsControlledSystemType(TwoCharCode('A', 'P')));
  EXPECT_FALSE(AccountServices().IsControlledSystemType(TwoCharCode(' ', ' ')));
  EXPECT_EQ(JobServices().DefaultWIPAccount(), "1500");
  EXPECT_TRUE(JobServices().JobCostingInUse());
  EXPECT_TRUE(ProductServices().StockLocationsInUse());
  EXPECT_TRUE(GlobalValueSource().IsDocumentOpen());
  EXPECT_EQ(GlobalValueSource().DocumentName(), "Books");

  ASSERT_TRUE(CloseDocument(false));
  EXPECT_EQ(TransactionServices().CurrentPeriod(), 0);
  EXPECT_FALSE(TransactionServices().IsOpenPeriod(101));
  EXPECT_EQ(Label(2, kNameTable), "Red");
  EXPECT_FALSE(JobPostingServices().JobCosting());
  EXPECT_EQ(AccountServices().DefaultWIPAccount(), "");
  EXPECT_FALSE(JobServices().JobCostingInUse());
  EXPECT_FALSE(ProductServices().StockLocationsInUse());
  EXPECT_FALSE(GlobalValueSource().IsDocumentOpen());
  EXPECT_EQ(GlobalValueSource().DocumentName(), "");
}

TEST_F(DocumentTest, ReferenceSequencesAreKeptInTheDocument) {
  New();
  EXPECT_EQ(Next("DI"), "000001");
  EXPECT_EQ(Next("DI"), "000002");
  // A sequence the settings set directly continues from there.
  gGlobal->SetText("numserv_seqNum_CCP", "PI0041");
  EXPECT_EQ(Next("CI"), "PI0041");
  Reopen();
  EXPECT_EQ(Next("DI"), "000003");
  EXPECT_EQ(Next("CI"), "PI0042");

  // Closing without saving keeps the sequences as last saved.
  ASSERT_TRUE(CloseDocument(false));
  ASSERT_TRUE(Open().opened);
  EXPECT_EQ(Next("DI"), "000003");
}

}  // namespace
