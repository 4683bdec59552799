// Find in the report designer: the next part, cell or column holding a text, ignoring
// letter case. The walk goes part 1, the cell positions of part 1 (column 1 to the last),
// part 2 and its positions, ... the last part and its positions, then column 1 to the last
// column; positions without a cell are skipped. It starts just past the selection (past a
// selected cell position, past the first selected part, past the first selected column) and
// runs to the end; when nothing matched it walks once more from part 1, unless it had
// already started there. The designer window (report_designer.h) asks for the text and
// selects what is found. Main thread.
#pragma once

#include <optional>
#include <string_view>

#include "reports/report_document.h"
#include "reportwin/report_designer_edits.h"

// Where the text occurs: a part in its text (or its two codes, or its accumulator name and
// operand) and its loop name; a cell in its text, ident, hot link and three colour
// expressions; a column in its ident, heading and formula.
bool PartMatches(const CRGPart& part, std::string_view text);
bool CellMatches(const CRGCell& cell, std::string_view text);
bool ColumnMatches(const CRGColumn& column, std::string_view text);

// The selection of the next object holding the text after from; nothing when none holds it
// or the text is empty.
std::optional<DesignerSelection> FindInReport(const CReportDocument& report, const DesignerSelection& from,
                                              std::string_view text);
