// The Tax override window on the sample's tax table: it opens with a line for each code
// whose total is not zero, refuses codes that cannot bear tax of their own, and Apply leaves
// the lines' amounts in the table, lines of one code added together; Defaults says so and
// leaves the totals alone; a posted transaction's totals cannot be applied.
#include "trnentry/tax_override_window.h"

#include <gtest/gtest.h>

#include <string>

#include "accounting/tax_table.h"
#include "foundation/pstring.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/tax_rate.h"
#include "dialogs/recwin_test_books.h"

namespace {

constexpr int kReturnKey = 13;

class TaxOverrideWindowTest : public recwin_test::RecordWindowTest {
 protected:
  void SetUp() override {
    RecordWindowTest::SetUp();
    if (HasFatalFailure()) return;
    OwnedRecord record = NewRecordOnSelection(kTaxRateTable);
    record->Clear();
    record->SetTextFromString(TaxRateFields::TaxCode, "GZ", 6);
    record->SetTextFromString(TaxRateFields::Combination, "G+E", 32);
    SetField16(*record, TaxRateFields::Type, std::uint16_t(kTaxComposite));
    ASSERT_EQ(record->Write(), noErr);
    ASSERT_TRUE(table.Load());
  }
  double Total(const std::string& code) {
    Str255 key = {0};
    StringToPStr(code, key);
    return table.CodeTotal(key);
  }
  void Add(const std::string& code, double amount) {
    Str255 key = {0};
    StringToPStr(code, key);
    ASSERT_TRUE(table.AddToCodeTotal(key, amount)) << code;
  }
  // Opens the window on the request; act runs in it, then Return answers it.
  bool Run(TaxOverrideRequest& request, const std::function<void(CTaxOverrideForm&)>& act, int key = kReturnKey) {
    request.taxTable = &table;
    return RunAnswering<CTaxOverrideForm>(act, key, [&] { return RunTaxOverride(request); });
  }
  CTaxTab table;
};

TEST_F(TaxOverrideWindowTest, ApplyLeavesTheStatedTaxOfEachCode) {
  Add("G", 15);
  Add("E", 0.00001);  // too little to show
  TaxOverrideRequest request;
  bool seen = false;
  EXPECT_TRUE(Run(request, [&](CTaxOverrideForm& f) {
    seen = true;
    CTaxOverride& grid = *f.grid;
    ASSERT_EQ(grid.rowCount, 1);
    EXPECT_EQ(grid.GetText(0, CTaxOverride::kCode), "G");
    EXPECT_EQ(grid.GetText(0, CTaxOverride::kTaxAmount), "15.00");
    EXPECT_FALSE(grid.GetText(0, CTaxOverride::kName).empty());
    // Codes that bear no tax of their own stay out, with their tips.
    const struct {
      const char* code;
      const char* tip;
    } refused[] = {{"GZ", "Base taxes only"}, {"*", "'*' can't have tax"}, {"QQ", "No such tax code"}};
    for (const auto& c : refused) {
      EXPECT_FALSE(grid.ValidateCell({CTaxOverride::kCode, 0}, c.code)) << c.code;
      EXPECT_EQ(grid.lastRefusal, c.tip);
    }
    // A second line of G, typed in lower case, and its amount.
    f.ItemHit(CTaxOverrideForm::B_ADD);
    ASSERT_EQ(grid.rowCount, 2);
    ASSERT_TRUE(grid.CommitCell());  // the new line's empty code is taken
    EXPECT_TRUE(grid.ValidateCell({CTaxOverride::kCode, 1}, "g"));
    grid.SetText(1, CTaxOverride::kCode, "g");
    grid.SetText(1, CTaxOverride::kTaxAmount, "4.555");
    f.ItemHit(CTaxOverrideForm::L_SUBRATES);
    EXPECT_EQ(grid.GetText(1, CTaxOverride::kCode), "G");
    EXPECT_NEAR(grid.TotalTax(), 19.56, 1e-9);
    f.HitDefaultButton();  // Apply
  }));
  EXPECT_TRUE(seen);
  EXPECT_FALSE(request.defaults);
  EXPECT_NEAR(Total("G"), 19.56, 1e-9);
  EXPECT_EQ(Total("E"), 0);
}

TEST_F(TaxOverrideWindowTest, DefaultsAndAPostedTransactionApplyNothing) {
  Add("G", 15);
  TaxOverrideRequest request;
  EXPECT_FALSE(Run(request, [](CTaxOverrideForm& f) { f.ItemHit(CTaxOverrideForm::B_DEFAULTS); }));
  EXPECT_TRUE(request.defaults);
  EXPECT_EQ(Total("G"), 15);
  TaxOverrideRequest posted;
  posted.posted = true;
  Run(posted, [](CTaxOverrideForm& f) {
    EXPECT_FALSE(f.GetPane(CTaxOverrideForm::B_OK)->active);
    EXPECT_FALSE(f.GetPane(CTaxOverrideForm::B_DEFAULTS)->active);
    EXPECT_FALSE(f.grid->IsCellEditable({CTaxOverride::kTaxAmount, 0}));
    f.CancelAndClose();
  });
  EXPECT_FALSE(posted.defaults);
  EXPECT_EQ(Total("G"), 15);
}

}  // namespace
