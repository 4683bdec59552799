// The Document Preferences window over the sample: the stored settings map to what the
// window shows and back (digits, tabs, terms, tax cycle, localisation), OK makes the engine
// use the new sequences, rounding, terms and tax settings at once, a missing WIP account
// keeps the window open with nothing stored, a fixed tab cannot be left, and synchronised
// sequences follow each other.
#include "app/document_preferences_window.h"

#include <gtest/gtest.h>

#include "accounting/reference_numbers.h"
#include "controls/edit_text.h"
#include "documents/global.h"
#include "documents/sidebar_colours.h"
#include "foundation/colour_table.h"
#include "documents/startup_notices.h"
#include "foundation/document_settings.h"
#include "foundation/spelling.h"
#include "dialogs/file_list.h"
#include "dialogs/hier_list_pane.h"
#include "lists/labels_list.h"
#include "dialogs/tabbed_file_list.h"
#include "records/job.h"
#include "records/name.h"
#include "dialogs/recwin_test_books.h"
#include "ui/framework/colour_picker.h"

namespace {

// Item numbers of the window's controls as the tests type into and hit them. The enum is unscoped,
// so its names pass straight to calls that take a std::int16_t item, and a wrong number here would
// quietly act on another control.
enum : std::int16_t { M_WHAT = 1, E_INVOICE = 59, M_DI_DIGITS = 60, E_QU = 61, E_JB = 68, C_SYNC_SOQUDIJB = 73,
                      R_MONTH = 85, R_DAYS = 86, E_TERMS = 90, C_WARNINGS = 93, R_CYCN = 120, E_N = 121,
                      C_JOBSMASTER = 156, E_DFLTWIP = 165, M_ROUNDING = 186, M_LOCALISATION = 169,
                      C_CURRENCYFORMAT = 170, E_SYMBOL = 173, M_COLOURNAMES = 184, E_COLOUR1 = 137, E_WOLIMIT = 107,
                      E_DFLTMARGIN = 161, L_SIDEBAR = 189, B_SIDEBARDEF = 190 };

// These mappings are plain functions, so the test needs neither a document nor a window.
TEST(DocumentPreferenceMappings, StoredValuesShowAndStoreBack) {
  // The stored byte is the digits less 2: 1 gives entry 3 and 7 gives entry 9. Values outside
  // 1..7, negative ones included, fall back to entry 1, "Any".
  struct Digits { std::int8_t stored; std::int16_t entry; } digits[] = {{0, 1}, {-1, 1}, {-5, 1}, {1, 3}, {7, 9}, {8, 1}};
  for (const Digits& d : digits) EXPECT_EQ(DigitsPopupEntry(d.stored), d.entry) << int(d.stored);
  EXPECT_EQ(DigitsFromPopupEntry(1), 0);
  EXPECT_EQ(DigitsFromPopupEntry(2), 0) << "the separator";
  EXPECT_EQ(DigitsFromPopupEntry(9), 7);
  for (auto [stored, tab] : {std::pair{0, 1}, {1, 1}, {2, 2}, {9, 9}, {12, 9}, {-3, 1}})
    EXPECT_EQ(StartingDocumentPreferencesTab(stored), tab) << stored;
  // The sign tells the two kinds of terms apart, so 0 has to count as days: due at once, not a day
  // of the month.
  EXPECT_TRUE(ShowTerms(-20).dayOfMonth);
  EXPECT_EQ(ShowTerms(-20).number, 20);
  EXPECT_FALSE(ShowTerms(0).dayOfMonth);
  EXPECT_EQ(StoreTerms(true, 20), -20);
  EXPECT_EQ(StoreTerms(false, 30), 30);
  // Four months has no radio of its own and lands on Other, where the typed number is what gets
  // stored. Three months has one, so the typed 0 is ignored there.
  EXPECT_EQ(TaxCycleRadio(4), R_CYCN);
  EXPECT_EQ(TaxCycleMonths(R_CYCN, 4), 4);
  EXPECT_EQ(TaxCycleMonths(TaxCycleRadio(3), 0), 3);
  EXPECT_EQ(LocalisationEntry('G'), 3);
  EXPECT_EQ(LocalisationSymbol(3), "£");
  EXPECT_EQ(LocalisationLetter(6), 'C');
  EXPECT_EQ(LocalisationEntry('?'), 0);
  // Entry 4 means four digits: the prefix INV stays and 42 is padded to 0042.
  EXPECT_EQ(ReformatReferenceNumber("INV42", 4), "INV0042");
  EXPECT_EQ(ReformatReferenceNumber("INV42", 1), "INV42") << "Any keeps the number";
  // What the country changes: a Canadian document has the two-tier tax, provinces and only
  // the USA and Canada localisations; the others none of these and every localisation.
  struct Country { char letter; bool twoTier, province, uk, usa; } countries[] = {
      {'C', true, true, false, true}, {'N', false, false, true, true}, {'G', false, false, true, true}};
  for (const Country& c : countries) {
    EXPECT_EQ(CountryShowsTwoTierTax(c.letter), c.twoTier) << c.letter;
    EXPECT_EQ(CountryShowsProvince(c.letter), c.province) << c.letter;
    EXPECT_EQ(LocalisationAllowed(c.letter, 'G'), c.uk) << c.letter;
    EXPECT_EQ(LocalisationAllowed(c.letter, 'U'), c.usa) << c.letter;
  }
}

class DocumentPreferencesWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // Opens the window modally and hands it to act while it is up; key then ends it, VK_RETURN as OK
  // and VK_ESCAPE as Cancel. Tab 0 opens the tab used last, any other value fixes the tab. A test
  // that calls Accept within act passes VK_ESCAPE and looks at the stored settings instead of the
  // answer.
  bool Run(const std::function<void(CXPreferences&)>& act, int key, std::int16_t tab = 0) {
    return RunAnswering<CXPreferences>(act, key, [&] { return RunDocumentPreferences(tab); });
  }
};

