// The Font Style window on the headless host: the installed fonts it offers, Plain against
// the other style boxes, a size that is not listed, mixed editing that leaves alone what
// was left mixed, and ChooseFontForItem's font numbers.
#include "dialogs/font_style_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "controls/form_items.h"
#include "controls/popup.h"
#include "controls/x_button.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

// The values run from 1 in the order of the form's items, so C_PLAIN is 3 and E_LEADING is 10.
// BoxState subtracts 3 from the style boxes' numbers, so a name inserted before them would read
// the wrong box.
enum : std::int16_t { M_FONT = 1, M_SIZE, C_PLAIN, C_BOLD, C_ITALIC, C_UNDERLINE, B_OK, B_CANCEL, T_LEADING, E_LEADING };

std::string Lower(std::string s) {
  // The inner cast matters for names with bytes above 127: where char is signed they would reach
  // tolower as negative values, for which it is not defined.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class FontStyleWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
  }
  void TearDown() override {
    // Only a form that is still open gets here, because Accept clears the pointer of the one it
    // has answered.
    if (form) form->Dispose();
    FrameworkTest::TearDown();
  }
  CMacFontForm& Open(FontStyleRecord& record) {
    form = new CMacFontForm;
    // OK writes its results through this address, so a test that calls Accept must still have the
    // record in scope.
    EXPECT_TRUE(form->InitForm(kFontStyleForm, &record, nullptr));
    ws.RunUntilIdle();
    return *form;
  }
  // A click on a style box, as the user makes it.
  void Click(std::int16_t box) {
    static_cast<CXCheckBox*>(form->GetPane(box))->Hit(true);
    ws.RunUntilIdle();
  }
  std::string Shown(std::int16_t popup) { return form->GetPopupText(popup); }
  std::vector<std::int16_t> Boxes() {
    // Expected vectors follow this order: {0, 1, 0, 0} is Bold alone, and a 2 marks a mixed box.
    return {form->BoxState(C_PLAIN), form->BoxState(C_BOLD), form->BoxState(C_ITALIC), form->BoxState(C_UNDERLINE)};
  }
  void Accept() {
    form->HitDefaultButton();
    form = nullptr;
  }
  CMacFontForm* form = nullptr;
};

}  // namespace

TEST_F(FontStyleWindowTest, OffersTheInstalledFontsSortedWithoutAtNames) {
  const std::vector<std::string> fonts = FontStyleFontList();
  ASSERT_FALSE(fonts.empty());
  // The machine that runs the tests needs this family installed; later tests choose it by name
  // too.
  EXPECT_NE(std::find(fonts.begin(), fonts.end(), "DejaVu Sans"), fonts.end());
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    EXPECT_NE(fonts[i].front(), '@') << fonts[i];
    // Equal neighbours are allowed, since two names that differ only in case fold to the same
    // text.
    if (i > 0) EXPECT_LE(Lower(fonts[i - 1]), Lower(fonts[i]));
  }
  FontStyleRecord record;
  record.fontName = "DejaVu Sans";
  Open(record);
  EXPECT_EQ(Shown(M_FONT), "DejaVu Sans");
  // An installed font adds no line of its own to the popup, unlike the unknown name in the next
  // test, which is appended.
  EXPECT_EQ(static_cast<CPopup*>(form->GetPane(M_FONT))->LineCount(), std::int16_t(fonts.size()));
}

TEST_F(FontStyleWindowTest, PlainAndTheStylesExcludeEachOtherAndOKKeepsTheChoice) {
  FontStyleRecord record;
  record.fontName = "Not Installed Here";
  record.size = 25;  // not among the listed sizes
  record.style = kStyleBold;
  Open(record);
  EXPECT_EQ(Shown(M_FONT), "Not Installed Here") << "appended after the fonts";
  EXPECT_EQ(Shown(M_SIZE), "25");
  EXPECT_FALSE(form->GetPane(E_LEADING)->shown) << "no leading in the record";
  EXPECT_EQ(Boxes(), (std::vector<std::int16_t>{0, 1, 0, 0}));
  Click(C_PLAIN);
  EXPECT_EQ(Boxes(), (std::vector<std::int16_t>{1, 0, 0, 0}));
  Click(C_ITALIC);
  EXPECT_EQ(Boxes(), (std::vector<std::int16_t>{0, 0, 1, 0}));
  Click(C_ITALIC);  // the last style off: Plain again
  EXPECT_EQ(Boxes(), (std::vector<std::int16_t>{1, 0, 0, 0}));
  Click(C_UNDERLINE);
  form->SetPopupText(M_FONT, "DejaVu Sans");
  Accept();
  EXPECT_EQ(record.fontName, "DejaVu Sans");
  EXPECT_EQ(record.size, 25);
  EXPECT_EQ(record.style, kStyleUnderline);
  // The size was never touched and still counts as changed: outside mixed editing OK reports both.
  EXPECT_TRUE(record.fontChanged && record.sizeChanged);
}

