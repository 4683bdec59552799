// The Find windows over the sample's Names list: Find... finds the names whose field matches
// as a walk over the list's own records says, Find in Found Set narrows, Add to Found Set
// widens, and the window reopens on the last search; "By Formula" carries the text to the
// advanced window, which finds the same, refuses a bad expression, offers Retry or Cancel
// when nothing matches, and "By Field" goes back. Replace... sets a field of the highlighted
// names only, and the books stay sound.
#include "dialogs/find_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "dialogs/sample_books_test_util.h"
#include "controls/toolbar.h"
#include "foundation/app_flags.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "dialogs/find_advanced.h"
#include "dialogs/rec_list.h"
#include "dialogs/record_list.h"
#include "dialogs/sample_window_test_fixture.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/ui_port.h"
#include "ui/framework/bartender.h"
#include "ui/framework/modal_forms.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_expression.h"
#include "ui/framework/window.h"

using namespace find_items;

namespace {

constexpr std::int32_t kShowNames = 12514;
constexpr std::int16_t kCodeField = 4, kNameField = 5, kCategory1Field = 18;
constexpr std::uintptr_t kSecondWindowTimer = 7;

using Codes = std::set<std::string>;
using Values = std::map<std::string, std::string>;  // by code

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}
bool Has(const std::string& text, const std::string& part) { return Lower(text).find(Lower(part)) != std::string::npos; }

// The oracle: the codes whose value passes the test.
Codes Where(const Values& values, const std::function<bool(const std::string& code, const std::string& value)>& test) {
  Codes codes;
  for (const auto& [code, value] : values)
    if (test(code, value)) codes.insert(code);
  return codes;
}

class FindWindowTest : public list_test::SampleWindowTest {
 protected:
  void SetUp() override {
    SampleWindowTest::SetUp();
    if (HasFatalFailure()) return;
    TheHeadlessUIPort().Reset();
    SetPreferFindByFormula(false);
    LastSearchText().clear();
    ASSERT_TRUE(OpenListWindow(kShowNames));
    ws.RunUntilIdle();
    names = OpenedListWindow(kShowNames);
    ASSERT_NE(names, nullptr);
    viewNames = Shown(kNameField);
    ASSERT_GT(viewNames.size(), 5u);
  }
  void TearDown() override {
    SetPreferFindByFormula(false);
    SampleWindowTest::TearDown();
  }

  // A text field of each record the list shows, by the record's code.
  Values Shown(std::int16_t field) {
    Values values;
    for (std::int32_t i = 0; i < names->Selection()->Count(); ++i) {
      if (!names->Record()->LoadAt(i)) continue;
      Str255 code, value;
      names->Record()->GetFieldText(kCodeField, code);
      names->Record()->GetFieldText(field, value);
      values[PStrToString(code)] = PStrToString(value);
    }
    return values;
  }
  Codes Shown() { return Where(Shown(kCodeField), [](auto&, auto&) { return true; }); }

  static std::int16_t LineOf(CFindForm& form, const std::string& field) {
    for (std::size_t i = 0; i < form.fields.size(); ++i)
      if (form.fields[i].name == field) return static_cast<std::int16_t>(i + 1);
    ADD_FAILURE() << "no field " << field;
    return 1;
  }
  static void Choose(CFindForm& form, const std::string& field, std::int16_t relation, const std::string& value,
                     std::int16_t choice = R_NEWSEL) {
    form.SetPopupItem(M_FIELD, LineOf(form, field));
    form.ItemHit(M_FIELD);
    if (relation) form.SetPopupItem(form.relationItem, relation);
    form.SetTextString(form.valueItem, value);
    form.SelectRadio(choice);
  }
  // Select > Find... with the window answered by act; the key after it does nothing.
  template <typename Form>
  void Find(const std::function<void(Form&)>& act) {
    RunAnswering<Form>(act, VK_SHIFT, [&] {
      names->DoCommand(kFindCommand);
      return true;
    });
    ws.RunUntilIdle();
  }
  static std::string Expression(CFieldDialog& form) { return form.GetTextString(CFieldDialog::E_CALCULATION, 1024); }

  CTabbedFileList* names = nullptr;
  Values viewNames;  // the Name of each record of the whole view
};

