// The built program on an X display: Show > Categories (Ctrl+Shift+1) and Edit > New
// Record (Ctrl+N) open the Category window, where a code and a description typed and OK
// save a category; Show > Accounts (Ctrl+1) and Edit > New Record the Account window, where
// a code and a name typed and OK save an account. After File > Exit the command-line shell's
// diagnose is clean and the document holds the category and the account with its ledger.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "accounting/ledger_posting_records.h"
#include "accounting/posting_test_util.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"
#include "app/program_on_display_test_fixture.h"

using namespace program_on_display;

namespace {

const Rect desktop{20, 60, 980, 640};
// The Account window's OK button, in its form places.
constexpr int kAccountOKX = 836, kAccountOKY = 451;

class ChartWindowsOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // Opens the list by its keys, then a new record's window (newRecord: Ctrl+N and the wait
  // for the window); its code field has the focus: the code and, after Tab, the description.
  void Open(const char* listKeys, const char* code, const char* description, const std::function<bool()>& newRecord) {
    ASSERT_TRUE(ChangesAfter(frame, [&] { Keys({listKeys}); return !HasFailure(); }, desktop, 20000))
        << "the list did not open for " << code;
    ASSERT_TRUE(newRecord()) << "the record window did not open for " << code;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(XdoTool({"type", "--delay", "50", code}));  // typed in upper case
    Keys({"Tab"});
    ASSERT_TRUE(XdoTool({"type", "--delay", "50", description}));
  }
  Window frame = 0;
};

TEST_F(ChartWindowsOnDisplayTest, ACategoryAndAnAccountEnteredFromTheMenusAreSaved) {
  CRunningProgram program;
  frame = StartOnSample(program);
  ASSERT_NE(frame, 0u);

  // The Category window is drawn in the frame: OK at its place there closes it.
  const Rect category{430, 250, 860, 590};
  ASSERT_NO_FATAL_FAILURE(Open("ctrl+shift+1", "shown", "Display category", [&] {
    return ChangesAfter(frame, [this] { Keys({"ctrl+n"}); return !HasFailure(); }, category, 5000);
  }));
  KeepScreenshot("BV_RECWIN_SHOTS", frame, "category_window");
  EXPECT_TRUE(ChangesAfter(
      frame, [&] { return XdoTool({"mousemove", "--window", std::to_string(frame), "789", "535", "click", "1"}); },
      category, 5000))
      << "OK did not close the Category window";

  // The Account window is a window of its own.
  Window account = 0;
  ASSERT_NO_FATAL_FAILURE(Open("ctrl+1", "disp1", "Display account", [&] {
    Keys({"ctrl+n"});
    return (account = WaitForWindow("Account")) != 0;
  }));
  KeepScreenshot("BV_RECWIN_SHOTS", account, "account_window");
  ASSERT_TRUE(ClickInForm(account, kAccountOKX, kAccountOKY));
  EXPECT_TRUE(Within(std::chrono::seconds(30), [&] { return FindByTitle(display, "Account") == 0; }))
      << "OK did not close the Account window";

  ASSERT_NO_FATAL_FAILURE(ExitAndOpenHere(program, frame, data + "/Duvi Widgets Zint.brantovale"));
  EXPECT_EQ(posting_records::ShortText(*posting_books::FindByText(kGeneralTable, GeneralFields::Code, "CSHOWN"),
                                       GeneralFields::Description),
            "Display category");
  EXPECT_EQ(posting_records::ShortText(*posting_books::FindByText(kAccountTable, AccountFields::Code, "DISP1"),
                                       AccountFields::Description),
            "Display account");
  EXPECT_EQ(posting_books::FindByText(kLedgerTable, LedgerFields::Concat, "DISP1-")->Selection()->Count(), 1)
      << "the new account has its ledger";
  CloseDocument(false);
}

}  // namespace
