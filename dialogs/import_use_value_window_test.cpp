// The Use Value window on the headless host: a fixed value becomes an expression evaluated
// after the worked-out fields, forced on updates; a worked-out entry becomes a fixed value;
// Work It Out is not offered for a field that cannot be worked out, nor the update choice on
// a transactions map; Cancel leaves the entry.
#include "dialogs/import_use_value_window.h"

#include <gtest/gtest.h>

#include "dialogs/calculation_dialog.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/text_rows_pane.h"
#include "records/schema_tables.h"
#include "ui/framework/pane.h"

namespace {

class ImportUseValueWindowTest : public list_test::SampleWindowTest {
 protected:
  // The names map's first entry of a field that can (or cannot) be worked out.
  static CMapEntry NameEntry(bool workable) {
    for (const CMapEntry& entry : BuildDefaultImportMap(kNameTable).entries)
      if (CanWorkItOut(kNameTable, entry.table, entry.field) == workable) return entry;
    ADD_FAILURE() << "no such entry";
    return {};
  }
};

TEST_F(ImportUseValueWindowTest, TheChoiceGoesIntoTheEntry) {
  CMapEntry entry = NameEntry(true);
  entry.kind = kMapFixedValue;
  entry.text = "Old";
  std::string shown;
  EXPECT_TRUE(RunAnswering<CImpFieldForm>(
      [&](CImpFieldForm& form) {
        shown = form.GetTextString(CImpFieldForm::E_VALUE) + " " + std::to_string(form.IsSet(CImpFieldForm::R_VALUE)) +
                std::to_string(form.GetPane(CImpFieldForm::R_SMART)->shown) +
                std::to_string(form.GetPane(CImpFieldForm::C_FORCE)->shown) +
                std::to_string(form.GetPane(CImpFieldForm::E_CALC)->active);
        form.SelectRadio(CImpFieldForm::R_CALC);
        form.ItemHit(CImpFieldForm::R_CALC);
        EXPECT_TRUE(form.GetPane(CImpFieldForm::E_CALC)->active);
        EXPECT_FALSE(form.GetPane(CImpFieldForm::E_VALUE)->active);
        form.SetTextString(CImpFieldForm::E_CALC, "Upper(_2)");
        form.SelectRadio(CImpFieldForm::R_POST);
        form.SetChecked(CImpFieldForm::C_FORCE, true);
      },
      VK_RETURN, [&] { return RunImportUseValueWindow(entry, kNameTable); }));
  EXPECT_EQ(shown, "Old 1110");
  EXPECT_EQ(entry.kind, kMapCalculatedAfter);
  EXPECT_EQ(entry.text, "Upper(_2)");
  EXPECT_EQ(entry.force, 1);

  entry.kind = kMapWorkItOut;
  entry.text.reset();
  RunAnswering<CImpFieldForm>(
      [](CImpFieldForm& form) {
        EXPECT_TRUE(form.IsSet(CImpFieldForm::R_SMART));
        form.SelectRadio(CImpFieldForm::R_VALUE);
        form.SetTextString(CImpFieldForm::E_VALUE, "Fixed");
      },
      VK_RETURN, [&] { return RunImportUseValueWindow(entry, kNameTable); });
  EXPECT_EQ(entry.kind, kMapFixedValue);
  EXPECT_EQ(entry.text, "Fixed");

  const CMapEntry before = entry;
  RunAnswering<CImpFieldForm>([](CImpFieldForm& form) { form.SelectRadio(CImpFieldForm::R_SMART); }, VK_ESCAPE,
                              [&] { return RunImportUseValueWindow(entry, kNameTable); });
  EXPECT_EQ(entry, before);
}

TEST_F(ImportUseValueWindowTest, ChoicesTheEntryCannotTakeAreNotOffered) {
  CMapEntry fixed = NameEntry(false);
  fixed.kind = kMapFixedValue;
  bool smartShown = true;
  RunAnswering<CImpFieldForm>([&](CImpFieldForm& form) { smartShown = form.GetPane(CImpFieldForm::R_SMART)->shown; },
                              VK_ESCAPE, [&] { return RunImportUseValueWindow(fixed, kNameTable); });
  EXPECT_FALSE(smartShown);

  CMapEntry detail = BuildDefaultImportMap(kTransactionTable).entries.front();
  detail.kind = kMapCalculatedBefore;
  detail.text = "1+1";
  bool forceShown = true;
  std::string calc, offered;
  // Edit... opens the Calculation window on the expression, with the map's fields and the
  // source columns to pick from; its OK puts the expression back.
  WhenFormOpens(kCalculationForm, 11, [&](CForm& editor) {
    auto* fields = dynamic_cast<CTextRowsPane*>(editor.GetPane(CFieldDialog::L_FIELDS, -1));
    for (const std::string& row : fields ? fields->rows : std::vector<std::string>{})
      if (row == "TheirRef" || row == "_199") offered += row + " ";
    editor.SetTextString(CFieldDialog::E_CALCULATION, "2+2");
    editor.HitDefaultButton();
  });
  RunAnswering<CImpFieldForm>(
      [&](CImpFieldForm& form) {
        forceShown = form.GetPane(CImpFieldForm::C_FORCE)->shown;
        calc = form.GetTextString(CImpFieldForm::E_CALC) + std::to_string(form.IsSet(CImpFieldForm::R_PRE));
        form.ItemHit(CImpFieldForm::B_EDIT);
      },
      VK_RETURN, [&] { return RunImportUseValueWindow(detail, kTransactionTable); });
  EXPECT_FALSE(forceShown);
  EXPECT_EQ(calc, "1+11");
  EXPECT_EQ(offered, "_199 TheirRef ");
  EXPECT_EQ(detail.text, "2+2");

  CMapEntry column = fixed;
  column.kind = kMapFromColumn;
  EXPECT_FALSE(TakesUseValue(column));
  EXPECT_FALSE(RunImportUseValueWindow(column, kNameTable)) << "a column takes no value";
}

}  // namespace
