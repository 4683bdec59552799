// The Replace window over the sample, opened as a list window's "Replace a field in selected
// records..." command opens it: a constant and an expression over the record's own fields
// are written into exactly the highlighted Names (read back through the engine and checked
// against an SQLite copy of the same table updated by SQL); a value the field refuses stops
// with its message and keeps the window open, as does a name another user holds, left while
// the others are written; declining or Cancel changes nothing; detail
// lines of highlighted transactions are set one by one; the window remembers its last text
// and field; a table without replaceable fields never opens it. The books stay sound.
#include "dialogs/replace_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "export/sqlite_oracle_test_util.h"
#include "dialogs/file_list.h"
#include "dialogs/rec_list.h"
#include "dialogs/tabbed_file_list.h"
#include "lists/transaction_list.h"
#include "platform/testing/run_tool.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/record_services.h"
#include "records/selection.h"
#include "dialogs/recwin_test_books.h"
#include "script/builtins/replace_field.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "storage/shared_lock_file.h"
#include "ui/framework/bartender.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

using D = CReplace;

constexpr std::int32_t kShowNames = 12514;
// Commands of lists over tables with no replaceable field, tried in this order by the last test
// until one shows at least one record.
constexpr std::int32_t kListsWithoutReplaceableFields[] = {12505, 12506, 12507, 12513, 12584};

// Drives a real list window and the modal Replace window without a display. A test opens a list
// with Open, marks rows with Highlight, then passes ReplaceFrom a callback that works the form
// through Choose and Replace. Results are read back afterwards with Column, which goes through the
// list's own record rather than the form.
class ReplaceWindowTest : public recwin_test::RecordWindowTest {
 protected:
  // The built-ins of the expressions, as the windowed program makes them at start.
  StTestParser parser;
  void SetUp() override {
    RecordWindowTest::SetUp();
    // The remembered text and field outlive the window that set them, so they are cleared before
    // and after each test; otherwise one test's expression would appear in the next one's window.
    LastReplace() = {};
  }
  void TearDown() override {
    LastReplace() = {};
    RecordWindowTest::TearDown();
  }

  // Uses EXPECT rather than ASSERT because the function returns a value, so a failure does not
  // stop here. Callers check the result for null before using it.
  CTabbedFileList* Open(std::int32_t command) {
    EXPECT_TRUE(OpenListWindow(command));
    ws.RunUntilIdle();
    return OpenedListWindow(command);
  }
  // Highlights the rows of the list window.
  static void Highlight(CFileList& list, const std::vector<std::int32_t>& rows) {
    CListSelection& selection = list.frameOwner->list->selection;
    // The previous highlight goes first, so the rows given are the whole highlight; an empty
    // vector leaves nothing highlighted.
    selection.SelectNone();
    for (std::int32_t row : rows) selection.SelectRow(row, true, true);
  }
  // A field's text in every record of the list's selection, by row.
  static std::vector<std::string> Column(CFileList& list, std::int16_t field) {
    // Entry i belongs to row i. An unreadable row yields "<unread>" instead of being skipped,
    // which keeps a column taken before a change comparable index by index with one taken after
    // it. The list's record is left on the last row read.
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < list.Selection()->Count(); ++i)
      texts.push_back(list.Record()->LoadAt(i) ? posting_records::ShortText(*list.Record(), field) : "<unread>");
    return texts;
  }
  // Command 3035 from the list with the window answered by act, then the key.
  bool ReplaceFrom(CFileList& list, int key, const std::function<void(D&)>& act) {
    // Returns whether the window came up, which is known only because act ran. Tests whose act may
    // leave the window open pass VK_ESCAPE as the key, so that it gets closed; VK_SHIFT is passed
    // where the act itself finishes the window.
    bool opened = false;
    RunAnswering<D>(
        [&](D& form) {
          opened = true;
          act(form);
        },
        key, [&] {
          list.frameOwner->list->DoCommand(kReplaceFieldCommand);
          return true;
        });
    ws.RunUntilIdle();
    return opened;
  }
  // Popup items count from 1 while the vector counts from 0, so the field at index 0 is item 1. A
  // field not offered fails the test but returns only from this helper, leaving the popup as it
  // was.
  static void Choose(D& form, const std::string& field) {
    const auto at = std::find_if(form.fields.begin(), form.fields.end(),
                                 [&](const ReplaceableField& f) { return f.name == field; });
    ASSERT_NE(at, form.fields.end()) << field << " is not offered";
    form.SetPopupItem(D::M_FIELD, std::int16_t(at - form.fields.begin() + 1));
  }
  // Sets the field to the expression, confirming with answer; what the Replace came to. A
  // finished Replace closes (and disposes) the window, so its result is read only while open.
  static std::int32_t Replace(D& form, const std::string& field, const std::string& expression, int answer = 1) {
    Choose(form, field);
    form.SetTextString(D::E_CALCULATION, expression);
    // The confirmation is asked inside HitDefaultButton, so its answer must be queued first: 1
    // replaces, 2 declines.
    TheHeadlessUIPort().QueueAnswer(answer);
    form.HitDefaultButton();
    return StillOpen(&form) ? form.result : kReplaceDone;
  }
  static bool StillOpen(const D* form) {
    // Walks from the current target up its supervisors and only compares addresses. The form may
    // already be disposed at this point, so it must not be dereferenced before this has found it
    // in the chain.
    for (CBureaucrat* b = gGopher; b; b = b->supervisor)
      if (b == form) return true;
    return false;
  }
};

