// The go-to-page and help-text windows on the headless host: the number shown, refused
// outside 1..count by the field's range check (the window stays), taken back after Go;
// the titles replaced only when given; the help text and its version (at most 10
// characters) edited and given back, Cancel leaving the record alone.
#include "controls/goto_page.h"

#include <gtest/gtest.h>

#include "controls/edit_text.h"
#include "controls/form_items.h"
#include "foundation/num_formatter.h"
#include "platform/ui_port.h"
#include "ui/framework/control.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/window.h"

namespace {

class SmallWindowsTest : public FrameworkTest {
 protected:
  // The base fixture is set up first, and the headless port is reset last, so the alert count in a
  // test covers just the alerts that test raises.
  void SetUp() override {
    FrameworkTest::SetUp();
    StartNumFormatter();
    InstallFormItems();
    TheHeadlessUIPort().Reset();
  }
  // Opens the window modelessly on the record.
  template <typename Window>
  Window* Open(std::int16_t id, void* record) {
    auto* form = new Window;
    // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a function
    // returning a pointer can't do.
    EXPECT_TRUE(form->InitForm(id, record, nullptr));
    ws.RunUntilIdle();
    return form;
  }
  void Type(CXEditText* field, const std::string& text) {
    field->BecomeTarget();
    // With everything selected the typed characters replace the old number: "5" becomes "13", not
    // "513" or "135".
    field->SelectAll();
    // A digit is sent with its own character as the key code; any other character goes with key
    // code 0 and its character alone.
    for (const char c : text) host.Key(c >= '0' && c <= '9' ? c : 0, static_cast<unsigned char>(c));
    ws.RunUntilIdle();
  }
  void Click(CForm* form, std::int16_t item) {
    const Hwnd button = form->GetPane(item)->hwnd;
    const Rect r = ws.GetClientRect(button);
    host.Click(ws.ClientToScreen(button, {r.Width() / 2, r.Height() / 2}));
    ws.RunUntilIdle();
  }
  // Null when the item is not an edit field. The tests use the result unchecked, so the item
  // number has to name one.
  static CXEditText* Field(CForm* form, std::int16_t item) { return dynamic_cast<CXEditText*>(form->GetPane(item)); }
};

TEST_F(SmallWindowsTest, GoToPageTakesANumberWithinTheCount) {
  GotoPageRecord record;
  record.count = 12;
  record.page = 5;
  auto* form = Open<CGotoPage>(kGotoPageForm, &record);
  // The handle is copied now because the later checks ask whether the window still exists, which
  // can't be asked through the form once Go has closed it.
  const Hwnd window = form->window->hwnd;
  EXPECT_EQ(Field(form, 4)->GetText(), "5");
  EXPECT_EQ(ws.GetWindowText(form->GetPane(1)->hwnd), "Go");
  EXPECT_EQ(ws.GetWindowText(window), "Go");
  Type(Field(form, 4), "13");
  Click(form, 1);
  ASSERT_TRUE(ws.IsWindow(window)) << "13 is refused and the window stays";
  EXPECT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(record.page, 5);
  Type(Field(form, 4), "12");
  Click(form, 1);
  EXPECT_FALSE(ws.IsWindow(window));
  EXPECT_EQ(record.page, 12);

  GotoPageRecord titled;
  titled.count = 3;
  titled.buttonTitle = "Show";
  titled.windowTitle = "Choose Record";
  form = Open<CGotoPage>(kGotoPageForm, &titled);
  EXPECT_EQ(ws.GetWindowText(form->GetPane(1)->hwnd), "Show");
  EXPECT_EQ(ws.GetWindowText(form->window->hwnd), "Choose Record");
  Click(form, 2);  // Cancel
  // The page was not set above, so 1 is the value the record started with.
  EXPECT_EQ(titled.page, 1);
}

TEST_F(SmallWindowsTest, HelpTextAndVersionAreEditedAndGivenBack) {
  HelpTextRecord record;
  record.text = "Sales by month\rfor the board";
  record.selectionStart = record.selectionEnd = 5;
  record.version = "1.0";
  auto* form = Open<CHelpTextWindow>(kHelpTextForm, &record);
  EXPECT_EQ(Field(form, 1)->GetText(), "Sales by month\rfor the board");
  EXPECT_EQ(Field(form, 1)->maxLength, 1020);
  EXPECT_EQ(Field(form, 5)->GetText(), "1.0");
  // Fourteen characters go in and the first ten stay.
  Field(form, 5)->SetText("1.2.3456789012");
  EXPECT_EQ(Field(form, 5)->GetText(), "1.2.345678") << "ten characters at most";
  Field(form, 1)->SetText("New text");
  Click(form, 3);  // Cancel
  // Both fields were changed before Cancel, so this shows that edits stay in the fields and reach
  // the record only through OK.
  EXPECT_EQ(record.text, "Sales by month\rfor the board");
  EXPECT_EQ(record.version, "1.0");

  HelpTextRecord empty;
  form = Open<CHelpTextWindow>(kHelpTextForm, &empty);
  EXPECT_EQ(Field(form, 1)->GetText(), "");
  Field(form, 1)->SetText("Written by the accountant");
  Field(form, 5)->SetText("2");
  Click(form, 2);  // OK
  EXPECT_EQ(empty.text, "Written by the accountant");
  EXPECT_EQ(empty.version, "2");
}

}  // namespace