TEST_F(FindWindowTest, FindNarrowsWidensAndReopensOnTheLastSearch) {
  // Code contains "a": as a walk over the view finds.
  Find<CFindForm>([&](CFindForm& form) {
    EXPECT_EQ(form.GetTextString(T_PROMPT), "Find Names whose...");
    EXPECT_EQ(form.GetPopupText(M_FIELD), "Code") << "the code is offered first";
    Choose(form, "Code", kContains, "a");
    ws.RunUntilIdle();
    ExpectGolden(*ws.GetWindowImage(form.window->hwnd), "find_names", "dialogs");
    form.HitDefaultButton();
  });
  const Codes withA = Where(viewNames, [](auto& code, auto&) { return Has(code, "a"); });
  ASSERT_FALSE(withA.empty());
  ASSERT_LT(withA.size(), viewNames.size()) << "the sample must leave some names out";
  EXPECT_EQ(Shown(), withA);
  EXPECT_EQ(LastSearchText(), "Code = \"@a@\"");

  // Find in Found Set: the Name holds a part that some of those have and some have not.
  std::string part;
  Codes narrowed;
  for (const char* candidate : {"e", "n", "o", "i", "r", "s", "t", "l", "u"}) {
    narrowed = Where(viewNames, [&](auto& code, auto& name) { return Has(code, "a") && Has(name, candidate); });
    if (!narrowed.empty() && narrowed.size() < withA.size()) {
      part = candidate;
      break;
    }
  }
  ASSERT_FALSE(part.empty());
  Find<CFindForm>([&](CFindForm& form) {
    Choose(form, "Name", kContains, part, R_AND);
    form.HitDefaultButton();
  });
  EXPECT_EQ(Shown(), narrowed);

  // Add to Found Set: the codes that start with a letter none of those starts with.
  std::string letter;
  for (const auto& [code, name] : viewNames)
    if (Where(viewNames, [&](auto& c, auto&) { return narrowed.count(c) && c[0] == code[0]; }).empty())
      letter = code.substr(0, 1);
  ASSERT_FALSE(letter.empty());
  Find<CFindForm>([&](CFindForm& form) {
    Choose(form, "Code", kStartsWith, letter, R_OR);
    form.HitDefaultButton();
  });
  const Codes widened = Where(viewNames, [&](auto& code, auto&) {
    return narrowed.count(code) || Lower(code).rfind(Lower(letter), 0) == 0;
  });
  EXPECT_GT(widened.size(), narrowed.size());
  EXPECT_EQ(Shown(), widened);

  // The window opens again on that search; Cancel leaves the list.
  Find<CFindForm>([&](CFindForm& form) {
    EXPECT_EQ(form.GetPopupText(M_FIELD), "Code");
    EXPECT_EQ(form.GetPopupItem(M_RELOPTEXT), kStartsWith);
    EXPECT_EQ(form.GetTextString(E_TEXT), letter);
    form.CancelAndClose();
  });
  EXPECT_EQ(Shown(), widened);
}

TEST_F(FindWindowTest, ByFormulaCarriesTheTextToTheAdvancedWindowWhichFindsTheSame) {
  std::string carried;
  WhenFormOpens(kCalculationForm, kSecondWindowTimer, [&](CForm& opened) {
    auto& form = dynamic_cast<CFindAdvanced&>(opened);
    carried = Expression(form);
    EXPECT_EQ(CWindow::GetTitle(form.window), "Advanced Find");
    EXPECT_EQ(form.GetTextString(CFieldDialog::T_VIS), "Find Records where:");
    ws.RunUntilIdle();
    ExpectGolden(*ws.GetWindowImage(form.window->hwnd), "find_advanced_names", "dialogs");
    form.HitDefaultButton();
  });
  Find<CFindForm>([&](CFindForm& form) {
    Choose(form, "Code", kContains, "e");
    form.ItemHit(B_FORMULA);
  });
  EXPECT_EQ(carried, "Code = \"@e@\"");
  EXPECT_TRUE(PreferFindByFormula()) << "the switch is kept as the preference";
  EXPECT_EQ(Shown(), Where(viewNames, [](auto& code, auto&) { return Has(code, "e"); }));

  // Find now opens the advanced window; a typed expression finds as the walk does, over
  // the whole view again.
  Find<CFindAdvanced>([&](CFindAdvanced& form) {
    EXPECT_EQ(Expression(form), "Code = \"@e@\"") << "the last search";
    form.SetTextString(CFieldDialog::E_CALCULATION, "Code = \"@a@\" or Name = \"@ltd@\"");
    form.HitDefaultButton();
  });
  EXPECT_EQ(Shown(), Where(viewNames, [](auto& code, auto& name) { return Has(code, "a") || Has(name, "ltd"); }));

  // "By Field" carries a typed comparison back to the simple window.
  WhenFormOpens(kFindForm, kSecondWindowTimer, [&](CForm& opened) {
    auto& form = dynamic_cast<CFindForm&>(opened);
    EXPECT_EQ(form.GetPopupText(M_FIELD), "Name");
    EXPECT_EQ(form.GetPopupItem(M_RELOPTEXT), kStartsWith);
    EXPECT_EQ(form.GetTextString(E_TEXT), "Duvi");
    form.CancelAndClose();
  });
  Find<CFindAdvanced>([&](CFindAdvanced& form) {
    form.SetTextString(CFieldDialog::E_CALCULATION, "Name = \"Duvi@\"");
    form.ItemHit(CFieldDialog::B_SIMPLE);
  });
  EXPECT_FALSE(PreferFindByFormula());
}