TEST_F(DocumentPreferencesWindowTest, OkHandsTheEngineTheNewSettingsAtOnce) {
  gGlobal->SetChar(8, 12);  // a last tab past the end opens the last one
  // With job costing on, OK is refused while the WIP account is empty, so an account has to be set
  // before the window can store anything.
  gGlobal->SetText("defaultJobWIPAcct", "1-1500");  // job costing is on in the sample
  const std::string before = gGlobal->Text("numserv_seqNum_DI");
  // The checks after the run read what OK stored, so they mean nothing unless the window answered
  // true.
  ASSERT_TRUE(Run(
      [&](CXPreferences& form) {
        EXPECT_EQ(form.CurrentTab(), 9);
        EXPECT_EQ(form.GetTextString(E_INVOICE), before);
        Type(form, E_INVOICE, "INV7");
        // The entry is set before the hit, so that the window's answer to the hit sees the new
        // digits. INV7 becomes INV000007, and OK stores the byte 4, which is 6 less 2.
        form.SetPopupItem(M_DI_DIGITS, 6);  // 6 digits
        Hit(form, M_DI_DIGITS);
        EXPECT_EQ(form.GetTextString(E_INVOICE), "INV000007");
        // With the month radio chosen, 15 means day 15 of the following month and is stored as
        // -15; with the days radio it would be 15.
        form.SelectRadio(R_MONTH);
        Hit(form, R_MONTH);
        form.SetLong(E_TERMS, 15);
        form.SelectRadio(R_CYCN);
        Hit(form, R_CYCN);
        auto* months = dynamic_cast<CXEditText*>(form.GetPane(E_N));
        ASSERT_NE(months, nullptr);
        // 31 is only tried against the field's range; the 4 that replaces it is the value left for
        // OK to store.
        form.SetLong(E_N, 31);
        EXPECT_FALSE(months->RangeCheck()) << "a cycle of 31 months is refused";
        form.SetLong(E_N, 4);
        EXPECT_TRUE(months->RangeCheck());
        form.SetPopupItem(M_ROUNDING, 2);
        form.SetChecked(C_WARNINGS, true);
        Type(form, E_WOLIMIT, "2.50");  // money: the cents stay
        Type(form, E_DFLTMARGIN, "12.5");
        // Colour names typed for Transaction survive a look at another table's.
        form.SetTextString(E_COLOUR1, "Urgent");
        // The same name fields serve the different colour tables, so switching must first keep
        // what was typed for the table being left. Otherwise "Urgent" would be lost when entry 1
        // comes back.
        form.SetPopupItem(M_COLOURNAMES, 3);
        Hit(form, M_COLOURNAMES);
        EXPECT_EQ(form.GetTextString(E_COLOUR1), "Orange") << "an empty name shows the default";
        form.SetPopupItem(M_COLOURNAMES, 1);
        Hit(form, M_COLOURNAMES);
        EXPECT_EQ(form.GetTextString(E_COLOUR1), "Urgent");
      },
      VK_RETURN));
  EXPECT_EQ(gGlobal->Text("numserv_seqNum_DI"), "INV000007");
  EXPECT_EQ(gGlobal->Char(2), 4);
  EXPECT_EQ(gGlobal->Short(kShortDefaultDebtorTerms), -15);
  EXPECT_EQ(gGlobal->Char(kCharGSTCycleMonths), 4);
  EXPECT_TRUE(gGlobal->Boolean(kBooleanOverdueWarnings));
  EXPECT_EQ(gGlobal->Double(kDoubleWriteOffLimit), 2.5);
  EXPECT_EQ(gGlobal->Double(kDoubleDefaultMarkup), 12.5);
  EXPECT_EQ(gGlobal->Text("colour1"), "Urgent");
  EXPECT_EQ(gGlobal->Char(8), 9) << "the tab used last";
  // The engine reads them now: the next invoice number, the rounding, a new name's terms.
  std::string next;
  AllocateReferenceNumber(RefCode("DI"), next);
  // Only the first seven characters are compared, so the check holds whether the number handed out
  // is INV000007 or the one after it.
  EXPECT_EQ(next.substr(0, 7), "INV0000");
  // Popup entries count from 1 and the mode from 0, so entry 2 arrives as mode 1.
  EXPECT_EQ(RoundingMode, 1);
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  name->Clear();
  // Clear is what fills a new record with the document's defaults, so it has to run after OK and
  // before this read.
  EXPECT_EQ(RawValue<std::int16_t>(*name, NameFields::DebtorTerms), -15);
  // The default markup and the write-off limit are two settings: a new job takes the markup.
  OwnedRecord job = NewRecordOnSelection(kJobTable);
  job->Clear();
  EXPECT_DOUBLE_EQ(job->GetNumber(JobFields::Markup), 12.5);
  ExpectHealthy();
}

