// Fuzz target of the designer's paste (clips may come from another running program): the
// first byte picks the clip type and the selection, the rest is the clip. Any bytes are
// pasted or refused without reading outside them, and the report stays sound: at most the
// part limit of parts, cells sorted one to a crossing, and every pasted cell on a part and
// column the report has.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "reportwin/report_designer_clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::string_view kFormats[] = {kPartsClipFormat, kColumnsClipFormat, kCellClipFormat};
  const std::uint8_t pick = data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  CReportDocument report;
  report.parts.resize(3);
  report.columns = {report.NewColumn()};
  report.columns.push_back(report.NewColumn());
  CRGCell cell;
  cell.partNumber = 2;
  cell.columnNumber = 2;
  report.cells.push_back(cell);
  DesignerSelection selection;
  switch ((pick >> 2) % 4) {
    case 1: selection.SelectParts(2, 3); break;
    case 2: selection.SelectColumns(1, 1); break;
    case 3: selection.SelectCell(2, 2); break;
    default: break;
  }
  const std::int32_t maxParts = 5;
  PasteDesignerClip(kFormats[pick % 3], bytes, report, selection, maxParts);

  if (report.parts.size() > std::size_t(maxParts)) std::abort();
  for (std::size_t i = 0; i < report.cells.size(); ++i) {
    const CRGCell& c = report.cells[i];
    if (i > 0 && !(report.cells[i - 1].Key() < c.Key())) std::abort();
    if (c.partNumber < 1 || std::size_t(c.partNumber) > report.parts.size()) std::abort();
    if (c.columnNumber < 1 || std::size_t(c.columnNumber) > report.columns.size()) std::abort();
  }
  // What was pasted copies and pastes again.
  const DesignerClip again = MakeDesignerClip(report, selection);
  if (!again.format.empty()) PasteDesignerClip(again.format, again.bytes, report, selection, maxParts);
  return 0;
}
