// The sub-tax grid in the Tax Code window on the headless host: a composite's lines come
// from its Combination, a click in Mult flips every line but the first, a five-character
// code is taken, and a composite already used on detail lines is locked: no clicks, edits
// or line commands change it. The picture shows the check boxes from the second line on.
#include "recwin/combined_tax_grid.h"

#include <gtest/gtest.h>

#include "records/raw_fields.h"
#include "records/tax_rate.h"
#include "records/record_factory.h"
#include "dialogs/recwin_test_books.h"
#include "recwin/tax_code_window.h"

namespace {

using W = CTaxRateEntry6;

class CombinedTaxGridTest : public recwin_test::RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (HasFatalFailure()) return;
    AddRate("ABCDE", kTaxSecondary, 7, "");
    AddRate("GZ", kTaxComposite, 0, "G+ABCDE");
  }
  static void AddRate(const std::string& code, std::int16_t type, double rate, const std::string& combination) {
    OwnedRecord record = NewRecordOnSelection(kTaxRateTable);
    record->Clear();
    record->SetTextFromString(TaxRateFields::TaxCode, code, 6);
    record->SetTextFromString(TaxRateFields::RateName, code + " rate", 60);
    record->SetTextFromString(TaxRateFields::RecAccount, "2200", 8);
    record->SetTextFromString(TaxRateFields::Combination, combination, 32);
    SetField16(*record, TaxRateFields::Type, static_cast<std::uint16_t>(type));
    SetDoubleField(*record, TaxRateFields::Rate1, rate);
    SetDoubleField(*record, TaxRateFields::Rate2, rate);
    ASSERT_EQ(record->Write(), noErr);
  }
  W* Open(const std::string& code) {
    auto* window = new W;
    if (!recwin_test::OpenOn(*window, kTaxCodeForm, ByText(kTaxRateTable, TaxRateFields::TaxCode, code))) return nullptr;
    ws.RunUntilIdle();
    return window;
  }
  static double LineRate(const std::string& code) {
    Str255 key = {0};
    CToPStr(code.c_str(), key);
    return DocumentTaxTable().RateForCode(key, DateToday());
  }
  static Point CellCentre(CTaxCombo& grid, std::int32_t column, std::int32_t row) {
    const Rect r = grid.CellRect({column, row});
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(CombinedTaxGridTest, LinesComeFromTheCombinationAndMultFlipsFromTheSecondLine) {
  W* window = Open("GZ");
  ASSERT_NE(window, nullptr);
  CTaxCombo& grid = *window->componentGrid;
  ASSERT_EQ(grid.rowCount, 2);
  EXPECT_EQ(grid.GetText(0, 0), "G");
  EXPECT_EQ(grid.GetText(1, 0), "ABCDE") << "a five-character code";
  EXPECT_EQ(grid.GetText(1, 1), "ABCDE rate");
  EXPECT_FALSE(window->compositeLocked);
  EXPECT_FALSE(window->GetPane(W::T_ISLOCKED)->IsVisible());
  const double g = LineRate("G");
  EXPECT_EQ(window->GetTextString(W::T_TOTTAX), RateFieldText((g + 0.07) * 100));

  CMachineEvent click{};
  grid.DoClick(CellCentre(grid, 3, 0), click);
  EXPECT_EQ(grid.GetText(0, 3), "0") << "the first line is never compounded";
  grid.DoClick(CellCentre(grid, 3, 1), click);
  EXPECT_EQ(grid.GetText(1, 3), "1");
  EXPECT_EQ(window->GetTextString(W::T_TOTTAX), RateFieldText(((1 + g) * 1.07 - 1) * 100));
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);  // the window inside the frame
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "tax_code_composite", "recwin");
  Hit(*window, W::B_OK);
  EXPECT_EQ(TextOf(kTaxRateTable, TaxRateFields::TaxCode, "GZ", TaxRateFields::Combination), "G*ABCDE");
  ExpectHealthy();
}

TEST_F(CombinedTaxGridTest, ACompositeUsedOnDetailLinesCannotBeRestructured) {
  // A sample line taxed "G" moves to the composite.
  Owned<CRecord> line = posting_books::FindByText(kDetailTable, DetailFields::TaxCode, "G");
  ASSERT_TRUE(line->LoadAt(0));
  line->SetTextFromString(DetailFields::TaxCode, "GZ", 6);
  ASSERT_EQ(line->Write(), noErr);

  W* window = Open("GZ");
  ASSERT_NE(window, nullptr);
  CTaxCombo& grid = *window->componentGrid;
  EXPECT_TRUE(window->compositeLocked);
  EXPECT_TRUE(window->GetPane(W::T_ISLOCKED)->IsVisible());
  for (std::int16_t item : {W::B_ADD, W::B_DELETE, W::M_TYPE}) EXPECT_FALSE(window->GetPane(item)->active) << item;
  CMachineEvent click{};
  grid.DoClick(CellCentre(grid, 3, 1), click);
  grid.DoClick(CellCentre(grid, 0, 1), click);
  window->DoCommand(kAddLineCommand);
  window->DoCommand(kDeleteLineCommand);
  EXPECT_EQ(grid.GetText(1, 3), "0");
  EXPECT_TRUE(grid.currentCell.None()) << "no cell is edited";
  EXPECT_EQ(grid.rowCount, 2);
  EXPECT_FALSE(grid.IsCellEditable({0, 0}));
  window->CancelAndClose();
  ws.RunUntilIdle();

  // A simple code in the composite keeps its type.
  W* component = Open("ABCDE");
  ASSERT_NE(component, nullptr);
  EXPECT_FALSE(component->GetPane(W::M_TYPE)->active);
  EXPECT_FALSE(component->GetPane(W::R_ALL)->active);
  component->CancelAndClose();
  ExpectHealthy();
}

}  // namespace