TEST_F(FindWindowTest, TheAdvancedWindowStaysOpenOnABadExpressionAndAsksWhenNothingMatches) {
  SetPreferFindByFormula(true);
  const Codes before = Shown();
  Find<CFindAdvanced>([&](CFindAdvanced& form) {
    form.SetTextString(CFieldDialog::E_CALCULATION, "Code = = \"A\"");
    form.HitDefaultButton();
    ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u) << "the expression's error";
    EXPECT_FALSE(form.closeDecided) << "the window stays open";

    // Nothing matches: Retry keeps the window, Cancel gives the list its names back.
    form.SetTextString(CFieldDialog::E_CALCULATION, "Code = \"NO SUCH NAME\"");
    TheHeadlessUIPort().QueueAnswer(1);
    form.HitDefaultButton();
    ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 2u);
    EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "No records match the search request.");
    EXPECT_FALSE(form.closeDecided) << "Retry";
    TheHeadlessUIPort().QueueAnswer(2);
    form.HitDefaultButton();
  });
  EXPECT_EQ(Shown(), before);
}

TEST_F(FindWindowTest, ReplaceSetsTheFieldOfTheHighlightedNamesOnly) {
  CRecordList& list = *names->frameOwner->list;
  list.selection.SelectRow(1, false, true);
  list.selection.SelectRow(3, true, false);
  const Values categories = Shown(kCategory1Field);
  Codes highlighted;
  for (std::int32_t row : {1, 3}) {
    ASSERT_TRUE(names->Record()->LoadAt(row));
    Str255 code;
    names->Record()->GetFieldText(kCodeField, code);
    highlighted.insert(PStrToString(code));
  }
  TheHeadlessUIPort().QueueAnswer(1);  // "Replace" in the confirmation
  RunAnswering<CFindForm>(
      [&](CFindForm& form) {
        EXPECT_EQ(CWindow::GetTitle(form.window), "Replace");
        EXPECT_EQ(form.GetTextString(B_FIND), "Replace");
        EXPECT_FALSE(form.GetPane(R_NEWSEL)->IsVisible());
        EXPECT_FALSE(form.GetPane(B_FORMULA)->IsVisible());
        EXPECT_EQ(form.GetTextString(T_RELOPBOOL), "to");
        for (const FindFieldEntry& entry : form.fields) EXPECT_NE(entry.name, "Code") << "a key is not replaced";
        Choose(form, "Category1", 0, "VIP");
        ws.RunUntilIdle();
        ExpectGolden(*ws.GetWindowImage(form.window->hwnd), "find_replace_names", "dialogs");
        form.HitDefaultButton();
      },
      VK_SHIFT, [&] {
        list.DoCommand(kReplaceByFieldCommand);
        return true;
      });
  ws.RunUntilIdle();
  ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_NE(TheHeadlessUIPort().Alerts().front().message.find("replace the Category1 field for the 2 selected"),
            std::string::npos)
      << TheHeadlessUIPort().Alerts().front().message;
  for (const auto& [code, category] : Shown(kCategory1Field))
    EXPECT_EQ(category, highlighted.count(code) ? "VIP" : categories.at(code)) << code;
  names->Close(false);

  // A table without fields a window may replace: the form never opens.
  Owned<CSelection> ledgers(NewSelection(kLedgerTable));
  ledgers->SelectAll();
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(RunModalForm(new CFindForm(FindFormKind::kReplace, nullptr), kFindForm, ledgers.get(), nullptr));
  ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
  EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, "There are no replaceable fields in this file");
  EXPECT_NEAR(posting_books::TrialBalance(CPeriods::Installed()->Current()), 0, 0.005);
  banking_test::SampleBooksTest::ExpectDiagnosticsClean();
}

