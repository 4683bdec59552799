/*
 * Runs SpeakSelection on small in-memory tables and compares the exact strings that reach a fake
 * speech engine. The fixture installs that engine and turns the speech preference on before a
 * test, and undoes both after it. Its choosers record how often they ran and what they were
 * offered, which is how a test tells a remembered choice from a fresh one.
 */
#include "dialogs/speak_selection.h"

#include <gtest/gtest.h>

#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/speech.h"
#include "platform/testing/fake_speech_engine.h"

namespace {

// A list of rows of cells, some of them selected.
struct TableList : SpeakableList {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::int32_t> selected;
  // The first row sets the count, so the rows of a table must be equally long.
  std::int16_t ColumnCount() const override { return std::int16_t(rows.empty() ? 0 : rows[0].size()); }
  // The object's own address: two tables with equal cells still count as different column sets.
  const void* ColumnSetIdentity() const override { return this; }
  std::string ColumnTitle(std::int16_t column) const override { return column == 0 ? "Code" : ""; }
  std::int32_t SelectedRow(std::int32_t n) const override {
    // With rows 0 and 2 selected, n = 2 gives 2 and n = 3 gives -1.
    return n <= std::int32_t(selected.size()) ? selected[std::size_t(n - 1)] : -1;
  }
  std::string CellText(std::int32_t row, std::int16_t column) override {
    return rows[std::size_t(row)][std::size_t(column)];
  }
};

class SpeakSelectionTest : public testing::Test {
 protected:
  void SetUp() override {
    SetSpeechEngine(&engine);
    SetPreference(true);
  }
  void TearDown() override {
    ReleaseVoice();
    SetPreference(false);
    // The engine is a member of the fixture, so the global pointer to it must not outlive the
    // test.
    SetSpeechEngine(nullptr);
  }
  static void SetPreference(bool on) {
    PreferencesOf(*gGlobal).SetBoolean(FindPrefKey(MakeFourCharCode("spek"))->offset, on);
  }
  // A chooser that answers with columns and counts how often it was asked.
  SpeakColumnChooser Chooser(std::vector<std::int16_t> columns) {
    return [this, columns](SpeakableList&, std::vector<std::int16_t>& out) {
      ++asked;
      offered = out;
      out = columns;
      // An empty answer plays the user's cancel.
      return !columns.empty();
    };
  }
  FakeSpeechEngine engine;
  int asked = 0;
  std::vector<std::int16_t> offered;  // the columns the chooser was asked to start from
};

TEST_F(SpeakSelectionTest, SelectedRowsAreReadCellByCellWithNegativesReadAsMinus) {
  TableList list;
  list.rows = {{"a", "x", "b"}, {"skipped", "", "no"}, {"c", "y", "-5"}};
  list.selected = {0, 2};
  ASSERT_TRUE(SpeakSelection(list, true, Chooser({0, 2})));
  EXPECT_EQ(engine.spoken, std::vector<std::string>{"a, b. c, minus 5. "});
  // Speak Again on the same list keeps the columns without asking.
  ASSERT_TRUE(SpeakSelection(list, false, Chooser({1})));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(engine.spoken.back(), "a, b. c, minus 5. ");
  EXPECT_EQ(engine.purged, 1);  // the second text cut the first off
  // Still what the first call offered, as the chooser has run only once.
  EXPECT_TRUE(offered.empty());
  // Speak... again starts from the columns chosen last.
  ASSERT_TRUE(SpeakSelection(list, true, Chooser({1})));
  EXPECT_EQ(offered, (std::vector<std::int16_t>{0, 2}));
  EXPECT_EQ(engine.spoken.back(), "x. y. ");
}

TEST_F(SpeakSelectionTest, AnotherListsColumnsAreChosenAgainAndOneColumnNeverAsks) {
  TableList first, second, single;
  first.rows = second.rows = {{"a", "b"}};
  first.selected = second.selected = single.selected = {0};
  single.rows = {{"only"}};
  SpeakSelection(first, true, Chooser({1}));
  SpeakSelection(second, false, Chooser({0}));
  // The second list asks although chooseAgain is false, because its identity differs from the
  // first's.
  EXPECT_EQ(asked, 2);
  // This chooser would cancel, so hearing "only. " proves it was not called.
  SpeakSelection(single, true, Chooser({}));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(engine.spoken, (std::vector<std::string>{"b. ", "a. ", "only. "}));
}

TEST_F(SpeakSelectionTest, CancelOrNoSpeechSpeaksNothing) {
  TableList list;
  list.rows = {{"a", "b"}};
  list.selected = {0};
  EXPECT_FALSE(SpeakSelection(list, true, Chooser({})));
  // Speech is available here, so the false above comes from the cancel alone.
  EXPECT_TRUE(SpeakCommandsEnabled(true));
  EXPECT_FALSE(SpeakCommandsEnabled(false));
  EXPECT_TRUE(engine.spoken.empty());
}

}  // namespace
