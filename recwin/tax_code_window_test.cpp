// The Tax Rates and Tax Code windows on the headless host over the sample, run from the
// command as a user runs them: a new GST code and a composite of it and a compounded sales
// tax are made through the windows; OK on Tax Rates brings the document's tax table up to
// date, so a line entered with the composite is taxed at its effective rate and posts its
// GST and sales-tax shares. An edited rate survives closing and reopening the document;
// Cancel puts the codes back as they were. The refusals keep OK disabled or the window
// open. The books stay sound.
#include "recwin/tax_code_window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "accounting/detail_lines.h"
#include "accounting/tax_calculation.h"
#include "app/command_dispatch.h"
#include "books/line_amounts.h"
#include "controls/popup.h"
#include "documents/periods_and_tax.h"
#include "dialogs/file_list.h"
#include "dialogs/rec_list.h"
#include "records/detail.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "recwin/combined_tax_grid.h"
#include "dialogs/recwin_test_books.h"
#include "recwin/tax_rates_window.h"
#include "ui/framework/ad_hoc_text.h"
#include "ui/framework/desktop.h"
#include "ui/framework/modal_forms.h"

namespace {

using W = CTaxRateEntry6;

class TaxCodeWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // Runs Tax Rates from its command; act works in it, then OK or Cancel closes it. Whether
  // it ran.
  bool RunTaxRatesWith(const std::function<void(CTaxForm&)>& act, bool ok) {
    bool acted = false;
    WhenFormOpens(kTaxRatesForm, 8, [&](CForm& form) {
      acted = true;
      auto& list = dynamic_cast<CTaxForm&>(form);
      act(list);
      if (!ok) return list.CancelAndClose();
      EXPECT_TRUE(list.GetPane(CTaxForm::B_OK)->active);
      list.HitDefaultButton();
    });
    const bool ran = DispatchAppCommand(kTaxRatesCommand).ran;
    EXPECT_TRUE(acted) << "the Tax Rates window did not open";
    return ran && acted;
  }
  // Opens the Tax Code window from the list by the command (New, or Modify the highlighted
  // code) and lets fill work in it; fill must close it.
  void InTaxCodeWindow(CTaxForm& list, std::int32_t command, const std::function<void(W&)>& fill) {
    bool opened = false;
    WhenFormOpens(kTaxCodeForm, 9, [&](CForm& form) {
      opened = true;
      fill(dynamic_cast<W&>(form));
    });
    list.DoCommand(command);
    EXPECT_TRUE(opened) << "the Tax Code window did not open";
  }
  static void Highlight(CTaxForm& list, const std::string& code) {
    Owned<CRecord> found = posting_books::FindByText(kTaxRateTable, TaxRateFields::TaxCode, code);
    ASSERT_TRUE(found->LoadAt(0));
    ASSERT_EQ(list.HighlightRecords(*found->Selection()), 1) << code;
  }
  static void Choose(W& window, std::int16_t popup, std::int16_t line) {
    window.SetPopupItem(popup, line);
    Hit(window, popup);
  }
  // Adds a sub-tax line and types the code into it; whether leaving the cell took it.
  static bool AddSubTax(W& window, const std::string& code) {
    Hit(window, W::B_ADD);
    CTaxCombo& grid = *window.componentGrid;
    if (grid.currentCell.row != grid.rowCount - 1) return false;
    return CommitTyped(grid, code);
  }
  // The code typed into the current cell's editor, then the cell left.
  static bool CommitTyped(CTaxCombo& grid, const std::string& code) {
    if (!grid.editor) return false;
    grid.editor->SetText(code);
    return grid.CommitCell();
  }
  static bool Enabled(CForm& form, std::int16_t item) { return form.GetPane(item)->active; }
  static bool Shown(CForm& form, std::int16_t item) { return form.GetPane(item)->IsVisible(); }
  static std::string Field(const std::string& code, std::int16_t field) {
    return TextOf(kTaxRateTable, TaxRateFields::TaxCode, code, field);
  }
  static double Number(const std::string& code, std::int16_t field) {
    Owned<CRecord> found = posting_books::FindByText(kTaxRateTable, TaxRateFields::TaxCode, code);
    return found->LoadAt(0) ? found->GetNumber(field) : -1;
  }
  static int TypeOf(const std::string& code) {
    Owned<CRecord> found = posting_books::FindByText(kTaxRateTable, TaxRateFields::TaxCode, code);
    return found->LoadAt(0) ? RawField16(*found, TaxRateFields::Type) : -1;
  }
  static std::string DocumentAccount(bool paid) {
    Str255 code = {0}, out = {0};
    CToPStr("G", code);
    return PStrToString(paid ? gTaxTab->GetPaidAccount(code, out) : gTaxTab->GetRecAccount(code, out));
  }
  // Fills a new GST code of rate percent and saves it.
  void MakeGST(CTaxForm& list, const std::string& code, const std::string& rate) {
    InTaxCodeWindow(list, kNewRecordCommand, [&](W& window) {
      EXPECT_EQ(window.GetTextString(W::E_CODE), "");
      EXPECT_EQ(window.ChosenType(), kTaxGST);
      Type(window, W::E_CODE, code);
      Type(window, W::E_NAME, code + " goods tax");
      Type(window, W::E_PAIDACCT, DocumentAccount(true));
      Type(window, W::E_RECACCT, DocumentAccount(false));
      Type(window, W::E_RATE1, rate);
      Type(window, W::E_RATE2, rate);
      EXPECT_TRUE(Enabled(window, W::B_OK));
      Hit(window, W::B_OK);
    });
  }
};

