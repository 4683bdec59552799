/*
 * Keeps a working copy of a sub-summary and the controls of its level rows in step. Setup copies
 * the caller's spec into mWork, Before cuts the rows to the levels in use, ItemHit turns hits on
 * the controls into edits, and After writes mWork back through mTarget. A slider may hold a newer
 * length than mWork, so the sliders are read before levels move or change in number, and
 * RefreshLevels then puts mWork back on the controls.
 */
#include "reportwin/sub_summary_window.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "platform/tsv_table.h"
#include "reportwin/data/sub_summary_window_scopes_table.h"
#include "ui/framework/control.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/pane.h"
#include "ui/framework/window.h"

using reportwin_data::kSubSummaryWindowScopesTable;

namespace {

constexpr int kRightMargin = 18, kBottomMargin = 88;

std::int16_t Number(std::size_t row, const char* column) {
  const TsvTable& t = kSubSummaryWindowScopesTable;
  return std::int16_t(std::atoi(t.Cell(row, t.Column(column))));
}

void Beep() {
  if (!HeadlessFlag) SysBeep();
}

}  // namespace

std::int16_t SubSummaryScopeCount() { return std::int16_t(kSubSummaryWindowScopesTable.rows); }

SubSummaryScope SubSummaryScopeRow(std::int16_t row) {
  const TsvTable& t = kSubSummaryWindowScopesTable;
  // A row out of range becomes row 1, so the 0 that FindSubSummaryScope returns for no match would
  // give the first scope here.
  if (row < 1 || row > SubSummaryScopeCount()) row = 1;
  const std::size_t r = std::size_t(row - 1);
  return {Number(r, "table"), Number(r, "field"), Number(r, "maximum"), t.Cell(r, t.Column("heading")),
          t.Cell(r, t.Column("subtotal"))};
}

std::int16_t FindSubSummaryScope(std::int16_t table, std::int16_t field) {
  for (std::int16_t row = 1; row <= SubSummaryScopeCount(); ++row) {
    const SubSummaryScope scope = SubSummaryScopeRow(row);
    if (scope.table == table && scope.field == field) return row;
  }
  return 0;
}

CSummaryForm::CSummaryForm() : mWork(InitDefaultSubSummary()) {}

// Without a parameter mWork keeps the default from the constructor and After has nowhere to write.
void CSummaryForm::Setup(void* parameter) {
  mTarget = static_cast<SubSummarySpec*>(parameter);
  if (mTarget) mWork = *mTarget;
}

// The levels the window has rows for (a damaged count may exceed five).
int CSummaryForm::LevelsInUse() const { return std::clamp<int>(mWork.levelCount, 0, kMaxSubSummaryLevels); }

void CSummaryForm::ReadSliders() {
  for (int i = 0; i < LevelsInUse(); ++i) mWork.levels[i].length = GetControlValue(std::int16_t(S_1 + i));
}

// Pass readSliders as false once levels have moved: the sliders still stand at the old order and
// would overwrite the moved lengths.
void CSummaryForm::RefreshLevels(int from, int to, bool readSliders) {
  if (readSliders) ReadSliders();
  mWork.levels[std::size_t(to)] = mWork.levels[std::size_t(from)];
  for (int i = 0; i < LevelsInUse(); ++i) {
    SubSummaryLevel& level = mWork.levels[std::size_t(i)];
    const std::int16_t row = std::max<std::int16_t>(1, FindSubSummaryScope(level.table, level.field));
    const std::int16_t maximum = SubSummaryScopeRow(row).maximum;
    SetPopupItem(std::int16_t(M_LEVEL1 + i), row);
    auto* slider = dynamic_cast<CControl*>(GetPane(std::int16_t(S_1 + i)));
    if (slider) slider->SetMaximum(maximum);
    // A length too long for the level's field is cut, so 12 becomes 5 when the new field's maximum
    // is 5.
    if (level.length > maximum) level.length = maximum;
    SetControlValue(std::int16_t(S_1 + i), level.length);
  }
}

// The length is left alone, so RefreshLevels must follow to fit it to the new field's maximum.
void CSummaryForm::ChooseScope(int level, std::int16_t row) {
  const SubSummaryScope scope = SubSummaryScopeRow(row);
  SubSummaryLevel& target = mWork.levels[std::size_t(level)];
  target.table = scope.table;
  target.field = scope.field;
  target.headingExpression = scope.heading;
  target.subtotalExpression = scope.subtotal;
}

void CSummaryForm::ShowLevelRow(int level, bool show) {
  const int n = level + 1;
  // Level 0 gives items 3, 8, 15 and 20: its popup, slider, insert button and remove button.
  for (int item : {n + 2, n + 7, n + 14, n + 19}) {
    if (show) ShowItem(std::int16_t(item));
    else HideItem(std::int16_t(item));
  }
}

