// The analysis document: a data file of type 'ADF_' whose resource map ("MooM" list,
// foundation/blob_list.h) holds one AnalysisSettings. Numbers are big-endian, strings a
// length byte and UTF-8 (Mac Roman in old documents, converted on reading).
//
//   type    id   content
//   'AHDR'  0    i16 sourceTable, i16 arrangement, i16 levelCount, i16 columnCount,
//                byte showTransactions, string searchExpression, i16 flags (low 16 bits,
//                read back sign-extended), byte printTitle, byte printDate,
//                byte printPageNumbers, i16 destination, i16 x 4 outputOptions (the last
//                three read as 0 become 0xFFFF, 0xEEEE, 0x8000), i16 fromPeriod,
//                i16 toPeriod, i32 fromDate, i32 toDate
//   'ALVL'  i    level i (0..levelCount-1): i16 table, i16 field, string title,
//                string expression
//   'ACOL'  i    column i (0..columnCount-1): i16 kind, string title
//   'STR '  129  promptText
//   'TFOR'  1    the transaction format: a whole custom report file (absent when empty)
//   'filt'  0    filterExpression
//   'ctyp'  0    chartKind as a 16-bit value
//   'sett'  0    reportSettings as a 16-bit value
//   'flag'  0    all 32 bits of flags; a non-zero value replaces those of 'AHDR'
//   'VERS'  0    16-bit 2, written only when flags exceed 0xFFFF
//   'CCt#'  0, 'CCtD' 1..n   the custom controls, as custom reports keep them
// Beside them, what the analysis window keeps of the document's page (AnalysisPage): the
// print record, margins and scale under id 129 as the print dialogs keep them
// (output/print_options.h), 'TEXT' 5000 the help text (absent when none) and 'VERS' 1 the
// version text (a length byte and the text).
//
// Reading refuses what the program cannot run: no 'AHDR', more than 3 levels or 15
// columns, a missing level or column, an unknown source table or arrangement. Resource
// data shorter than its fields reads as zeros and empty strings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "books/analysis/analysis_settings.h"
#include "foundation/types.h"
#include "output/print_options.h"

class CBlobList;

constexpr OSErr kAnalysisNotADocument = 124;  // not an 'ADF_' data file (the file error)
constexpr OSErr kAnalysisDamaged = -1;        // a resource missing or out of range

// The settings' resources into a list, replacing those of the same type and id.
void WriteAnalysisObjects(CBlobList& list, const AnalysisSettings& settings);
// Reads settings (made new first) from a list: 0 or kAnalysisDamaged.
OSErr ReadAnalysisObjects(CBlobList& list, AnalysisSettings& settings);

// The bytes of an analysis document, and reading them back (0, kAnalysisNotADocument, or
// kAnalysisDamaged and the list reader's codes; settings then stay new).
std::string WriteAnalysisBytes(const AnalysisSettings& settings);
OSErr ReadAnalysisBytes(std::string_view bytes, AnalysisSettings& settings);

// The page of an analysis document: its printer and page setup, margins (left, top, right,
// bottom, in points) and print scale (25 to 400 percent), and its help and version texts.
struct AnalysisPage {
  PrintRecord record;
  std::array<std::int32_t, 4> margins{54, 54, 54, 54};
  std::int16_t scale = 100;
  std::optional<std::string> helpText;
  std::string version;  // at most 31 bytes
  bool operator==(const AnalysisPage&) const = default;
};

// Whole-file save (a new file renamed over path; the resources of an existing document
// that the settings do not own are kept, and the page is written when given) and load
// (the page read when asked for; a document without one gives the defaults).
OSErr SaveAnalysisFile(const AnalysisSettings& settings, const std::string& path, const AnalysisPage* page = nullptr);
OSErr LoadAnalysisFile(const std::string& path, AnalysisSettings& settings, AnalysisPage* page = nullptr);