TEST_F(TaxCodeWindowTest, NewCodesMadeInTheWindowsTaxTransactionsOnceTaxRatesIsClosedWithOk) {
  ASSERT_TRUE(RunTaxRatesWith(
      [&](CTaxForm& list) {
        EXPECT_EQ(list.formID, kTaxRatesForm);
        MakeGST(list, "GN", "5");
        // A sales tax to compound on it.
        InTaxCodeWindow(list, kNewRecordCommand, [&](W& window) {
          Type(window, W::E_CODE, "PS");
          Choose(window, W::M_TYPE, kTaxSecondary);
          EXPECT_FALSE(Shown(window, W::E_PAIDACCT));
          EXPECT_TRUE(Shown(window, W::T_HELP0));
          Type(window, W::E_RECACCT, DocumentAccount(false));
          Type(window, W::E_RATE1, "8");
          Type(window, W::E_RATE2, "8");
          Hit(window, W::B_OK);
        });
        InTaxCodeWindow(list, kNewRecordCommand, [&](W& window) {
          Type(window, W::E_CODE, "GNPS");
          Type(window, W::E_NAME, "Goods and sales tax");
          Choose(window, W::M_TYPE, kTaxComposite);
          EXPECT_TRUE(Shown(window, W::L_SUBRATES));
          EXPECT_FALSE(Shown(window, W::E_RATE1));
          EXPECT_TRUE(AddSubTax(window, "GN"));
          EXPECT_FALSE(Enabled(window, W::B_OK)) << "one line is not a composite";
          EXPECT_TRUE(AddSubTax(window, "ps"));
          EXPECT_EQ(window.componentGrid->GetText(1, 0), "PS") << "the table's spelling";
          EXPECT_EQ(window.componentGrid->GetText(0, 3), "0");
          EXPECT_FALSE(window.componentGrid->ToggleCompound(0)) << "the first line is never compounded";
          EXPECT_TRUE(window.componentGrid->ToggleCompound(1));
          EXPECT_EQ(window.GetTextString(W::T_TOTTAX), "13.4");
          EXPECT_TRUE(Enabled(window, W::B_OK));
          Hit(window, W::B_OK);
        });
        // The records are written at once; the document's table waits for OK.
        EXPECT_EQ(Field("GNPS", TaxRateFields::Combination), "GN*PS");
        Str255 key = {0};
        CToPStr("GNPS", key);
        EXPECT_EQ(gTaxTab->FindRate(key), nullptr);
      },
      true));
  EXPECT_EQ(TypeOf("GN"), kTaxGST);
  EXPECT_EQ(Field("GN", TaxRateFields::PaidAccount), DocumentAccount(true));
  EXPECT_EQ(Number("GN", TaxRateFields::Rate2), 5);
  EXPECT_EQ(TypeOf("GNPS"), kTaxComposite);

  // A sales line of 226.80 gross with the composite: 200.00 net, 10.00 GST and 16.80 sales tax.
  const Date1904 date = DateToday();
  Owned<CRecord> record = NewRecordOnSelection(kDetailTable);
  CDetail& line = static_cast<CDetail&>(*record);
  line.Clear();
  SetTextField(line, DetailFields::TaxCode, "GNPS");
  SetMoneyField(line, DetailFields::Gross, 226.80);
  ASSERT_NEAR(LineTaxRate("GNPS", date), 0.134, 1e-12);
  RecalcLineTax(line, kTransDI, true, LineTaxRate("GNPS", date));
  EXPECT_NEAR(line.GetNumber(DetailFields::Tax), 26.80, 0.001);
  double gst = 0, pst = 0;
  Str255 code = {0};
  CToPStr("GNPS", code);
  ASSERT_TRUE(CalculateByType(*gTaxTab, code, line, date, gst, pst));
  EXPECT_NEAR(gst, 10.00, 0.001);
  EXPECT_NEAR(pst, 16.80, 0.001);
  ExpectHealthy();
}