TEST_F(ReplaceWindowTest, OffersTheReplaceableFieldsAndTheirCompanionsSorted) {
  const std::vector<ReplaceableField> names = ReplaceableFields(kNameTable);
  ASSERT_FALSE(names.empty());
  // The order ignores case, as a user reads the popup; a plain string comparison would put every
  // capital before the small letters.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const auto& a, const auto& b) {
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char x, char y) { return std::tolower(x) < std::tolower(y); });
  }));
  const auto has = [](const std::vector<ReplaceableField>& fields, const std::string& name) {
    return std::any_of(fields.begin(), fields.end(), [&](const ReplaceableField& f) { return f.name == name; });
  };
  EXPECT_TRUE(has(names, "Category1"));
  EXPECT_FALSE(has(names, "Code")) << "the key is not replaceable";
  EXPECT_FALSE(has(names, "Memo.Text")) << "names offer no companion fields";

  const std::vector<ReplaceableField> transactions = ReplaceableFields(kTransactionTable);
  const auto custom = std::find_if(transactions.begin(), transactions.end(),
                                   [](const ReplaceableField& f) { return f.name == "Detail.Custom1"; });
  ASSERT_NE(custom, transactions.end());
  // A companion's entry carries the field number within the companion table plus
  // kCompanionFieldFlag, which tells Detail.Custom1 apart from a transaction field with the same
  // number.
  EXPECT_EQ(custom->field, kCompanionFieldFlag + DetailFields::Custom1);
  EXPECT_TRUE(has(ReplaceableFields(kProductTable), "Build.Memo"));
  EXPECT_TRUE(ReplaceableFields(kGeneralTable).empty());
  // The mode is global, so it is on only while this one list is taken and is off again before
  // anything is checked.
  SetSupportDebugMode(true);  // every field after the record's header
  const std::vector<ReplaceableField> debug = ReplaceableFields(kNameTable);
  SetSupportDebugMode(false);
  EXPECT_TRUE(has(debug, "Code"));
  EXPECT_FALSE(has(debug, "SequenceNumber"));

  // The cases fix how names are recognised: case does not matter, text inside quotes is not a
  // field reference, and the whole name must match, so Detail.Accounts does not count as
  // Detail.Account.
  struct Case {
    const char* expression;
    bool companion;
  } cases[] = {{"Detail.Account", true}, {"Description + detail.custom1", true},
               {"\"Detail.Account\"", false}, {"Description", false}, {"Detail.Accounts", false}};
  for (const Case& c : cases) EXPECT_EQ(ReadsCompanionField(c.expression, kDetailTable), c.companion) << c.expression;
}

