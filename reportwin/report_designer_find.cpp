/*
 * Searches a report by giving its parts, cell positions and columns one run of indexes.
 * FindInReport turns the selection into a start index, ReportWalk::From tests the objects from
 * there on, and the three match functions pass their texts to AnyHolds. CRGForm::FindNext runs
 * this on the form's own report and selection; the searchText it keeps also decides whether Find
 * Again is enabled.
 */
#include "reportwin/report_designer_find.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/text_search.h"
#include "reportwin/report_designer.h"
#include "ui/framework/bartender.h"
#include "ui/framework/find_text.h"
#include "ui/framework/modal_forms.h"

namespace {

bool AnyHolds(std::string_view text, std::initializer_list<std::string_view> fields) {
  TextSearchContext search;
  InitTextSearch(&search, text.data(), std::int32_t(text.size()), true);
  return std::any_of(fields.begin(), fields.end(), [&](std::string_view field) {
    return FindText(&search, field.data(), std::int32_t(field.size())) >= 0;
  });
}

// The walk as one numbering: part p is (p - 1) × (C + 1), its cell position c the c-th
// after it, and column c follows the parts at P × (C + 1) + c - 1.
class ReportWalk {
 public:
  // Holds a reference and a view, so report and text must outlive the walk. With 3 parts and 2
  // columns the stride is 3: part 2 is index 3, its positions 4 and 5, the columns 9 and 10, and
  // End() 11.
  ReportWalk(const CReportDocument& report, std::string_view text)
      : mReport(report),
        mText(text),
        mParts(std::int64_t(report.parts.size())),
        mStride(std::int64_t(report.columns.size()) + 1) {}

  std::int64_t End() const { return mParts * mStride + mStride - 1; }
  std::int64_t PartIndex(std::int64_t part) const { return (part - 1) * mStride; }
  std::int64_t ColumnIndex(std::int64_t column) const { return mParts * mStride + column - 1; }

  // The first object from index from on that holds the text.
  std::optional<DesignerSelection> From(std::int64_t from) const {
    DesignerSelection found;
    const std::int64_t columns = mStride - 1;
    // Starts at the part whose slots contain from: index 2 with stride 3 gives part 1, whose own
    // index 0 is then passed over while its cell at 2 is tested.
    for (std::int64_t p = std::max<std::int64_t>(1, from / mStride + 1); p <= mParts; ++p) {
      const CRGPart& part = mReport.parts[std::size_t(p - 1)];
      if (PartIndex(p) >= from && PartMatches(part, mText)) {
        found.SelectParts(std::int32_t(p), std::int32_t(p));
        return found;
      }
      // The part's cells in column order: a bisection to the first, then along the list.
      CRGCell probe;
      probe.partNumber = std::int32_t(p);
      auto cell = std::lower_bound(mReport.cells.begin(), mReport.cells.end(), probe,
                                   [](const CRGCell& a, const CRGCell& b) { return a.Key() < b.Key(); });
      for (; cell != mReport.cells.end() && cell->partNumber == p; ++cell) {
        // A column number outside the report would give an index belonging to another object: with
        // 2 columns, column 3 of part 1 would be index 3, which is part 2.
        if (cell->columnNumber < 1 || cell->columnNumber > columns) continue;
        if (PartIndex(p) + cell->columnNumber < from || !CellMatches(*cell, mText)) continue;
        found.SelectCell(cell->columnNumber, std::int32_t(p));
        return found;
      }
    }
    for (std::int64_t c = std::max<std::int64_t>(1, from - mParts * mStride + 1); c <= columns; ++c) {
      if (!ColumnMatches(mReport.columns[std::size_t(c - 1)], mText)) continue;
      found.SelectColumns(std::int32_t(c), std::int32_t(c));
      return found;
    }
    return std::nullopt;
  }

 private:
  const CReportDocument& mReport;
  std::string_view mText;
  std::int64_t mParts, mStride;
};

}  // namespace

bool PartMatches(const CRGPart& part, std::string_view text) {
  // AnyHolds takes views; temporary strings made inside the braces last until the return
  // expression is done.
  if (part.partKind == kPartAccountRange) return AnyHolds(text, {part.RangeFirst(), part.RangeLast(), part.loopName});
  if (part.partKind == kPartAccumulatorOp)
    return AnyHolds(text, {part.AccumulatorName(), part.AccumulatorOperand(), part.loopName});
  return AnyHolds(text, {part.SpecText(), part.loopName});
}

bool CellMatches(const CRGCell& cell, std::string_view text) {
  return AnyHolds(text, {cell.text, cell.ident, cell.hotLink, cell.textColour, cell.lineColour, cell.fillColour});
}

bool ColumnMatches(const CRGColumn& column, std::string_view text) {
  const std::string second = column.columnType == 17 ? column.FormulaSecond() : std::string();
  return AnyHolds(text, {column.ident, column.heading, column.FormulaFirst(), second});
}

std::optional<DesignerSelection> FindInReport(const CReportDocument& report, const DesignerSelection& from,
                                              std::string_view text) {
  if (text.empty()) return std::nullopt;
  const ReportWalk walk(report, text);
  // Just past the selection; a walk that starts at part 1 has no second pass.
  std::int64_t start = 0;
  // After cell (column 2, part 1) of that 3 by 2 report the start is 0 + 2 + 1 = 3, part 2. After
  // the last column it is 11, which equals End() and becomes 0.
  if (from.HasCell()) start = walk.PartIndex(from.cellPart) + from.cellColumn + 1;
  else if (from.HasParts()) start = walk.PartIndex(from.firstPart) + 1;
  else if (from.HasColumns()) start = walk.ColumnIndex(from.firstColumn) + 1;
  if (start >= walk.End()) start = 0;
  if (std::optional<DesignerSelection> found = walk.From(start)) return found;
  if (start == 0) return std::nullopt;
  // The second pass also reaches the selected object itself, so a text held only there is found
  // again.
  return walk.From(0);
}

// The designer window's side: the Find window on the window's own text, and the selection.

void CRGForm::FindNext(bool again) {
  if (!again) {
    // The form edits a copy, so cancelling keeps the former searchText for Find Again.
    std::string text = searchText;
    if (!RunModalForm(new CFindText, kFindTextForm, &text, this)) return;
    searchText = text;
  }
  if (searchText.empty()) return;
  const std::optional<DesignerSelection> found = FindInReport(report, selection, searchText);
  if (!found) {
    if (!HeadlessFlag) SysBeep();
    return;
  }
  // RevealSelection takes no argument, so the new selection has to be set before it.
  SetSelection(*found);
  RevealSelection();
}

void CRGForm::UpdateFindMenus() {
  EnableMenuCommand(kDesignerFind);
  if (searchText.empty()) return;
  SetMenuCommandText(kDesignerFindAgain, "Find Again");
  EnableMenuCommand(kDesignerFindAgain);
}
