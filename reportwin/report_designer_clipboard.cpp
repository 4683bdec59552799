#include "reportwin/report_designer_clipboard.h"

#include <strings.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/string_list_resource.h"
#include "dialogs/list_pane.h"
#include "output/font_names.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "reports/report_file.h"
#include "reports/report_preferences.h"
#include "reportwin/report_designer.h"
#include "scriptide/windows/resource_list_bytes.h"
#include "ui/framework/bartender.h"

namespace {

constexpr FourCharCode kPartType = MakeFourCharCode("PART");
constexpr FourCharCode kSubSummaryType = MakeFourCharCode("SSUM");
constexpr FourCharCode kColumnType = MakeFourCharCode("RGCO");
constexpr FourCharCode kCellType = MakeFourCharCode("RGCE");
constexpr std::int16_t kFontListId = 128;
constexpr std::int16_t kLastId = std::numeric_limits<std::int16_t>::max();

std::int32_t Count(std::size_t size) { return std::int32_t(size); }

// The clip type as the resource list's type word.
FourCharCode ClipKind(std::string_view format) {
  FourCharCode kind = 0;
  for (const char c : format.substr(0, 4)) kind = (kind << 8) | static_cast<unsigned char>(c);
  return kind;
}

DesignerClip Finish(std::string_view format, CBlobList& list) {
  return {format, ResourceListBytes(list, ClipKind(format))};
}

void SortCells(CReportDocument& report) {
  auto byKey = [](const CRGCell& a, const CRGCell& b) { return a.Key() < b.Key(); };
  std::stable_sort(report.cells.begin(), report.cells.end(), byKey);
  // A damaged clip may bring two cells for one crossing: the first stays.
  report.cells.erase(std::unique(report.cells.begin(), report.cells.end(),
                                 [](const CRGCell& a, const CRGCell& b) { return a.Key() == b.Key(); }),
                     report.cells.end());
}

// The report's number for the font a clip numbers n in its own list. 0 (the report font)
// stays 0; a name the report lists keeps that entry; another name is taken as installed,
// else its substitute, else the report font, and found or appended.
std::int32_t MapClipFont(const std::vector<std::string>& clipFonts, std::int32_t n, std::vector<std::string>& fonts) {
  if (n <= 0 || std::size_t(n) > clipFonts.size()) return 0;
  auto numberOf = [&](const std::string& name) -> std::int32_t {
    for (std::size_t i = 0; i < fonts.size(); ++i)
      if (strcasecmp(fonts[i].c_str(), name.c_str()) == 0) return Count(i + 1);
    return 0;
  };
  if (const std::int32_t listed = numberOf(clipFonts[std::size_t(n - 1)])) return listed;
  const std::string drawn = GetFontNameFor(clipFonts, n, gReportPreferences.fontName);
  if (const std::int32_t listed = numberOf(drawn)) return listed;
  fonts.push_back(drawn);
  return Count(fonts.size());
}

// The cell on (part, column), by bisection on the sorted cells; null when none.
const CRGCell* CellAt(const CReportDocument& report, std::int32_t part, std::int32_t column) {
  CRGCell probe;
  probe.partNumber = part;
  probe.columnNumber = column;
  const auto at = std::lower_bound(report.cells.begin(), report.cells.end(), probe,
                                   [](const CRGCell& a, const CRGCell& b) { return a.Key() < b.Key(); });
  return at != report.cells.end() && at->Key() == probe.Key() ? &*at : nullptr;
}

DesignerPasteResult PasteParts(CBlobList& clip, CReportDocument& report, DesignerSelection& selection,
                               std::int32_t maxParts) {
  DesignerPasteResult result;
  const std::int32_t end = Count(report.parts.size()) + 1;
  const std::int32_t first = selection.HasParts() ? std::clamp(selection.firstPart, 1, end) : end;
  selection.Clear();
  const std::vector<std::string> clipFonts = GetStringListResource(clip, kFontListId);
  std::vector<CRGPart> taken;
  for (std::int16_t l = 0; l < kLastId; ++l) {
    CResource* r = clip.FindResource(kPartType, l);
    if (!r) break;
    if (Count(report.parts.size() + taken.size()) >= maxParts) {
      result.partsRefused = true;
      break;
    }
    CRGPart part = ReadReportPart(*r);
    if (CResource* sub = clip.FindResource(kSubSummaryType, l)) part.subSummary = ReadReportSubSummary(*sub);
    part.fontNumber = std::uint16_t(MapClipFont(clipFonts, part.fontNumber, report.fontList));
    taken.push_back(part);
  }
  if (taken.empty()) return result;
  // Inserted at once: the cells on part first and below move down by the parts taken.
  const std::int32_t count = Count(taken.size());
  for (CRGCell& cell : report.cells)
    if (cell.partNumber >= first) cell.partNumber += count;
  report.parts.insert(report.parts.begin() + (first - 1), taken.begin(), taken.end());
  // Cells of parts not taken, or of columns the report lacks, are dropped.
  const std::int32_t columns = Count(report.columns.size());
  for (std::int16_t g = 0; g < kLastId; ++g) {
    CResource* r = clip.FindResource(kCellType, g);
    if (!r) break;
    CRGCell cell = ReadReportCell(*r);
    if (cell.partNumber < 0 || cell.partNumber >= count || cell.columnNumber < 1 || cell.columnNumber > columns) continue;
    cell.partNumber += first;
    cell.fontNumber = std::int16_t(MapClipFont(clipFonts, cell.fontNumber, report.fontList));
    report.cells.push_back(cell);
  }
  SortCells(report);
  selection.SelectParts(first, first + count - 1);
  result.pasted = true;
  return result;
}

DesignerPasteResult PasteColumns(CBlobList& clip, CReportDocument& report, DesignerSelection& selection) {
  DesignerPasteResult result;
  const std::int32_t end = Count(report.columns.size()) + 1;
  const std::int32_t first = selection.HasColumns() ? std::clamp(selection.firstColumn, 1, end) : end;
  selection.Clear();
  std::int32_t at = first;
  for (std::int16_t f = 0; f < kLastId; ++f) {
    CResource* r = clip.FindResource(kColumnType, f);
    if (!r) break;
    if (report.columns.size() >= std::size_t(kMaxReportColumns)) {
      result.columnsRefused = true;
      break;
    }
    CRGColumn column = ReadReportColumn(*r);
    const bool taken = std::any_of(report.columns.begin(), report.columns.end(), [&](const CRGColumn& c) {
      return strcasecmp(c.ident.c_str(), column.ident.c_str()) == 0;
    });
    if (taken) column.ident = report.NextFreeColumnIdent();
    InsertColumn(report, at - 1, column);
    ++at;
  }
  if (at == first) return result;
  selection.SelectColumns(first, at - 1);
  result.pasted = true;
  return result;
}

DesignerPasteResult PasteCell(CBlobList& clip, CReportDocument& report, DesignerSelection& selection) {
  DesignerPasteResult result;
  const std::int32_t column = selection.cellColumn, part = selection.cellPart;
  if (!selection.HasCell() || column > Count(report.columns.size()) || part < 1 ||
      part > Count(report.parts.size()))
    return result;
  CResource* r = clip.FindResource(kCellType, 0);
  if (!r) return result;
  CRGCell cell = ReadReportCell(*r);
  // A clip of another copy of the program may carry no font names: the number stays.
  if (clip.FindResource(MakeFourCharCode("STR#"), kFontListId))
    cell.fontNumber = std::int16_t(MapClipFont(GetStringListResource(clip, kFontListId), cell.fontNumber, report.fontList));
  cell.extraWidth = 0;
  cell.columnNumber = column;
  cell.partNumber = part;
  DeleteCell(report, column, part);
  report.cells.push_back(cell);
  SortCells(report);
  result.pasted = true;
  return result;
}

}  // namespace