TEST_F(TaxCodeWindowTest, AnEditedRateSurvivesReopeningAndCancelPutsTheCodesBack) {
  ASSERT_TRUE(RunTaxRatesWith(
      [&](CTaxForm& list) {
        Highlight(list, "G");
        InTaxCodeWindow(list, kModifyRecordsCommand, [&](W& window) {
          EXPECT_FALSE(Enabled(window, W::E_CODE)) << "an existing code is not renamed here";
          Type(window, W::E_RATE2, "17.5");
          Hit(window, W::B_OK);
        });
      },
      true));
  EXPECT_EQ(Number("G", TaxRateFields::Rate2), 17.5);
  books.Reopen();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(Number("G", TaxRateFields::Rate2), 17.5);
  EXPECT_NEAR(LineTaxRate("G", DateToday()), 0.175, 1e-12);

  // Cancel: the edit and a new code are undone from the table as it was.
  ASSERT_TRUE(RunTaxRatesWith(
      [&](CTaxForm& list) {
        Highlight(list, "G");
        InTaxCodeWindow(list, kModifyRecordsCommand, [&](W& window) {
          Type(window, W::E_RATE2, "20");
          Hit(window, W::B_OK);
        });
        MakeGST(list, "GX", "3");
        EXPECT_EQ(Number("G", TaxRateFields::Rate2), 20);
      },
      false));
  EXPECT_EQ(Number("G", TaxRateFields::Rate2), 17.5);
  EXPECT_FALSE(Exists(kTaxRateTable, TaxRateFields::TaxCode, "GX"));
  ExpectHealthy();
}

// The program quitting ends Tax Rates' modal loop unanswered: the window, which holds its
// opener's outcome, goes with the command (it stayed open and read the outcome after it had
// gone, as it was disposed at teardown).
TEST_F(TaxCodeWindowTest, TaxRatesLeftUnansweredWhenTheProgramQuitsGoesWithItsCommand) {
  const std::int32_t windows = gDesktop->normalWindows.Count() + gDesktop->floatingWindows.Count();
  bool opened = false;
  WhenFormOpens(kTaxRatesForm, 8, [&](CForm&) {
    opened = true;
    ws.PostQuitMessage(0);
  });
  EXPECT_TRUE(DispatchAppCommand(kTaxRatesCommand).ran);
  ASSERT_TRUE(opened) << "the Tax Rates window did not open";
  for (CBureaucrat* b = gGopher; b; b = b->supervisor) EXPECT_EQ(dynamic_cast<CTaxForm*>(b), nullptr);
  EXPECT_EQ(gDesktop->normalWindows.Count() + gDesktop->floatingWindows.Count(), windows);
  ExpectHealthy();
}

TEST_F(TaxCodeWindowTest, RefusalsKeepOkDisabledOrTheWindowOpen) {
  ASSERT_TRUE(RunTaxRatesWith(
      [&](CTaxForm& list) {
        InTaxCodeWindow(list, kNewRecordCommand, [&](W& window) {
          Type(window, W::E_PAIDACCT, DocumentAccount(true));
          Type(window, W::E_RECACCT, DocumentAccount(false));
          Type(window, W::E_CODE, "g");  // the sample's "G", in another case
          EXPECT_FALSE(Enabled(window, W::B_OK)) << "a duplicate code";
          Type(window, W::E_CODE, "GB");
          EXPECT_TRUE(Enabled(window, W::B_OK));
          Type(window, W::E_RATE1, "-3");
          EXPECT_FALSE(Enabled(window, W::B_OK)) << "a negative rate";
          Type(window, W::E_RATE1, "abc");
          EXPECT_FALSE(Enabled(window, W::B_OK)) << "not a number";
          Type(window, W::E_RATE1, "3");
          EXPECT_TRUE(Enabled(window, W::B_OK));
          // A composite may not hold itself, another composite, '*' or All tax, nor a code twice.
          Choose(window, W::M_TYPE, kTaxComposite);
          EXPECT_TRUE(AddSubTax(window, "G"));
          CTaxCombo& grid = *window.componentGrid;
          Hit(window, W::B_ADD);
          for (const char* refused : {"GB", "*", "A", "g"}) {
            EXPECT_FALSE(CommitTyped(grid, refused)) << refused;
            EXPECT_NE(grid.lastRefusal, SubTaxRefusal::kNone) << refused;
          }
          EXPECT_EQ(grid.lastRefusal, SubTaxRefusal::kRepeated);
          EXPECT_FALSE(Enabled(window, W::B_OK)) << "one valid line";
          // Saving with one line is refused with the tip, and the window stays.
          window.valid = true;
          window.After();
          EXPECT_FALSE(window.valid);
          EXPECT_EQ(window.lastTip, "Must contain at least 2 valid tax codes");
          window.CancelAndClose();
        });
      },
      false));
  EXPECT_FALSE(Exists(kTaxRateTable, TaxRateFields::TaxCode, "GB"));
  ExpectHealthy();
}

