// The serial and batch list of a build: text columns cut on character boundaries and the
// quantity column in number format 9; rows a build needs added and trimmed per item
// without losing numbers the user entered; rows taken into detail lines.
#include "accounting/build_serials.h"

#include <gtest/gtest.h>

#include "accounting/detail_lines.h"
#include "accounting/stock_books_test_util.h"
#include "records/detail.h"
#include "records/product.h"

namespace {

using namespace stock_books;

TEST(BuildSerialTest, ColumnsAreCutToTheirWidthsAndTheQuantityParsed) {
  CBuildSerial row("WIDGET", "MAIN");
  Str255 text = {0};
  // 14 bytes and a two-byte character: a cut at 15 bytes drops the whole character.
  StringToPStr(std::string(14, 'x') + "\xC3\xA9", text);
  row.SetText(2, text);
  EXPECT_EQ(row.location, std::string(14, 'x'));
  StringToPStr("2.5", text);
  row.SetText(3, text);
  EXPECT_DOUBLE_EQ(row.quantity, 2.5);
  row.GetText(3, text);
  EXPECT_EQ(PStrToString(text), "2.5");
  row.GetText(0, text);
  EXPECT_EQ(PStrToString(text), "WIDGET");
  row.GetText(7, text);
  EXPECT_EQ(text[0], 0);
}

class BuildSerialListTest : public StockBooksTest {};

TEST_F(BuildSerialListTest, RowsFollowTheQuantityAndKeepEnteredNumbers) {
  AddItem("SN", kProductStocked | kProductSerialTracked, 0, 0);
  AddItem("LOT", kProductStocked | 0x2000000 | 0x4000000, 0, 0);
  AddItem("PLAIN", kProductStocked, 0, 0);
  Owned<CRecord> sn = FindByText(kProductTable, ProductFields::Code, "SN");
  Owned<CRecord> lot = FindByText(kProductTable, ProductFields::Code, "LOT");
  Owned<CRecord> plain = FindByText(kProductTable, ProductFields::Code, "PLAIN");
  BuildSerialList list;
  AddBuildSerials(list, static_cast<CProduct&>(*lot), 4, true);
  AddBuildSerials(list, static_cast<CProduct&>(*sn), 3, false);
  AddBuildSerials(list, static_cast<CProduct&>(*plain), 3, true);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(CountBuildSerials(list, "SN"), 3);
  EXPECT_TRUE(list[0].batch && list[0].expires && !list[0].produced);
  EXPECT_TRUE(list[1].produced);
  list[3].serial = "S-3";  // entered by the user
  AddBuildSerials(list, static_cast<CProduct&>(*sn), 1, false);
  EXPECT_EQ(CountBuildSerials(list, "SN"), 3);  // the numbered last row stays, and so do the rows before it
  list[3].serial.clear();
  AddBuildSerials(list, static_cast<CProduct&>(*sn), 1, false);
  EXPECT_EQ(CountBuildSerials(list, "SN"), 1);
  // A batch row with its number keeps a larger quantity, takes a smaller one.
  list[0].serial = "B7";
  AddBuildSerials(list, static_cast<CProduct&>(*lot), 6, true);
  EXPECT_DOUBLE_EQ(list[0].quantity, 4);
  AddBuildSerials(list, static_cast<CProduct&>(*lot), 2, true);
  EXPECT_DOUBLE_EQ(list[0].quantity, 2);

  Owned<CRecord> line = NewRecord(kDetailTable);
  list[0].location = "BACK";
  EXPECT_DOUBLE_EQ(TakeBuildSerial(list, "LOT", static_cast<CDetail&>(*line)), 2);
  EXPECT_EQ(TextOf(*line, DetailFields::SerialNumber), "B7");
  EXPECT_EQ(TextOf(*line, DetailFields::StockLocation), "BACK");
  EXPECT_EQ(CountBuildSerials(list, "LOT"), 0);
  EXPECT_DOUBLE_EQ(TakeBuildSerial(list, "LOT", static_cast<CDetail&>(*line)), 0);
}

}  // namespace