DesignerClip MakeDesignerClip(const CReportDocument& report, const DesignerSelection& selection) {
  OwnedBlobList clip;
  CBlobList& list = clip.list;
  const std::int32_t parts = Count(report.parts.size()), columns = Count(report.columns.size());
  if (selection.HasParts()) {
    const std::int32_t first = std::max(selection.firstPart, 1), last = std::min(selection.lastPart, parts);
    // A resource list holds at most kBlobMaxRecords: a larger selection is no clip.
    if (first > last || std::uint32_t(last - first + 1) > kBlobMaxRecords) return {};
    std::int16_t k = 0;
    for (std::int32_t p = first; p <= last; ++p) {
      const std::int16_t i = std::int16_t(p - first);
      const CRGPart& part = report.parts[std::size_t(p - 1)];
      WriteReportPart(*NewResource(&list, kPartType, i), part);
      if (part.subSummary) WriteReportSubSummary(*NewResource(&list, kSubSummaryType, i), *part.subSummary);
    }
    for (std::int32_t p = first; p <= last; ++p) {
      for (std::int32_t c = 1; c <= columns; ++c) {
        const CRGCell* found = CellAt(report, p, c);
        if (!found) continue;
        if (std::uint32_t(k) >= kBlobMaxRecords) return {};
        CRGCell cell = *found;
        cell.partNumber -= first;
        WriteReportCell(*NewResource(&list, kCellType, k++), cell);
      }
    }
    PutStringListResource(list, kFontListId, report.fontList);
    return Finish(kPartsClipFormat, list);
  }
  if (selection.HasColumns()) {
    const std::int32_t first = std::max(selection.firstColumn, 1), last = std::min(selection.lastColumn, columns);
    if (first > last) return {};
    for (std::int32_t c = first; c <= last; ++c)
      WriteReportColumn(*NewResource(&list, kColumnType, std::int16_t(c - first)), report.columns[std::size_t(c - 1)]);
    return Finish(kColumnsClipFormat, list);
  }
  if (selection.HasCell()) {
    const CRGCell* cell = CellAt(report, selection.cellPart, selection.cellColumn);
    if (!cell) return {};
    WriteReportCell(*NewResource(&list, kCellType, 0), *cell);
    PutStringListResource(list, kFontListId, report.fontList);
    return Finish(kCellClipFormat, list);
  }
  return {};
}