TEST_F(TaxCodeWindowTest, AllTaxReversedAndOffshoreCodesStoreTheirFields) {
  ASSERT_TRUE(RunTaxRatesWith(
      [&](CTaxForm& list) {
        InTaxCodeWindow(list, kNewRecordCommand, [&](W& window) {
          Type(window, W::E_CODE, "AT");
          Type(window, W::E_PAIDACCT, DocumentAccount(true));
          Type(window, W::E_RECACCT, DocumentAccount(false));
          window.SelectRadio(W::R_ALL);
          Hit(window, W::R_ALL);
          EXPECT_FALSE(Enabled(window, W::E_RATE1));
          Hit(window, W::B_OK);
        });
        InTaxCodeWindow(list, kNewRecordCommand, [&](W& window) {
          Type(window, W::E_CODE, "RV");
          Choose(window, W::M_TYPE, kTaxReversed);
          EXPECT_TRUE(Shown(window, W::T_HELPREV));
          EXPECT_FALSE(Shown(window, W::E_RECACCT));
          EXPECT_FALSE(Shown(window, W::R_ALL));
          Type(window, W::E_RATE1, "15");
          Type(window, W::E_RATE2, "15");
          window.SetChecked(W::C_OFFSHORE, true);
          Hit(window, W::C_OFFSHORE);
          EXPECT_TRUE(Shown(window, W::M_COUNTRY));
          auto* countries = dynamic_cast<CPopup*>(window.GetPane(W::M_COUNTRY));
          ASSERT_NE(countries, nullptr);
          Choose(window, W::M_COUNTRY, countries->FindItem("AU @"));
          Type(window, W::E_ALIAS, "GSTIS");
          Hit(window, W::B_OK);
        });
      },
      true));
  EXPECT_TRUE(std::isinf(Number("AT", TaxRateFields::Rate1)));
  EXPECT_TRUE(std::isinf(Number("AT", TaxRateFields::Rate2)));
  EXPECT_EQ(TypeOf("RV"), kTaxReversed);
  EXPECT_EQ(Number("RV", TaxRateFields::ReversedRate2), 15);
  EXPECT_EQ(Number("RV", TaxRateFields::Rate2), 0);
  EXPECT_EQ(Field("RV", TaxRateFields::AliasCountry), "AU");
  EXPECT_EQ(Field("RV", TaxRateFields::AliasCode), "GSTIS");
  EXPECT_EQ(homeCountryCode, "AU");
  EXPECT_NEAR(LineTaxRate("RV", DateToday()), 0, 1e-12) << "zero-rated on transactions";

  // Unchecking the country part and saving empties both.
  ASSERT_TRUE(RunTaxRatesWith(
      [&](CTaxForm& list) {
        Highlight(list, "RV");
        InTaxCodeWindow(list, kModifyRecordsCommand, [&](W& window) {
          EXPECT_TRUE(window.IsSet(W::C_OFFSHORE));

          EXPECT_EQ(window.GetPopupText(W::M_COUNTRY).substr(0, 2), "AU");
          window.SetChecked(W::C_OFFSHORE, false);
          Hit(window, W::C_OFFSHORE);
          EXPECT_FALSE(Shown(window, W::E_ALIAS));
          EXPECT_TRUE(Enabled(window, W::B_OK));
          EXPECT_TRUE(window.modified);
          AddLiveForm(&window);
          Hit(window, W::B_OK);
          EXPECT_TRUE(ReleaseLiveForm(&window)) << "a saved code closes its window";
        });
      },
      true));
  EXPECT_EQ(Field("RV", TaxRateFields::AliasCountry), "");
  EXPECT_EQ(Field("RV", TaxRateFields::AliasCode), "");
  ExpectHealthy();
}

TEST_F(TaxCodeWindowTest, TheWindowsLookAsDrawn) {
  ASSERT_TRUE(RunTaxRatesWith(
      [&](CTaxForm& list) {
        ws.RunUntilIdle();
        ImageSurface* rates = ws.GetWindowImage(list.window->hwnd);
        ASSERT_NE(rates, nullptr);
        ExpectGolden(*rates, "tax_rates", "recwin");
        Highlight(list, "G");
        InTaxCodeWindow(list, kModifyRecordsCommand, [&](W& window) {
          ws.RunUntilIdle();
          ImageSurface* code = ws.GetWindowImage(window.window->hwnd);
          ASSERT_NE(code, nullptr);
          ExpectGolden(*code, "tax_code_gst", "recwin");
          window.CancelAndClose();
        });
      },
      false));
}

}  // namespace
