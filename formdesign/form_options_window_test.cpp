// The Form Options window on the headless host: the section popup offers the layout's
// sections and keeps what was typed for each; an empty section function is shown and kept
// as "1"; the kind decides which switches show; a copies function that does not compile
// against the layout's names keeps the window open; and the window as it looks.
#include "formdesign/form_options_window.h"

#include <gtest/gtest.h>

#include "controls/form_items.h"
#include "controls/popup.h"
#include "forms/form_print_test_util.h"
#include "dialogs/calculation_dialog.h"
#include "records/schema_tables.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

using Item = CFormOptions::Item;
constexpr int kEnter = 3;

class FormOptionsWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
    InstallCurrentSchema();
  }
  bool Run(FormLayout& layout, const std::function<void(CFormOptions&)>& act, int key) {
    return RunAnswering<CFormOptions>(act, key, [&] { return RunFormOptions(layout); });
  }
};

TEST_F(FormOptionsWindowTest, SectionFunctionsAreKeptPerSection) {
  FormLayout layout = form_test::Layout("STMT");
  layout.sections.resize(2);
  layout.sectionCopies[1] = "2";
  layout.copiesFunction = "1";
  layout.attachmentName = "Statement <<Code>>";
  EXPECT_TRUE(Run(
      layout,
      [&](CFormOptions& form) {
        auto* popup = dynamic_cast<CPopup*>(form.GetPane(Item::M_SECTION));
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->LineCount(), 2) << "a layout of two sections";
        EXPECT_EQ(form.GetTextString(Item::E_SKIP), "1") << "an empty function shows as 1";
        form.SetTextString(Item::E_SKIP, "Copy = 1");
        form.SetPopupItem(Item::M_SECTION, 2);
        form.ItemHit(Item::M_SECTION);
        EXPECT_EQ(form.GetTextString(Item::E_SKIP), "2");
        form.SetPopupItem(Item::M_SECTION, 1);
        form.ItemHit(Item::M_SECTION);
        EXPECT_EQ(form.GetTextString(Item::E_SKIP), "Copy = 1") << "what was typed for section 1";
        form.SetChecked(Item::C_SILENTFONTS, true);
        form.SetTextString(Item::E_ATTACH, "Statement for <<Name>>");
        ws.RunUntilIdle();
        ExpectGolden(*ws.GetWindowImage(form.window->hwnd), "form_options_statement", "formdesign");
      },
      kEnter));
  EXPECT_EQ(layout.sectionCopies[0], "Copy = 1");
  EXPECT_EQ(layout.sectionCopies[1], "2");
  EXPECT_EQ(layout.attachmentName, "Statement for <<Name>>");
  EXPECT_EQ(layout.silentFontSubstitution, 1);

  // The shown section's empty function is stored as the "1" it shows.
  layout.sectionCopies[0].clear();
  EXPECT_TRUE(Run(layout, [](CFormOptions&) {}, kEnter));
  EXPECT_EQ(layout.sectionCopies[0], "1");
}

TEST_F(FormOptionsWindowTest, TheKindDecidesWhichSwitchesShow) {
  const struct {
    const char* kind;
    FourCharCode code;
    bool confirmation, server;
  } cases[] = {{"INVC", MakeFourCharCode("INVC"), false, true},
               {"STMT", MakeFourCharCode("STMT"), false, true},
               {"REMT", MakeFourCharCode("REMT"), true, false},
               {"PROD", MakeFourCharCode("PROD"), false, false}};
  for (const auto& c : cases) {
    FormLayout layout = form_test::Layout("INVC");
    layout.fileType = c.code;
    layout.runOnServer = 1;
    EXPECT_TRUE(Run(
        layout,
        [&](CFormOptions& form) {
          EXPECT_EQ(form.GetPane(Item::C_CHQCONFIRM)->IsVisible(), c.confirmation) << c.kind;
          EXPECT_EQ(form.GetPane(Item::C_RUNONSERVER)->IsVisible(), c.server) << c.kind;
          EXPECT_TRUE(form.IsSet(Item::C_RUNONSERVER)) << c.kind;
          form.SetChecked(Item::C_CHQCONFIRM, true);
        },
        kEnter));
    EXPECT_EQ(layout.confirmAfterPrinting, 1) << c.kind;
    EXPECT_EQ(layout.runOnServer, 1) << c.kind;
  }
}

TEST_F(FormOptionsWindowTest, ACopiesFunctionMustCompileAgainstTheLayoutsNames) {
  const struct {
    const char* copies;
    bool accepted;
  } cases[] = {
      {"2", true},
      {"Copies + 1", true},         // a calculated field of the layout
      {"OurRef <> \"\"", true},     // a field of the invoice's transaction
      {"NoSuchThing + 2", false},   // unknown
      {"NoSuchThing * 2", false},
      {"(1 +", false},              // does not compile
  };
  for (const auto& c : cases) {
    FormLayout layout = form_test::Layout("INVC");
    layout.sections[0].push_back(form_test::Field("Copies", "2"));
    layout.copiesFunction = "1";
    bool closed = true;
    Run(
        layout,
        [&](CFormOptions& form) {
          form.SetTextString(Item::E_COPIES, c.copies);
          form.HitDefaultButton();
          closed = layout.copiesFunction == c.copies;
          if (!closed) form.SetTextString(Item::E_COPIES, "1");
        },
        kEnter);
    ws.RunUntilIdle();  // the answering key, which found no window when the form had closed
    EXPECT_EQ(closed, c.accepted) << c.copies;
  }
}

// The Editor... button edits the copies function in the Calculation window.
TEST_F(FormOptionsWindowTest, TheEditorWritesItsCalculationBack) {
  FormLayout layout = form_test::Layout("INVC");
  layout.copiesFunction = "1";
  EXPECT_TRUE(Run(
      layout,
      [&](CFormOptions& form) {
        WhenFormOpens(kCalculationForm, 7, [](CForm& editor) {
          editor.SetTextString(CFieldDialog::E_CALCULATION, "1 + 2");
          editor.HitDefaultButton();
        });
        form.ItemHit(Item::B_EDITOR);
        EXPECT_EQ(form.GetTextString(Item::E_COPIES), "1 + 2");
      },
      kEnter));
  EXPECT_EQ(layout.copiesFunction, "1 + 2");
}

}  // namespace