TEST_F(FontStyleWindowTest, WhatIsLeftMixedStaysAsEachTextHadIt) {
  FontStyleRecord record;
  record.mixed = true;
  record.setBits = kStyleBold;  // bold in some texts, not in others
  // Bold stands in both masks (set 1, clear 7), which makes its box start at 2. Italic and
  // Underline are only in the clear mask and start at 0. Plain is 2 as well, because some texts
  // have no style and others are bold.
  record.clearBits = kStyleBold | kStyleItalic | kStyleUnderline;
  record.hasLeading = true;
  record.leading = 4;
  Open(record);
  EXPECT_EQ(Shown(M_FONT), "mixed");
  EXPECT_EQ(Shown(M_SIZE), "mixed");
  EXPECT_TRUE(form->GetPane(E_LEADING)->shown);
  EXPECT_EQ(Boxes(), (std::vector<std::int16_t>{2, 2, 0, 0}));
  Click(C_ITALIC);
  Accept();
  EXPECT_FALSE(record.fontChanged);
  EXPECT_FALSE(record.sizeChanged);
  // The click moves Italic from one mask to the other: set goes from 1 to 2 and clear from 7 to 4.
  // Bold, bit 1, is now in neither.
  EXPECT_EQ(record.setBits, kStyleItalic);
  EXPECT_EQ(record.clearBits, kStyleUnderline) << "bold is neither set nor cleared";
  EXPECT_EQ(record.leading, 4);
}

TEST_F(FontStyleWindowTest, WithoutStylesTheBoxesAreDisabled) {
  FontStyleRecord record;
  record.noStyle = true;
  Open(record);
  for (std::int16_t box = C_PLAIN; box <= C_UNDERLINE; ++box) EXPECT_FALSE(form->GetPane(box)->active) << box;
}

TEST_F(FontStyleWindowTest, ChooseFontForItemFindsOrAppendsTheChosenName) {
  const struct {
    const char* chosen;
    std::int16_t number;  // after OK
    std::size_t tableSize;
  } cases[] = {{"dejavu sans", 3, 3}, {"DejaVu Sans Mono", 4, 4}};
  for (const auto& c : cases) {
    // The table is built anew for each case because the call may append to it. The name at 2 and 3
    // shows which duplicate wins: "dejavu sans" gives 3, the last one, while the Mono family is
    // missing and becomes number 4.
    std::vector<std::string> table{"Arial", "DejaVu Sans", "DejaVu Sans"};
    std::int16_t number = 1;
    FontStyleRecord record;
    // Above the ceiling of 255: the popup already shows the reduced size when the window opens,
    // and the record holds it after OK.
    record.size = 300;
    const bool accepted = RunAnswering<CMacFontForm>(
        [&](CMacFontForm& window) {
          EXPECT_EQ(window.GetPopupText(M_SIZE), "255");
          CPopup* fonts = static_cast<CPopup*>(window.GetPane(M_FONT));
          for (std::int16_t line = 1; line <= fonts->LineCount(); ++line)
            if (Lower(fonts->GetItemText(line)) == Lower(c.chosen)) fonts->SetValue(line);
        },
        VK_RETURN, [&] { return ChooseFontForItem(table, record, number); });
    ASSERT_TRUE(accepted) << c.chosen;
    EXPECT_EQ(number, c.number) << c.chosen;
    EXPECT_EQ(table.size(), c.tableSize) << c.chosen;
    EXPECT_EQ(record.size, 255);
  }
}