TEST_F(FindWindowTest, EachFieldGetsTheItemsOfItsType) {
  struct Case {
    std::int16_t table;
    const char* field;
    std::int16_t relation, value;
    std::int8_t format;
  } cases[] = {
      {kNameTable, "Code", M_RELOPTEXT, E_TEXT, -1},
      {kNameTable, "CustomerType", M_RELOPNUM, E_NUMBER, 0},
      {kNameTable, "Discount", M_RELOPNUM, E_NUMBER, 12},
      {kNameTable, "Hold", T_RELOPBOOL, M_BOOLVAL, -1},
      {kNameTable, "Colour", M_RELOPCOLOUR, M_COLOUR, 0},
      {kNameTable, "PaymentMethod", M_RELOPCOLOUR, M_ENUM, 0},
      {kNameTable, "LastModifiedTime", M_RELOPTIME, E_DATE, -1},
      {kTransactionTable, "TransDate", M_RELOPDATE, E_DATE, -1},
      {kTransactionTable, "Period", M_RELOPDATE, M_PERIOD, 0},
  };
  for (const Case& c : cases) {
    Str255 name;
    StringToPStr(c.field, name);
    const FindFieldItems items = FindItemsForField(c.table, FindFieldIndex(c.table, name));
    EXPECT_EQ(items.relation, c.relation) << c.field;
    EXPECT_EQ(items.value, c.value) << c.field;
    EXPECT_EQ(items.numberFormat, c.format) << c.field;
  }
  // A name's memos may be searched from the Names list; script-only and hidden fields are
  // never replaced from a window.
  bool memo = false;
  for (const FindFieldEntry& entry : FindableFields(kNameTable)) memo |= entry.table == kMemoTable;
  EXPECT_TRUE(memo);
  for (const FindFieldEntry& entry : FindReplaceableFields(kNameTable))
    for (const char* never : {"UserNum", "UserText", "FREE", "Slot"}) EXPECT_NE(entry.name, never);
}

}  // namespace

namespace {

TEST_F(FindWindowTest, MenusFollowTheHighlightAndTheFilterPopupChoosesTheWindow) {
  CRecordList& rows = *names->frameOwner->list;
  rows.BecomeTarget();  // as a click in the list makes it
  rows.selection.SelectNone();
  gBartender->UpdateMenus();
  EXPECT_TRUE(IsMenuCommandEnabled(kFindCommand));
  EXPECT_FALSE(IsMenuCommandEnabled(kAdvancedFindCommand)) << "only while the advanced window is preferred";
  EXPECT_FALSE(IsMenuCommandEnabled(kReplaceByFieldCommand)) << "nothing highlighted";
  rows.selection.SelectRow(0, false, true);
  gBartender->UpdateMenus();
  EXPECT_TRUE(IsMenuCommandEnabled(kReplaceByFieldCommand));

  // The filter popup: "Find by Formula..." opens the advanced window and keeps that choice,
  // "Find by Field..." the simple one.
  const std::int16_t items = static_cast<std::int16_t>(std::count(names->toolbar->filterMenu->items.begin(),
                                                                   names->toolbar->filterMenu->items.end(), ';') + 1);
  bool advancedOpened = false, simpleOpened = false;
  RunAnswering<CFindAdvanced>([&](CFindAdvanced& form) { advancedOpened = true, form.CancelAndClose(); }, VK_SHIFT, [&] {
    names->ChooseFilterItem(static_cast<std::int16_t>(items - 2));
    return true;
  });
  EXPECT_TRUE(advancedOpened);
  EXPECT_TRUE(PreferFindByFormula());
  gBartender->UpdateMenus();
  EXPECT_TRUE(IsMenuCommandEnabled(kAdvancedFindCommand));
  RunAnswering<CFindForm>([&](CFindForm& form) { simpleOpened = true, form.CancelAndClose(); }, VK_SHIFT, [&] {
    names->ChooseFilterItem(static_cast<std::int16_t>(items - 3));
    return true;
  });
  EXPECT_TRUE(simpleOpened);
  EXPECT_FALSE(PreferFindByFormula());
}

}  // namespace

