// The Stock Enquiry window on the headless host over the sample: Enquiries > Stock Enquiry
// opens it; an item's stock on hand equals the script's ProductSOHForLocation and the
// effective stock adds up from the figures shown; each tab lists the lines its filter keeps
// and a change of tab refilters them; Historic mode hides the figures and renames the tabs;
// Sum Selection adds up the highlighted lines. Its look is kept as a golden picture.
#include "enquiry/windows/stock_enquiry.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/command_dispatch.h"
#include "controls/tab_pane.h"
#include "dialogs/record_list.h"
#include "records/selection.h"
#include "dialogs/recwin_test_books.h"
#include "shell/evaluate_command.h"

namespace {

enum : std::int16_t { E_CODE = 2, B_OK = 4, T_SOH = 9, T_COMMITTED = 10, T_ORDERED = 11, T_EFFECTIVE = 14,
                      T_DESC = 17, T_XFER = 19, M_WHAT = 25, C_CALC = 26 };

class StockEnquiryTest : public recwin_test::RecordWindowTest {
 protected:
  CEnquiryStock& Open() {
    EXPECT_TRUE(DispatchAppCommand(kStockEnquiryCommand).ran);
    ws.RunUntilIdle();
    CEnquiryStock* form = OpenedStockEnquiry();
    EXPECT_NE(form, nullptr);
    return *form;
  }
  static void Calculate(CEnquiryStock& form, const std::string& code) {
    form.SetTextString(E_CODE, code);
    Hit(form, B_OK);
  }
  static double Evaluate(const std::string& expression) {
    const EvaluationReply reply = EvaluateForReply(expression);
    EXPECT_TRUE(reply.success) << reply.text;
    return std::atof(reply.text.c_str());
  }
  static std::int32_t ListedRows(CEnquiryStock& form) { return form.lines.frame->list->Rows(); }
};

TEST_F(StockEnquiryTest, FiguresEqualTheItemsStockAndTabsListTheirLines) {
  CEnquiryStock& form = Open();
  for (const char* code : {"W100", "W150", "BRK1"}) {
    SCOPED_TRACE(code);
    Calculate(form, code);
    ASSERT_TRUE(form.Figures().has_value());
    EXPECT_NEAR(form.GetFloat(T_SOH), Evaluate(std::string("ProductSOHForLocation(\"") + code + "\")"), 1e-6);
    EXPECT_NEAR(form.GetFloat(T_EFFECTIVE),
                form.GetFloat(T_SOH) - form.GetFloat(T_COMMITTED) + form.GetFloat(T_ORDERED) + form.GetFloat(T_XFER),
                1e-6);
    EXPECT_NE(form.GetTextString(T_DESC), "");
    for (std::uint32_t tab = 0; tab < 3; ++tab) {
      form.tabs->SelectTab(kFirstTabCommand + tab);
      Owned<CSelection> kept = StockTabLines(*form.Figures()->lines, false, form.IsSet(C_CALC), StockTab(tab));
      EXPECT_EQ(ListedRows(form), kept->Count()) << "tab " << tab;
    }
    form.tabs->SelectTab(kFirstTabCommand);
  }
  EXPECT_TRUE(DispatchAppCommand(kStockEnquiryCommand).ran);
  EXPECT_EQ(OpenedStockEnquiry(), &form) << "brought forward, not another";
  // Commands the window hands to its list come back once and end there (Page Setup, say).
  for (std::int32_t command : {8, 3012}) form.DoCommand(command, 0, 0);
}

TEST_F(StockEnquiryTest, HistoricModeHidesTheFiguresAndListsPostedLines) {
  CEnquiryStock& form = Open();
  Calculate(form, "W100");
  ws.RunUntilIdle();
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  ExpectGolden(*picture, "stock_enquiry", "enquiry/windows");

  form.SetPopupItem(M_WHAT, 2);
  Hit(form, M_WHAT);
  EXPECT_TRUE(form.Historic());
  EXPECT_EQ(form.tabs->titles, (std::vector<std::string>{"Outgoing", "Incoming", "Transfers"}));
  for (std::int16_t item : {T_SOH, T_COMMITTED, T_ORDERED, T_XFER, T_EFFECTIVE}) EXPECT_FALSE(form.GetPane(item)->shown);
  ASSERT_TRUE(form.Figures().has_value());
  Owned<CSelection> outgoing = StockTabLines(*form.Figures()->lines, true, false, StockTab::kOut);
  EXPECT_EQ(ListedRows(form), outgoing->Count());
  EXPECT_GT(outgoing->Count(), 0) << "the sample sells W100";

  // Sum Selection of every listed line: their count and the quantity the figures give.
  CRecordList& list = *form.lines.frame->list;
  list.selection.SelectAll();
  const StockLinesSum sum = form.SumSelected();
  const StockLinesSum all = SumStockLines(*outgoing, true, StockTab::kOut);
  EXPECT_EQ(sum.lines, outgoing->Count());
  EXPECT_NEAR(sum.quantity, all.quantity, 1e-6);
  EXPECT_NEAR(sum.value, all.value, 0.005);

  form.SetPopupItem(M_WHAT, 1);
  Hit(form, M_WHAT);
  EXPECT_EQ(form.tabs->titles, (std::vector<std::string>{"Committed", "On Order", "On Transfer"}));
  EXPECT_TRUE(form.GetPane(T_SOH)->shown);
}

}  // namespace
