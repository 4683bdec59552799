// Jobs and products: a list of the kind's own records lists the rows of the record being
// printed - a job's job sheet items by date, a product's build rows in their order.
#include "forms/child_rows_form_printer.h"

#include <gtest/gtest.h>

#include "forms/kind_printer_test_util.h"

namespace {

using kind_test::L;
using kind_test::S;
using kind_test::T;

using ChildRowsPrinterTest = kind_test::KindPrinterTest;

// The rows are written as late (30), other (5), early (10), so neither the order of writing nor a
// missing filter could pass.
TEST_F(ChildRowsPrinterTest, AJobListsItsOwnJobSheetItemsByDate) {
  for (const char* code : {"J1", "J2"}) kind_test::Write(kJobTable, {T(JobFields::Code, code)});
  kind_test::Write(kJobSheetTable, {T(JobSheetFields::Job, "J1"), T(JobSheetFields::Memo, "late"), L(JobSheetFields::Date, 30)});
  kind_test::Write(kJobSheetTable, {T(JobSheetFields::Job, "J2"), T(JobSheetFields::Memo, "other"), L(JobSheetFields::Date, 5)});
  kind_test::Write(kJobSheetTable, {T(JobSheetFields::Job, "J1"), T(JobSheetFields::Memo, "early"), L(JobSheetFields::Date, 10)});
  FormLayout layout = form_test::Layout("JOB_");
  layout.sections[0].push_back(form_test::Text("Job <<Code>>", 10));
  layout.sections[0].push_back(kind_test::List({"Memo"}));
  auto jobs = kind_test::Select(kJobTable, "Code = \"J1\"");
  const std::vector<std::string> pages = Spool(layout, jobs.get());
  ASSERT_EQ(pages.size(), 1u);
  // J1's rows must come out by date, 10 before 30, below the heading.
  EXPECT_TRUE(InOrder(pages[0], {"Job J1", "early", "late"})) << pages[0];
  // J2's row has the earliest date, 5, and would head the list if the search let it through.
  EXPECT_EQ(pages[0].find("other"), std::string::npos);
}

// Covers the numeric key, where build rows point to a product by number instead of by a text code,
// and then a kind that has no child rows.
TEST_F(ChildRowsPrinterTest, AProductListsItsBuildRowsInOrderAndAnAssetNone) {
  const std::uint32_t kit = kind_test::Write(kProductTable, {T(ProductFields::Code, "KIT")});
  const std::uint32_t other = kind_test::Write(kProductTable, {T(ProductFields::Code, "OTHER")});
  // SCREW, order 2, is written before BOX, order 1, so BOX can come first on the page only through
  // the sort.
  kind_test::Write(kBuildTable, {L(BuildFields::ProductSeq, std::int32_t(kit)), S(BuildFields::Order, 2),
                                 T(BuildFields::PartCode, "SCREW")});
  // This row has order 1 as well but carries the other product's number, so it tells a search by
  // product from a plain listing of the table.
  kind_test::Write(kBuildTable, {L(BuildFields::ProductSeq, std::int32_t(other)), S(BuildFields::Order, 1),
                                 T(BuildFields::PartCode, "ELSEWHERE")});
  kind_test::Write(kBuildTable, {L(BuildFields::ProductSeq, std::int32_t(kit)), S(BuildFields::Order, 1),
                                 T(BuildFields::PartCode, "BOX")});
  FormLayout layout = form_test::Layout("PROD");
  layout.sections[0].push_back(form_test::Text("Product <<Code>>", 10));
  layout.sections[0].push_back(kind_test::List({"Build.PartCode"}));
  auto products = kind_test::Select(kProductTable, "Code = \"KIT\"");
  const std::vector<std::string> pages = Spool(layout, products.get());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_TRUE(InOrder(pages[0], {"Product KIT", "BOX", "SCREW"})) << pages[0];
  EXPECT_EQ(pages[0].find("ELSEWHERE"), std::string::npos);

  // The asset record is left blank, since neither the heading nor the list refers to its fields.
  kind_test::Write(kAssetTable, {});
  FormLayout asset = form_test::Layout("ASST");
  asset.sections[0].push_back(form_test::Text("Asset", 10));
  // The column is the constant 1, so the list needs no field of a row. What is checked is that
  // printing a list with no child table behind it still yields one page.
  asset.sections[0].push_back(kind_test::List({"1"}));
  auto assets = kind_test::Select(kAssetTable, "1");
  EXPECT_EQ(Spool(asset, assets.get()).size(), 1u);
}

}  // namespace
