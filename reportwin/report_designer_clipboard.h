// The report designer's clips: the selected parts, columns or cell as a resource list
// (foundation/blob_list.h) on the clipboard under one of three clip types, each object
// stored as the report file stores it (reports/report_file.h), and their pasting into a
// report, within one report or between reports. The designer window (report_designer.h)
// puts the clip on the program's clipboard and takes it back. Main thread.
//
//   clip type  made from                 resources
//   "RGpa"     a part range              'PART' 0, 1, ...: the parts in order; 'SSUM' i: the
//                                        sub-summary of part i when it has one; 'RGCE' 0,
//                                        1, ...: the cells of those parts, part by part and
//                                        by column, their part number relative to the first
//                                        part (0); 'STR#' 128: the report's font names
//   "RGco"     a column range            'RGCO' 0, 1, ...: the columns in order
//   "RGce"     a position holding a cell 'RGCE' 0: the cell; 'STR#' 128: the font names
//
// Pasting maps font numbers through the clip's names (a name the report lists keeps its
// number there; another is taken as installed, else its substitute, else the report font,
// and found or appended); font number 0, the report's own font, stays 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "reports/report_document.h"
#include "reportwin/report_designer_edits.h"

class MClipboard;

constexpr std::string_view kPartsClipFormat = "RGpa";
constexpr std::string_view kColumnsClipFormat = "RGco";
constexpr std::string_view kCellClipFormat = "RGce";

// A clip: its type (empty when the selection has nothing to copy) and its bytes.
struct DesignerClip {
  std::string_view format;
  std::string bytes;
};

// The clip of the selection: a part range, a column range, or a cell position that holds a
// cell; nothing otherwise.
DesignerClip MakeDesignerClip(const CReportDocument& report, const DesignerSelection& selection);

// Whether Paste has something for the selection: a parts or columns clip, or a cell clip
// with a cell position selected.
bool DesignerCanPaste(MClipboard* clipboard, const DesignerSelection& selection);

struct DesignerPasteResult {
  bool pasted = false;       // the report changed
  bool partsRefused = false; // the report reached maxParts before the clip's parts ended
  bool columnsRefused = false;  // the same for the designer's column limit
};

// Pastes a clip of that type into the report at the selection, which becomes what was
// pasted. Parts go before the first selected part (or last) with their cells; a cell whose
// column the report lacks is dropped. Columns go before the first selected column (or
// last) without cells; an ident the report has (any letter case) becomes the next free
// "COL%d". A cell replaces the cell on the selected position, with extra width 0. Clip
// bytes that do not read as a resource list paste nothing.
DesignerPasteResult PasteDesignerClip(std::string_view format, const std::string& bytes, CReportDocument& report,
                                      DesignerSelection& selection, std::int32_t maxParts = kMaxReportParts);