TEST_F(DocumentPreferencesWindowTest, JobCostingWithoutAWipAccountKeepsTheWindowOpenAndStoresNothing) {
  // Job costing starts off, so a true found at the end could only have come from the refused OK.
  gGlobal->SetBoolean(kBooleanExtendedJobCosting, false);
  const std::int16_t terms = gGlobal->Short(kShortDefaultDebtorTerms);
  Run(
      [&](CXPreferences& form) {
        // An unrelated edit made along with the refused one: if OK stored the settings piece by
        // piece, the 45 would show up in the document.
        form.SetLong(E_TERMS, 45);
        form.SetChecked(C_JOBSMASTER, true);
        Hit(form, C_JOBSMASTER);
        form.SetTextString(E_DFLTWIP, "");
        // Accept is called here, not left to the closing key, so that closeDecided can be read
        // while the window is still open. Escape then ends the run without storing.
        form.Accept();
        EXPECT_FALSE(form.closeDecided) << "the window stays open";
      },
      VK_ESCAPE);
  EXPECT_FALSE(gGlobal->Boolean(kBooleanExtendedJobCosting));
  EXPECT_EQ(gGlobal->Short(kShortDefaultDebtorTerms), terms);
}

TEST_F(DocumentPreferencesWindowTest, AFixedTabCannotBeLeftAndSequencesFollowEachOther) {
  Run(
      [&](CXPreferences& form) {
        EXPECT_EQ(form.CurrentTab(), 2);
        // Sets the tab control as a click would, then reports the hit. The refusal must also put
        // the control back to 2, or it would name a tab that is not on show.
        form.SetControlValue(M_WHAT, 5);
        Hit(form, M_WHAT);
        EXPECT_EQ(form.CurrentTab(), 2);
        EXPECT_EQ(form.GetControlValue(M_WHAT), 2);
        EXPECT_TRUE(AlertShown("I can only give you access to the preference panel you requested at this time."));
        form.SetChecked(C_SYNC_SOQUDIJB, true);
        form.SetPopupItem(M_DI_DIGITS, 5);
        Hit(form, C_SYNC_SOQUDIJB);
        // A12 is split into the prefix A and the number 12, padded to the 5 digits chosen above,
        // and the synchronised sequences take the same text.
        Type(form, E_INVOICE, "A12");
        EXPECT_EQ(form.GetTextString(E_QU), "A00012");
        EXPECT_EQ(form.GetTextString(E_JB), "A00012");
      },
      VK_ESCAPE, 2);
}

TEST_F(DocumentPreferencesWindowTest, ALocalisationProposesItsSymbolAndCurrency) {
  gGlobal->SetBoolean(kBooleanMultiCurrencyEnabled, false);
  Run(
      [&](CXPreferences& form) {
        form.SetChecked(C_CURRENCYFORMAT, false);
        // Entry 3 is the letter G in the localisation table, hence the pound sign and a currency
        // entry that begins with GBP.
        form.SetPopupItem(M_LOCALISATION, 3);
        Hit(form, M_LOCALISATION);
        EXPECT_EQ(form.GetTextString(E_SYMBOL), "£");
        EXPECT_EQ(form.GetPopupText(171).substr(0, 3), "GBP");
      },
      VK_ESCAPE);
}