TEST_F(ReplaceWindowTest, SetsAConstantAndAnExpressionOnExactlyTheHighlightedNames) {
  CTabbedFileList* names = Open(kShowNames);
  ASSERT_NE(names, nullptr);
  // Rows up to 5 are used below, so the sample needs enough names for them and for some untouched
  // ones.
  ASSERT_GT(names->Selection()->Count(), 6);
  const std::vector<std::string> codes = Column(*names, NameFields::Code);
  const std::vector<std::string> before = Column(*names, NameFields::Category1);
  const std::set<std::int32_t> rows = {1, 3, 4};
  // The rows have gaps on purpose: row 2 lies between highlighted ones and must keep its value,
  // which a replacement running over the range 1 to 4 would overwrite.
  Highlight(*names, {1, 3, 4});

  EXPECT_TRUE(ReplaceFrom(*names, VK_SHIFT, [&](D& form) {
    EXPECT_EQ(CWindow::GetTitle(form.window), "Replace Field Value");
    EXPECT_EQ(form.GetTextString(D::T_RESULT), "Set Field:");
    EXPECT_EQ(form.GetTextString(D::T_EQ), "to");
    EXPECT_EQ(form.GetTextString(D::E_CALCULATION), "Type replacement expression here");
    Choose(form, "Category1");
    form.SetTextString(D::E_CALCULATION, "\"Wholesale\"");
    // Pending painting is finished before the picture is taken, so the golden image shows the
    // chosen field and the new text.
    ws.RunUntilIdle();
    ImageSurface* picture = ws.GetWindowImage(form.window->hwnd);
    ASSERT_NE(picture, nullptr);
    ExpectGolden(*picture, "replace_names", "lists");
    TheHeadlessUIPort().QueueAnswer(1);
    form.HitDefaultButton();
  }));
  EXPECT_TRUE(AlertShown("Are you really sure you want to replace the Category1 field for the 3 selected records?"));
  const std::vector<std::string> after = Column(*names, NameFields::Category1);
  // Every row is checked, not just the highlighted ones: row 3 must read Wholesale, while row 2
  // must still equal before[2].
  for (std::size_t i = 0; i < codes.size(); ++i)
    EXPECT_EQ(after[i], rows.count(std::int32_t(i)) ? "Wholesale" : before[i]) << codes[i];
  EXPECT_EQ(LastReplace().text, "\"Wholesale\"");

  // The window reopens with the last text and field; an expression over the record's own
  // fields, checked against the same change made by SQL on a copy of the table.
  const std::string folder = std::filesystem::path(books.path).parent_path().string();
  const auto exportNames = [&](const std::string& database) {
    return ExportTablesToSqlite(folder + "/names.sql", database, {kNameTable});
  };
  // The copy is exported after the first replacement and before the second, so it already holds
  // the Wholesale categories. The SQL below then has only Address4 left to change for both
  // databases to agree.
  const bool oracle = HaveTool("sqlite3") && exportNames(folder + "/before.sqlite");
  Highlight(*names, {0, 2, 5});
  EXPECT_TRUE(ReplaceFrom(*names, VK_SHIFT, [&](D& form) {
    EXPECT_EQ(form.GetTextString(D::E_CALCULATION), "\"Wholesale\"");
    EXPECT_EQ(form.GetPopupText(D::M_FIELD), "Category1");
    Replace(form, "Address4", "Name + \" / \" + Code");
  }));
  for (std::int32_t row : {0, 2, 5}) {
    ASSERT_TRUE(names->Record()->LoadAt(row));
    const std::string expected = posting_records::ShortText(*names->Record(), NameFields::Name) + " / " + codes[row];
    // rfind with position 0 returns 0 only when the text begins with the expected value, so this
    // is a prefix check; the SQL comparison further down covers the whole column.
    EXPECT_EQ(posting_records::ShortText(*names->Record(), NameFields::Address4).rfind(expected, 0), 0u) << codes[row];
  }
  // Skipping this late lets the checks through the engine above run even where the tool is absent.
  if (!oracle) GTEST_SKIP() << "sqlite3 is not installed";
  const std::string key = "'" + codes[0] + "','" + codes[2] + "','" + codes[5] + "'";
  const std::string columns = "SELECT Code, Name, Address4, Category1, Discount FROM Name ORDER BY Code";
  ASSERT_TRUE(RunOracle({"sqlite3", folder + "/before.sqlite",
                         "UPDATE Name SET Address4 = Name || ' / ' || Code WHERE Code IN (" +
                             key + ")"})
                  .has_value());
  const std::string expected = RunOracle({"sqlite3", folder + "/before.sqlite", columns}).value_or("?");
  ASSERT_TRUE(exportNames(folder + "/after.sqlite"));
  // The two fallbacks differ, "?" against "!", so two failed queries cannot pass as equal results.
  // Comparing all names, not just the three, also shows that no other row or listed column
  // changed.
  EXPECT_EQ(RunOracle({"sqlite3", folder + "/after.sqlite", columns}).value_or("!"), expected);
  ExpectHealthy();
}

