// The chart preview of Accounts QuickSetup, in the window over a document just made: the
// rows a country's column shows of a template and how each is drawn, the rows of a minimal
// chart, the print in the styles of its rows, and the window's picture with a template.
#include "recwin/accounts_setup_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/popup.h"
#include "reports/report_device.h"
#include "recwin/accounts_setup_window.h"
#include "recwin/new_books_test_fixture.h"

namespace {

// Header, comment, heading, a heading-only account, an account of both columns, one that
// New Zealand's column leaves out, and a directive.
constexpr char kTemplate[] =
    "!AN-----------\tSmall\tTYPE\tDEPT\t\tCategory\tPL\t\tA\tN\n"
    "/A small chart.\t\t\n"
    "#Assets\t\t\n"
    "FIXED\tFixed Assets\tFA\t\t*\t\t\t1\t\t\n"
    "EQUIP\tOffice Equipment\tFA\t\t*\t\t\t0\tC\tG\n"
    "FBT\tFringe Benefit Tax\tEX\t\t*\t\tPL\t0\tF\t-\n"
    ">U\tUNBANK\t\t\n";

class ChartPreviewTest : public recwin_test::NewBooksWindowTest {
 protected:
  CAccSetupPreviewList& Preview() {
    window = Open<CAccountsSetup>(kAccountsSetupForm);
    EXPECT_NE(window, nullptr);
    return *window->Preview();
  }
  struct Row {
    ChartRowKind kind;
    std::string code, description;
    bool operator==(const Row&) const = default;
  };
  static std::vector<Row> Rows(CAccSetupPreviewList& list) {
    std::vector<Row> rows;
    for (std::int32_t row = 0; row < list.Rows(); ++row)
      rows.push_back({list.RowKind(row), list.RowCode(row), list.RowDescription(row)});
    return rows;
  }
  CAccountsSetup* window = nullptr;
};

using Kind = ChartRowKind;

TEST_F(ChartPreviewTest, ATemplateShowsTheLinesOfTheCountrysColumnWithoutDirectives) {
  CAccSetupPreviewList& list = Preview();
  const std::vector<Row> common = {{Kind::kHeader, "", ""},
                                   {Kind::kComment, "A small chart.", ""},
                                   {Kind::kHeading, "Assets", ""},
                                   {Kind::kHeadingOnlyAccount, "FIXED", "Fixed Assets"},
                                   {Kind::kAccount, "EQUIP", "Office Equipment"}};
  std::vector<Row> australia = common;
  australia.push_back({Kind::kAccount, "FBT", "Fringe Benefit Tax"});
  const struct {
    char letter;
    std::vector<Row> rows;
  } cases[] = {{'A', australia}, {'N', common}, {'Z', common} /* a letter not listed reads New Zealand's */};
  for (const auto& c : cases) {
    list.SetText(kTemplate, c.letter);
    EXPECT_EQ(Rows(list), c.rows) << c.letter;
    EXPECT_EQ(list.topRow, 0);
  }
  // A row's text is its line up to the second tab.
  EXPECT_EQ(list.GetText(0, 0), "!AN-----------\tSmall");
  EXPECT_EQ(list.GetText(2, 0), "#Assets");
  EXPECT_EQ(list.GetText(4, 0), "EQUIP\tOffice Equipment");
}

TEST_F(ChartPreviewTest, AMinimalChartShowsEveryLineButItsDirectives) {
  CAccSetupPreviewList& list = Preview();
  list.SetText("/These are the required accounts\r#\r#Banks\rBANK1\tMain Bank Acct\tBK\t\t*\r>U\tUNBANK\r\n"
               "SETUP\tSetup\tCA\t\tG",
               'N');
  const std::vector<Row> rows = {{Kind::kComment, "These are the required accounts", ""},
                                 {Kind::kHeading, "", ""},
                                 {Kind::kHeading, "Banks", ""},
                                 {Kind::kAccount, "BANK1", "Main Bank Acct"},
                                 {Kind::kAccount, "SETUP", "Setup"}};
  EXPECT_EQ(Rows(list), rows);
  list.SetText("", 'N');
  EXPECT_EQ(list.Rows(), 0);
}

TEST_F(ChartPreviewTest, ThePrintHasHeadingsAndCommentsWithoutTheirMarksAndNoHeader) {
  CAccSetupPreviewList& list = Preview();
  list.SetText(kTemplate, 'N');
  std::string text;
  ChartPrintRequest request;
  request.destination = kReportTextInMemory;
  request.textResult = &text;
  ASSERT_TRUE(list.PrintList(request));
  EXPECT_NE(text.find("A small chart."), std::string::npos) << text;
  EXPECT_NE(text.find("Assets"), std::string::npos) << text;
  EXPECT_NE(text.find("EQUIP\tOffice Equipment"), std::string::npos) << text;
  for (const char* absent : {"/A small", "#Assets", "!AN", "Small", "FBT", "UNBANK"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << " in " << text;
}

TEST_F(ChartPreviewTest, TheWindowShowsATemplateInItsStyles) {
  CAccSetupPreviewList& list = Preview();
  auto* kinds = dynamic_cast<CPopup*>(window->GetPane(CAccountsSetup::kCompanyType));
  window->SetPopupItem(CAccountsSetup::kCompanyType, kinds->FindItem("Trades"));
  Hit(*window, CAccountsSetup::kCompanyType);
  std::int32_t fixed = 0;
  while (fixed < list.Rows() && list.RowKind(fixed) != Kind::kHeadingOnlyAccount) ++fixed;
  ASSERT_LT(fixed, list.Rows()) << "Trades has a heading-only account";
  list.ScrollTo(fixed - 9);
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(window->window->hwnd);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "accounts_setup_trades", "recwin");
}

}  // namespace
