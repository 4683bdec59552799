// Find Related over the sample: the related records found a slice at a time under the
// progress window are those the engine's joins find in one go; Stop ends the search with
// nothing; detail lines related to themselves are a copy of them; and the Find Related
// window closes up the path buttons it does not use.
#include "dialogs/find_related.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "dialogs/sample_window_test_fixture.h"
#include "lists/stopping_progress_test_util.h"
#include "platform/progress.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

namespace {

class FindRelatedTest : public list_test::SampleWindowTest {
 protected:
  void TearDown() override {
    SetProgressDisplay(outer);
    SampleWindowTest::TearDown();
  }

  static const RelatedFindPath& PathTitled(std::int16_t table, const std::string& title) {
    for (const RelatedFindPath& path : RelationPaths())
      if (path.source == table && RelationPathTitle(path) == title) return path;
    ADD_FAILURE() << "no path " << title;
    return RelationPaths().front();
  }

  static Owned<CSelection> All(std::int16_t table) {
    Owned<CSelection> all(NewSelection(table));
    all->SelectAll();
    return all;
  }

  static std::vector<std::int32_t> Slots(CSelection& selection) {
    std::vector<std::int32_t> slots;
    for (std::int32_t k = 1; k <= selection.Count(); ++k) slots.push_back(selection.SlotAtIndex(k));
    std::sort(slots.begin(), slots.end());
    return slots;
  }

  ProgressDisplay* outer = InstalledProgressDisplay();
};

TEST_F(FindRelatedTest, FindsWhatTheJoinsFindInOneGo) {
  struct Case {
    std::int16_t table;
    const char* title;
  } cases[] = {
      {kTransactionTable, "Detail Line Items"},  // more transactions than one slice
      {kTransactionTable, "Invoices for Receipt"},  // two steps through the allocations
      {kAccountTable, "Transaction"},  // account codes matched in every department
      {kProductTable, "Usual Supplier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const RelatedFindPath& path = PathTitled(c.table, c.title);
    Owned<CSelection> source = All(c.table);
    Owned<CSelection> found(FindRelatedRecords(*source, path));
    ASSERT_NE(found, nullptr);
    Owned<CSelection> oracle(JoinAlongPath(source.get(), path.steps.data(), int(path.steps.size()), false));
    ASSERT_NE(oracle, nullptr);
    EXPECT_GT(found->Count(), 0);
    EXPECT_EQ(Slots(*found), Slots(*oracle));
    EXPECT_EQ(source->Count(), All(c.table)->Count()) << "the source is left as it was";
  }
  EXPECT_GT(All(kTransactionTable)->Count(), 200) << "the sample must fill more than one slice";
}

TEST_F(FindRelatedTest, StopEndsTheSearchWithNothing) {
  list_test::StoppingDisplay display;
  SetProgressDisplay(&display);
  Owned<CSelection> source = All(kTransactionTable);
  Owned<CSelection> found(FindRelatedRecords(*source, PathTitled(kTransactionTable, "Detail Line Items")));
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(display.message, "Looking for Matches in " + SchemaTableName(kDetailTable) + "…");
  EXPECT_EQ(gProgress, nullptr) << "the progress window is closed";
}

TEST_F(FindRelatedTest, DetailLinesRelatedToThemselvesAreACopyOfThem) {
  Owned<CSelection> lines = All(kDetailTable);
  ASSERT_GT(lines->Count(), 3);
  Owned<CSelection> some(NewSelection(kDetailTable));
  for (std::int32_t k = 0; k < 3; ++k) some->AddRecordBySlot(lines->SlotAtIndex(k * 2 + 1));
  const RelatedFindPath& path = PathTitled(kDetailTable, "Detail");
  Owned<CSelection> found(FindRelatedRecords(*some, path));
  ASSERT_NE(found, nullptr);
  EXPECT_NE(found.get(), some.get());
  EXPECT_EQ(Slots(*found), Slots(*some));
}

// Items has fewer paths than the window has buttons: the rest go, and what lay below them
// moves up by their height, the window shrinking by as much; with every button used (all
// the transactions' paths) nothing moves.
TEST_F(FindRelatedTest, TheWindowClosesUpThePathButtonsItDoesNotUse) {
  struct Look {
    std::size_t offered = 0;
    std::int32_t height = 0, goTop = 0, sameTop = 0, lastPathTop = 0;
  };
  auto look = [&](std::int16_t table, bool allPaths) {
    Owned<CSelection> source = All(table);
    FindRelatedRequest request;
    request.table = table;
    request.context = FindRelatedContext(*source, 0);
    request.allPaths = allPaths;
    Look seen;
    RunAnswering<CJoin>(
        [&](CJoin& join) {
          seen.offered = join.offered.size();
          seen.height = join.Window()->contentPane->frame.Height();
          seen.goTop = join.GetPane(20)->vEncl;
          seen.sameTop = join.GetPane(CJoin::kSameRecordsItem)->vEncl;
          seen.lastPathTop = join.GetPane(std::int16_t(seen.offered))->vEncl;
          if (table == kProductTable) {
            ws.RunUntilIdle();
            ImageSurface* picture = ws.GetWindowImage(join.window->hwnd);
            ASSERT_NE(picture, nullptr);
            ExpectGolden(*picture, "find_related_items", "dialogs");
          }
        },
        VK_ESCAPE, [&] { return RunModalForm(new CJoin, kFindRelatedForm, &request, nullptr); });
    return seen;
  };
  const Look full = look(kTransactionTable, true), items = look(kProductTable, false);
  ASSERT_EQ(full.offered, 12u);
  ASSERT_GT(items.offered, 0u);
  ASSERT_LT(items.offered, 12u);
  const std::int32_t pitch = full.sameTop - full.lastPathTop;
  const std::int32_t shift = std::int32_t(12 - items.offered) * pitch;
  EXPECT_EQ(items.sameTop - items.lastPathTop, pitch) << "Same Records follows the last path as the next button would";
  EXPECT_EQ(items.goTop, full.goTop - shift);
  EXPECT_EQ(items.height, full.height - shift);
}

}  // namespace