TEST_F(ReplaceWindowTest, TheCommandIsOfferedWhileRowsAreHighlightedInAWritableList) {
  CTabbedFileList* names = Open(kShowNames);
  ASSERT_NE(names, nullptr);
  // Whether a command is enabled is worked out by UpdateMenus, so it has to run again after each
  // change of highlight or of readOnly.
  const auto offered = [&] {
    gBartender->UpdateMenus();
    return gBartender->IsMenuCommandEnabled(kReplaceFieldCommand);
  };
  Highlight(*names, {});
  EXPECT_FALSE(offered()) << "no rows highlighted";
  Highlight(*names, {2});
  EXPECT_TRUE(offered());
  names->readOnly = true;
  EXPECT_FALSE(offered()) << "a read-only window";
  // Sent straight to the window, past the disabled menu item, to show that the handler checks for
  // read-only itself.
  names->DoCommand(kReplaceFieldCommand);
  EXPECT_TRUE(NoModalFormActive()) << "nor does the command open the window there";
  names->readOnly = false;
}

TEST_F(ReplaceWindowTest, TheDocumentsValuesAreNamesOfTheExpression) {
  CTabbedFileList* names = Open(kShowNames);
  ASSERT_NE(names, nullptr);
  Highlight(*names, {0});
  EXPECT_TRUE(ReplaceFrom(*names, VK_ESCAPE, [&](D& form) {
    EXPECT_EQ(Replace(form, "Category4", "\"For \" + Company_Name"), kReplaceDone);
  }));
  const std::string value = Column(*names, NameFields::Category4)[0];
  EXPECT_EQ(value.rfind("For ", 0), 0u);
  // "For " is four characters long, so anything longer proves that Company_Name gave some text,
  // whatever the sample's company is called.
  EXPECT_GT(value.size(), 4u) << "the company's name";
}

TEST_F(ReplaceWindowTest, DecliningOrCancellingChangesNothing) {
  CTabbedFileList* names = Open(kShowNames);
  ASSERT_NE(names, nullptr);
  const std::vector<std::string> before = Column(*names, NameFields::Category1);
  Highlight(*names, {0, 1});
  EXPECT_TRUE(ReplaceFrom(*names, VK_ESCAPE, [&](D& form) {
    EXPECT_EQ(Replace(form, "Category1", "\"Gone\"", 2), kReplaceDeclined);  // Don't Replace
    EXPECT_TRUE(form.window) << "the window stays open";
  }));
  // The second way out: the form is filled in but its default button is never pressed, and Escape
  // closes it.
  EXPECT_TRUE(ReplaceFrom(*names, VK_ESCAPE, [&](D& form) {
    Choose(form, "Category1");
    form.SetTextString(D::E_CALCULATION, "\"Gone\"");
  }));
  EXPECT_EQ(Column(*names, NameFields::Category1), before);
  EXPECT_TRUE(LastReplace().text.empty()) << "nothing finished, nothing remembered";
}