TEST_F(DocumentPreferencesWindowTest, TheFieldsTabRenamesLabelsAndRolesOnlyOnOk) {
  gGlobal->SetText("defaultJobWIPAcct", "1-1500");
  const std::string roles = gGlobal->Text("contactRoles");
  auto edit = [&](CXPreferences& form) {
    ASSERT_NE(form.FieldLabels(), nullptr);
    ASSERT_NE(form.ContactRoles(), nullptr);
    // Rows count from 0 and come first in GetText and SetText; column 0 holds the fixed name and
    // column 1 the text the user edits.
    EXPECT_EQ(form.FieldLabels()->GetText(1, 0), "Transaction.User1");
    form.FieldLabels()->SetText(1, 1, "Region");
    form.ContactRoles()->SetText(2, 1, "Owner;Director");
    // Payment methods: the four fixed ones (the document's word for cheque) stay, methods 5
    // to 9 take at most 11 bytes.
    CLabelsList* methods = form.PaymentMethods();
    ASSERT_NE(methods, nullptr);
    EXPECT_EQ(methods->GetText(1, 1), ChequeWord(true));
    EXPECT_EQ(methods->GetText(4, 0), "Method 5");
    // A cell is given column first here, the reverse of GetText: {1, 3} is the fourth method, a
    // fixed one, and {1, 4} is Method 5.
    EXPECT_FALSE(methods->IsCellEditable({1, 3}));
    EXPECT_TRUE(methods->IsCellEditable({1, 4}));
    methods->SetText(4, 1, "Direct Debit Card");
    methods->SetText(8, 1, "Barter");
  };
  Run(
      [&](CXPreferences& form) {
        edit(form);
        form.Accept();
      },
      VK_ESCAPE);
  EXPECT_EQ(gGlobal->Text("user1Name"), "Region");
  // "Direct Debit Card" is cut after 11 bytes, the space counted.
  EXPECT_EQ(gGlobal->Text("payMeth5Name"), "Direct Debi");
  EXPECT_EQ(gGlobal->Text("payMeth9Name"), "Barter");
  // The semicolon typed into the role comes back as a space, so the role stays one entry and those
  // after it keep their places.
  EXPECT_EQ(SplitContactRoles(gGlobal->Text("contactRoles"))[2], "Owner Director");
  EXPECT_EQ(SplitContactRoles(gGlobal->Text("contactRoles"))[0], SplitContactRoles(roles)[0]);
  ExpectHealthy();
}

