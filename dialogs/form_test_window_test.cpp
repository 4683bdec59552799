// The Test Form window on the headless host: without a document it opens on the page of
// labels without data, with the data choice and "Stop after one page" disabled; the output
// popup never offers "Email"; the formula listing disables the one-page choice and the
// message; OK gives the choices back and is remembered for the next opening.
#include "dialogs/form_test_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "controls/popup.h"
#include "ui/framework/control.h"
#include "ui/framework/framework_test_fixture.h"

class FormTestWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    options.layouts = {"Invoice.invc", "Labels.stmt"};
    options.message = "Sample records";
  }
  // Runs the window; act gets it once it is open, then the key answers it.
  bool Run(const std::function<void(CFormTest&)>& act, int key) {
    return RunAnswering<CFormTest>(act, key, [&] { return RunFormTest(options); });
  }
  static CControl* Control(CFormTest& form, std::int16_t item) { return dynamic_cast<CControl*>(form.GetPane(item)); }
  std::string RawLine(CPopup& popup, int index) {
    std::string line;
    ws.SendMessage(popup.hwnd, CB_GETLBTEXT, static_cast<WParam>(index), reinterpret_cast<LParam>(&line));
    return line;
  }

  FormTestOptions options;
};

TEST_F(FormTestWindowTest, WithoutADocumentOnlyTheLabelsWithoutDataPrint) {
  EXPECT_TRUE(Run(
      [&](CFormTest& form) {
        EXPECT_EQ(Control(form, 15)->GetValue(), 1) << "a page of labels without data";
        EXPECT_EQ(Control(form, 12)->GetValue(), 0);
        EXPECT_FALSE(form.GetPane(12)->active) << "data from the document";
        EXPECT_FALSE(form.GetPane(14)->active) << "stop after one page";
        auto* where = dynamic_cast<CPopup*>(form.GetPane(7));
        ASSERT_NE(where, nullptr);
        EXPECT_EQ(RawLine(*where, 2), "(Email");
        EXPECT_EQ(RawLine(*where, 1), "Printer");
        auto* forms = dynamic_cast<CPopup*>(form.GetPane(16));
        ASSERT_NE(forms, nullptr);
        EXPECT_EQ(forms->LineCount(), 2);
        forms->SetValue(2);
        where->SetValue(2);
      },
      VK_RETURN));
  EXPECT_EQ(options.flags, FormTestOptions::kLabelsWithoutData);
  EXPECT_EQ(options.chosen, "Labels.stmt");
  EXPECT_EQ(options.destination, 2);
  EXPECT_EQ(RememberedFormTestChoice(), 15);
  EXPECT_FALSE(FormTestUsesData());
}

TEST_F(FormTestWindowTest, TheFormulaListingDisablesTheOnePageChoiceAndTheMessage) {
  EXPECT_TRUE(Run(
      [&](CFormTest& form) {
        Control(form, 13)->SetValue(1);
        form.ItemHit(13);
        EXPECT_FALSE(form.GetPane(14)->active);
        EXPECT_FALSE(form.GetPane(11)->active);
        form.ItemHit(12);
        EXPECT_TRUE(form.GetPane(14)->active);
        EXPECT_TRUE(form.GetPane(11)->active);
        Control(form, 13)->SetValue(1);
        form.ItemHit(13);
      },
      VK_RETURN));
  EXPECT_TRUE(options.formulaListing);
  EXPECT_EQ(RememberedFormTestChoice(), 13);
  // Cancel keeps the remembered choice and the options.
  options.flags = 0;
  EXPECT_FALSE(Run([](CFormTest& form) { form.ItemHit(15); }, VK_ESCAPE));
  EXPECT_EQ(RememberedFormTestChoice(), 13);
}