namespace {

// Composing a search for a setup window runs no search and leaves the last search as it was;
// a field of the companion table finds the records it belongs to.
TEST_F(FindWindowTest, ComposingWritesTheTextBackAndCompanionFieldsSearchTheirParents) {
  LastSearchText() = "Code = \"A@\"";
  std::string text = "Name = \"@Ltd@\"";
  const Codes before = Shown();
  bool read = false;
  RunAnswering<CFindForm>(
      [&](CFindForm& form) {
        read = form.GetPopupText(M_FIELD) == "Name" && form.GetTextString(E_TEXT) == "Ltd";
        EXPECT_FALSE(form.GetPane(R_AND)->IsVisible());
        EXPECT_TRUE(form.GetPane(B_FORMULA)->IsVisible()) << "the switch stays";
        EXPECT_EQ(form.GetTextString(B_FIND), "OK");
        form.SetTextString(E_TEXT, "Hardware");
        form.HitDefaultButton();
      },
      VK_SHIFT, [&] { return RunSearchTextDialog(kNameTable, text); });
  EXPECT_TRUE(read) << "the caller's text is read back";
  EXPECT_EQ(text, "Name = \"@Hardware@\"");
  EXPECT_EQ(LastSearchText(), "Code = \"A@\"");
  EXPECT_EQ(Shown(), before);

  // Transactions by an account of their detail lines, and detail lines by their transaction.
  for (const auto& [table, search, companion] :
       {std::tuple{kTransactionTable, "Detail.Account = \"@1@\"", kDetailTable},
        std::tuple{kDetailTable, "OurRef <> \"\"", kTransactionTable}}) {
    Owned<CSelection> all(NewSelection(table));
    all->SelectAll();
    bool offered = false;
    for (const FindFieldEntry& entry : FindableFields(table)) offered |= entry.table == companion;
    EXPECT_TRUE(offered) << search;
    EXPECT_TRUE(RunSearchExpression(search, all.get(), true, true, nullptr, true)) << search;
    EXPECT_GT(all->Count(), 0) << search;
  }
}

}  // namespace

namespace {

// In the support debug mode an expression beginning "*" finds transactions by the sequence
// numbers named after "Transaction seq=", in any letter case.
TEST_F(FindWindowTest, TheDebugModeFindsTransactionsBySequenceNumber) {
  OwnedRecord transaction = list_test::SampleListTest::AllOf(kTransactionTable);
  CSelection* transactions = transaction->Selection();
  ASSERT_GT(transactions->Count(), 3);
  std::set<std::int32_t> wanted;
  for (std::int32_t row : {0, 2}) {
    ASSERT_TRUE(transaction->LoadAt(row));
    std::int32_t sequence = 0;
    transaction->GetRawField(1, &sequence);
    wanted.insert(sequence);
  }
  const std::string text =
      "* Transaction seq=" + std::to_string(*wanted.begin()) + " and TRANSACTION SEQ=" + std::to_string(*wanted.rbegin());
  const FourCharCode was = DebugMode;
  DebugMode = kDebugModeOn;
  RunAnswering<CFindAdvanced>(
      [&](CFindAdvanced& form) {
        form.SetTextString(CFieldDialog::E_CALCULATION, text);
        form.HitDefaultButton();
      },
      VK_SHIFT, [&] { return RunAdvancedFind(*transactions, nullptr, false); });
  DebugMode = was;
  std::set<std::int32_t> found;
  for (std::int32_t row = 0; row < transactions->Count(); ++row) {
    ASSERT_TRUE(transaction->LoadAt(row));
    std::int32_t sequence = 0;
    transaction->GetRawField(1, &sequence);
    found.insert(sequence);
  }
  EXPECT_EQ(found, wanted);
}

}  // namespace