void CSummaryForm::InsertLevel(int level) {
  if (level >= kMaxSubSummaryLevels - 1) return;  // the last row's "+" does nothing
  if (mWork.levelCount >= kMaxSubSummaryLevels) return Beep();
  // The sliders are read before the levels move, so each length moves with its level.
  ReadSliders();
  // Working down from the last level copies each one before it is overwritten. With three levels
  // and level 0, slot 2 goes to 3 and slot 1 to 2; slot 1 keeps its content, so the new level
  // starts as a copy of the one after it. After the last level nothing moves, and the new row
  // shows what its slot already held.
  for (int j = mWork.levelCount - 1; j > level; --j) mWork.levels[std::size_t(j + 1)] = mWork.levels[std::size_t(j)];
  ShowLevelRow(mWork.levelCount, true);
  ++mWork.levelCount;
  RefreshLevels(0, 0, false);
  FitWindow();
}

void CSummaryForm::RemoveLevel(int level) {
  if (mWork.levelCount <= 1) return Beep();
  // Read before the count drops, because ReadSliders stops at the levels in use and would miss the
  // last one.
  ReadSliders();
  --mWork.levelCount;
  for (int j = level; j < mWork.levelCount; ++j) mWork.levels[std::size_t(j)] = mWork.levels[std::size_t(j + 1)];
  ShowLevelRow(mWork.levelCount, false);
  RefreshLevels(0, 0, false);
  FitWindow();
}

void CSummaryForm::FitWindow() {
  if (!window || mWork.levelCount < 1) return;
  const std::int16_t last[] = {std::int16_t(B_DEL1 + mWork.levelCount - 1), 0};
  const Rect r = GetItemsBounds(last);
  window->SetBounds(r.right + ScaledUp(kRightMargin), r.bottom + ScaledUp(kBottomMargin));
}

bool CSummaryForm::Before(void* parameter) {
  // The stored lengths must be on the sliders first, since RemoveLevel below reads the sliders
  // back into mWork.
  RefreshLevels(0, 0, false);
  const int stored = std::clamp<int>(mWork.levelCount, 1, kMaxSubSummaryLevels);
  // With two levels stored, rows 5, 4 and 3 are removed in turn, which hides them without moving a
  // level.
  mWork.levelCount = kMaxSubSummaryLevels;
  for (int i = 0; i < kMaxSubSummaryLevels; ++i) ShowLevelRow(i, true);
  while (mWork.levelCount > stored) RemoveLevel(mWork.levelCount - 1);
  FitWindow();
  // Each level is re-read from its row, as if just chosen, keeping its length.
  for (int i = 0; i < mWork.levelCount; ++i) ChooseScope(i, GetPopupItem(std::int16_t(M_LEVEL1 + i)));
  RefreshLevels(0, 0, false);
  return CForm::Before(parameter);
}

void CSummaryForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  const int count = mWork.levelCount;
  if (item >= M_LEVEL1 && item < M_LEVEL1 + count) {
    const int level = item - M_LEVEL1;
    ChooseScope(level, GetPopupItem(item));
    RefreshLevels(level, level, true);
  } else if (item >= S_1 && item < S_1 + kMaxSubSummaryLevels) {
    ReadSliders();
  } else if (item >= B_INS1 && item < B_INS1 + kMaxSubSummaryLevels) {
    InsertLevel(item - B_INS1);
  } else if (item >= B_DEL1 && item < B_DEL1 + kMaxSubSummaryLevels) {
    RemoveLevel(item - B_DEL1);
  }
}

void CSummaryForm::After() {
  // The sliders come first so that the fixed widths below replace their values. A stored 7 is cut
  // to the slider's maximum when the window opens again, and is put back here.
  ReadSliders();
  for (int i = 0; i < mWork.levelCount; ++i) {
    SubSummaryLevel& level = mWork.levels[std::size_t(i)];
    // A level new from an empty slot shows as Category; it is stored as it shows.
    if (FindSubSummaryScope(level.table, level.field) == 0) ChooseScope(i, 1);
    // One-character fields whose sliders range over 1 only: the stored widths of the codes.
    if (level.table == 1 && level.field == 8) level.length = 2;        // Ledger Type
    else if (level.table == 0 && level.field == 18) level.length = 7;  // Account Colour
  }
  if (mTarget) *mTarget = mWork;
  CForm::After();
}

// Without a window system the result is false and spec stays as it was. The form keeps a pointer
// to spec until it closes.
bool RunSubSummarySettings(SubSummarySpec& spec) {
  if (HeadlessFlag || !gWindowSystem) return false;
  return RunModalForm(new CSummaryForm, kSubSummaryForm, &spec, nullptr);
}
