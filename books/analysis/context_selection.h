// Record-set specifiers and the context selection: a specifier string ("*", "**",
// "*Highlight", "*f", "*Found", "*FoundOrAll", "*Movements") stands for the records the user
// has in view instead of a search; GetContextSelection turns a specifier kind into a
// selection of a table and a one-line description of what was taken. The report context
// selection is the transaction selection a printing run hands to what it runs.
//
// The program has no list windows yet, so no table has highlighted rows or a found set:
// an interactive run answers from the report context selection and the whole table, as a
// run without a list window does.
#pragma once

#include <cstdint>
#include <string>

#include "selection/selection_specifier.h"

class CSelection;

// The report context selection: set by a caller for the time of a printing run (not owned)
// and cleared afterwards; null when none.
CSelection* ReportContextSelection();
void SetReportContextSelection(CSelection* selection);

// The context of a table for kind 1 to 5: a new selection (owned by the caller; null for
// "No context") and, when description is given, the text shown beside "Use Selected
// Records". forAnalysis picks the wording. headless: a command-line or automation run.
CSelection* GetContextSelection(std::int16_t table, std::string* description, bool forAnalysis,
                                SelectionSpecifierKind kind, bool headless);