bool DesignerCanPaste(MClipboard* clipboard, const DesignerSelection& selection) {
  if (!clipboard) return false;
  if (clipboard->GetData(kPartsClipFormat) || clipboard->GetData(kColumnsClipFormat)) return true;
  return selection.HasCell() && clipboard->GetData(kCellClipFormat).has_value();
}

DesignerPasteResult PasteDesignerClip(std::string_view format, const std::string& bytes, CReportDocument& report,
                                      DesignerSelection& selection, std::int32_t maxParts) {
  OwnedBlobList clip;
  if (ReadResourceListBytes(bytes, clip.list) != noErr) return {};
  DesignerPasteResult result;
  if (format == kPartsClipFormat) result = PasteParts(clip.list, report, selection, maxParts);
  else if (format == kColumnsClipFormat) result = PasteColumns(clip.list, report, selection);
  else if (format == kCellClipFormat) result = PasteCell(clip.list, report, selection);
  ComputeNestLevels(report.parts);
  return result;
}

// The designer window's side: the program's clipboard and the window's selection.

bool CRGForm::CopySelection() {
  const DesignerClip clip = MakeDesignerClip(report, selection);
  MClipboard* clipboard = ListClipboard();
  if (clip.format.empty() || clip.bytes.empty() || !clipboard) {
    // A selection too large for one clip: nothing is copied (and Cut deletes nothing).
    if (!selection.Empty() && !HeadlessFlag) SysBeep();
    return false;
  }
  clipboard->Clear();
  return clipboard->SetData(clip.format, clip.bytes);
}

void CRGForm::Paste() {
  MClipboard* clipboard = ListClipboard();
  if (!clipboard) return;
  bool pasted = false;
  for (const std::string_view format : {kPartsClipFormat, kColumnsClipFormat, kCellClipFormat}) {
    if (format == kCellClipFormat && !selection.HasCell()) continue;
    const std::optional<std::string> bytes = clipboard->GetData(format);
    if (!bytes) continue;
    const DesignerPasteResult result = PasteDesignerClip(format, *bytes, report, selection);
    pasted |= result.pasted;
    if (result.partsRefused)
      DoAlert("No more parts can be added", "Maximum report size reached", 0, nullptr, kDefaultButtons, nullptr,
              nullptr, 0);
    // As Append Column at the limit: a beep, the columns taken so far stay.
    if (result.columnsRefused && !HeadlessFlag) SysBeep();
  }
  if (!pasted) return;
  MarkModified();
  ReportChanged();
  SetSelection(selection);
  RevealSelection();
}

void CRGForm::UpdateClipboardMenus() {
  const bool copyable = selection.HasParts() || selection.HasColumns() ||
                        (selection.HasCell() && report.FindCell(selection.cellPart, selection.cellColumn));
  if (copyable) {
    EnableMenuCommand(kDesignerCut);
    EnableMenuCommand(kDesignerCopy);
  }
  if (DesignerCanPaste(ListClipboard(), selection)) EnableMenuCommand(kDesignerPaste);
}