TEST_F(ReplaceWindowTest, ARefusedValueStopsThereWithItsMessageAndKeepsWhatWasWritten) {
  CTabbedFileList* names = Open(kShowNames);
  ASSERT_NE(names, nullptr);
  const std::vector<std::string> codes = Column(*names, NameFields::Code);
  const std::vector<std::string> before = Column(*names, NameFields::Category2);
  Highlight(*names, {0, 1, 2});
  // The second highlighted name's value holds a tab, which a one-line text refuses.
  const std::string expression = "If(Code = \"" + codes[1] + "\", \"bad\" + Char(9), \"fine\")";
  EXPECT_TRUE(ReplaceFrom(*names, VK_ESCAPE, [&](D& form) {
    EXPECT_EQ(Replace(form, "Category2", expression), kReplaceValueRefused);
    EXPECT_EQ(form.changed, 1);
    EXPECT_TRUE(form.window) << "the window stays open for the expression to be mended";
  }));
  EXPECT_TRUE(AlertShown("is not allowed in this field")) << ::testing::PrintToString(AlertTexts());
  const std::vector<std::string> after = Column(*names, NameFields::Category2);
  EXPECT_EQ(after[0], "fine") << "written before the refusal";
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2], before[2]) << "not reached";

  // A failing expression stops with the evaluation message.
  TheHeadlessUIPort().Reset();
  Highlight(*names, {0, 1, 2});
  EXPECT_TRUE(ReplaceFrom(*names, VK_ESCAPE, [&](D& form) {
    EXPECT_EQ(Replace(form, "Category2", "Mod(Discount + 5, 0.5)"), kReplaceBadExpression);
  }));
  EXPECT_TRUE(AlertShown("An error occurred while evaluating your expression")) << ::testing::PrintToString(AlertTexts());
  // Compared with the column left by the refused run, so not even the first highlighted row was
  // written this time.
  EXPECT_EQ(Column(*names, NameFields::Category2), after);
  ExpectHealthy();
}

TEST_F(ReplaceWindowTest, ANameAnotherUserHoldsIsLeftAndToldOnceTheOthersAreWritten) {
  CTabbedFileList* names = Open(kShowNames);
  ASSERT_NE(names, nullptr);
  const std::vector<std::string> before = Column(*names, NameFields::Category3);
  // Loading row 1 moves the selection's cursor there; the lock key two statements down is built
  // from the sequence number at that cursor.
  ASSERT_TRUE(names->Record()->LoadAt(1));
  CSharedLockFile other;  // another user's hold on the second name
  ASSERT_EQ(other.Open(books.path), noErr);
  ASSERT_TRUE(other.TryLock(RecordLockKey(kNameTable, std::uint32_t(names->Selection()->CurrentSequenceNumber()))));
  Highlight(*names, {0, 1, 2});
  EXPECT_TRUE(ReplaceFrom(*names, VK_ESCAPE, [&](D& form) {
    EXPECT_EQ(Replace(form, "Category3", "\"Held\""), kReplaceSomeLocked);
    EXPECT_EQ(form.changed, 2);
  }));
  // The other holder lets go before the names are read back and the books are checked.
  other.Close();
  const std::vector<std::string> after = Column(*names, NameFields::Category3);
  EXPECT_EQ(after[0], "Held");
  EXPECT_EQ(after[1], before[1]) << "the held name is left as it was";
  EXPECT_EQ(after[2], "Held");
  const std::vector<std::string> alerts = AlertTexts();
  // Counts exact matches, so the message must come once for the whole run and not once per record.
  EXPECT_EQ(std::count(alerts.begin(), alerts.end(), "Some records locked"), 1);
  ExpectHealthy();
}