TEST_F(DocumentPreferencesWindowTest, TheSidebarColourIsPickedOnTheFieldsTabAndBlackMeansTheDefault) {
  gGlobal->SetText("defaultJobWIPAcct", "1-1500");
  gGlobal->SetLong(kLongSidebarColour, 2);  // the red label's colour: the swatch shows 0xD50000 first
  // Starts without highlight colours, so that the highlight compared after an OK is one that the
  // OK set.
  SetListHighlightColours(std::nullopt);
  InstallColourPicker();  // as the program's frame does
  // Picks a colour in the picker the swatch opens; the picker's answer is OK.
  auto pick = [&](CXPreferences& form, std::uint32_t rgb) {
    // A modal run inside a modal run: ItemHit does not return until the picker closes, so the
    // picker has to be answered from within the call that opens it.
    RunAnswering<CColourPicker>(
        [&](CColourPicker& picker) {
          picker.colour = PickerColour::FromWord(ColourWordOf(rgb));
          picker.ClickItem(2, false);
        },
        0, [&] {
          form.ItemHit(L_SIDEBAR);
          return true;
        });
  };
  // A picked colour is stored as it is, black is stored as the default 0x3D80DF, and the default
  // button overrides the colour picked before it.
  struct Case { std::uint32_t picked; bool useDefault; std::uint32_t stored; } cases[] = {
      {0x00FF00, false, 0x00FF00}, {0x000000, false, 0x3D80DF}, {0x123456, true, 0x3D80DF}};
  for (const Case& c : cases) {
    Run(
        [&](CXPreferences& form) {
          // The cases share one document, so each run opens on what the one before stored. The
          // setting may hold a small choice number, such as the 2 above, or a colour, so it is
          // compared through SidebarChoiceColour.
          EXPECT_EQ(form.SidebarColour(), SidebarChoiceColour(gGlobal->Long(kLongSidebarColour)));
          pick(form, c.picked);
          if (c.useDefault) form.ItemHit(B_SIDEBARDEF);
          form.Accept();
        },
        VK_ESCAPE, 7);
    EXPECT_EQ(std::uint32_t(gGlobal->Long(kLongSidebarColour)), c.stored) << std::hex << c.picked;
    EXPECT_EQ(CurrentSidebarColours().highlight, c.stored) << "the sidebars draw with it at once";
  }
  // Cancel stores nothing.
  Run([&](CXPreferences& form) { pick(form, 0x0000FF); }, VK_ESCAPE, 7);
  // This is still the colour of the last case; the blue picked before Escape went no further than
  // the window.
  EXPECT_EQ(std::uint32_t(gGlobal->Long(kLongSidebarColour)), 0x3D80DFu);

  // The Accounts list's navigator draws its chosen row in the document's colour.
  gGlobal->SetLong(kLongSidebarColour, 0x00FF00);
  ASSERT_TRUE(OpenListWindow(12503));
  ws.RunUntilIdle();
  CTabbedFileList* accounts = OpenedListWindow(12503);
  ASSERT_NE(accounts, nullptr);
  ASSERT_NE(accounts->navigator, nullptr);
  accounts->SelectTab(125308);  // Bank Accounts
  accounts->navigator->Refresh();
  ws.RunUntilIdle();
  const std::int32_t chosen = accounts->navigator->selection.First();
  const Rect outer = ws.GetWindowRect(frame);
  ImageSurface* picture = ws.GetWindowImage(frame);
  ASSERT_NE(picture, nullptr);
  auto rowColour = [&](std::int32_t r) {
    // A point just inside the row's top left corner, meant to hit the background and not the text.
    const Point p = accounts->navigator->LocalToScreen({accounts->navigator->RowRect(r).left + 3, accounts->navigator->RowRect(r).top + 2});
    // The picture starts at the window's corner while the point is in screen coordinates, so the
    // corner is subtracted. The mask keeps the 0xRRGGBB part of the pixel.
    return picture->Pixel(p.x - outer.left, p.y - outer.top) & 0xFFFFFF;
  };
  EXPECT_EQ(rowColour(chosen), 0x00FF00u);
  // The tint moves the channels two thirds of the way to white: 0 becomes 0xAA (170 of 255), and
  // the full green stays 0xFF.
  EXPECT_EQ(rowColour(chosen + 1), 0xAAFFAAu) << "the other rows on its tint";
  ExpectHealthy();
}

TEST_F(DocumentPreferencesWindowTest, ACanadianDocumentShowsTheTwoTierTaxAndItsProvince) {
  gGlobal->SetChar(kCharCountryLetter, 'C');
  gGlobal->SetText("documentSublocale", "QC");
  // Whether an item is visible depends on the tab as well as the country, so the run is fixed to
  // the tab that holds it.
  Run([&](CXPreferences& form) { EXPECT_TRUE(form.GetPane(127)->IsVisible()) << "Use two-tier GST"; }, VK_ESCAPE, 5);
  Run(
      [&](CXPreferences& form) {
        EXPECT_TRUE(form.GetPane(175)->IsVisible());
        EXPECT_EQ(form.GetPopupText(175), "QC");
      },
      VK_ESCAPE, 9);
  gGlobal->SetChar(kCharCountryLetter, 'N');
  // The same tab with another country letter shows that the country hides the box, not the tab.
  Run([&](CXPreferences& form) { EXPECT_FALSE(form.GetPane(127)->IsVisible()); }, VK_ESCAPE, 5);
}

TEST_F(DocumentPreferencesWindowTest, ApplyToAllGivesEveryDebtorTheTerms) {
  // Called directly, without the window; -7 means day 7 of the following month.
  ASSERT_TRUE(ApplyTermsToAllDebtors(-7));
  OwnedRecord name = NewRecordOnSelection(kNameTable);
  name->Selection()->Search(kSearchNew, NameFields::CustomerType, kRelationEqual, 2);
  // Without a debtor in the selection the loop below would pass without checking anything.
  ASSERT_GT(name->Selection()->Count(), 0);
  for (std::int32_t i = 0; i < name->Selection()->Count(); ++i) {
    ASSERT_TRUE(name->LoadAt(i));
    EXPECT_EQ(RawValue<std::int16_t>(*name, NameFields::DebtorTerms), -7);
  }
  ExpectHealthy();
}

}  // namespace