TEST_F(ReplaceWindowTest, DetailLinesOfTheHighlightedTransactionsAreSetOneByOne) {
  CTabbedFileList* transactions = Open(kShowTransactionsCommand);
  ASSERT_NE(transactions, nullptr);
  ASSERT_GT(transactions->Selection()->Count(), 3);
  std::vector<std::int32_t> sequences;
  // Detail lines name their transaction by sequence number and not by list row, so the numbers are
  // noted here to sort the lines later.
  for (std::int32_t row : {0, 1, 2}) {
    ASSERT_TRUE(transactions->Record()->LoadAt(row));
    sequences.push_back(std::int32_t(transactions->Selection()->CurrentSequenceNumber()));
  }
  Highlight(*transactions, {0, 1, 2});
  EXPECT_TRUE(ReplaceFrom(*transactions, VK_SHIFT, [&](D& form) {
    EXPECT_EQ(Replace(form, "Detail.Custom1", "Detail.Account + \"/\" + OurRef"), kReplaceDone);
  }));
  // Every line of the three carries its own account and its transaction's reference; the
  // lines of other transactions are untouched.
  OwnedRecord lines = NewRecordOnSelection(kDetailTable);
  lines->Selection()->SelectAll();
  std::int32_t set = 0;
  for (std::int32_t i = 0; i < lines->Selection()->Count(); ++i) {
    ASSERT_TRUE(lines->LoadAt(i));
    const std::string custom = posting_records::ShortText(*lines, DetailFields::Custom1);
    const std::int32_t parent = std::int32_t(RawField32(*lines, DetailFields::ParentSeq));
    if (std::find(sequences.begin(), sequences.end(), parent) == sequences.end()) {
      // The expression puts a slash into every value it writes, so a slash in a line of any other
      // transaction means that the replacement strayed.
      EXPECT_EQ(custom.find('/'), std::string::npos) << "a line of another transaction changed";
      continue;
    }
    EXPECT_EQ(custom.rfind(posting_records::ShortText(*lines, DetailFields::Account) + "/", 0), 0u) << custom;
    ++set;
  }
  // Guards against a loop that matched no lines and so checked nothing.
  EXPECT_GE(set, 3);

  // A transaction's own field from its lines: evaluated for each line, the last one stays.
  Highlight(*transactions, {0, 1, 2});
  EXPECT_TRUE(ReplaceFrom(*transactions, VK_SHIFT, [&](D& form) {
    EXPECT_EQ(Replace(form, "User1", "\"line \" + Detail.Account"), kReplaceDone);
  }));
  for (std::int32_t row : {0, 1, 2}) {
    ASSERT_TRUE(transactions->Record()->LoadAt(row));
    const std::string user1 = posting_records::ShortText(*transactions->Record(), TransactionFields::User1);
    const std::int32_t sequence = std::int32_t(transactions->Selection()->CurrentSequenceNumber());
    std::set<std::string> accounts;
    for (std::int32_t i = 0; i < lines->Selection()->Count(); ++i)
      if (lines->LoadAt(i) && std::int32_t(RawField32(*lines, DetailFields::ParentSeq)) == sequence)
        accounts.insert("line " + posting_records::ShortText(*lines, DetailFields::Account));
    EXPECT_TRUE(accounts.count(user1)) << user1;
  }
  ExpectHealthy();
}

TEST_F(ReplaceWindowTest, ATableWithoutReplaceableFieldsNeverOpensTheWindow) {
  // The first list of General or off-ledger records (no field of theirs is replaceable) with any.
  CTabbedFileList* groups = nullptr;
  for (std::int32_t command : kListsWithoutReplaceableFields) {
    groups = Open(command);
    // If no list has records, the last one opened stays in groups and the count check below fails,
    // instead of the test passing on an empty list.
    if (groups && groups->Selection()->Count() > 0) break;
  }
  ASSERT_NE(groups, nullptr);
  ASSERT_GT(groups->Selection()->Count(), 0);
  Highlight(*groups, {0});
  // Called without ReplaceFrom, since no form is expected that would need answering.
  groups->frameOwner->list->DoCommand(kReplaceFieldCommand);
  ws.RunUntilIdle();
  EXPECT_TRUE(AlertShown("There are no replaceable fields in this file"));
  EXPECT_TRUE(NoModalFormActive()) << "no window was left open";
}

}  // namespace
