// The report file: a custom report (CREP, or SREP when it is not listed in the Reports
// menu) stored as one "MooM" resource list (foundation/blob_list.h), all numbers
// big-endian. Container:
//
//   offset  size  content
//   0       4     "MooM" ("InnI" is also read)
//   4       4     the file type, which must match the extension's
//   8       4     0 (else 999, a newer format)
//   12      4     resource count, at most 10,000 (else 998)
//   16            resources: uint32 length, type, int16 id, int16 0, data
//
// Resources of a custom report, in the order they are written:
//
//   type    id     content
//   'RHED'  0      0, parts, columns, cells (int16 each), ReportFlags (absent: 0)
//   'PART'  1..n   one part each (record below); 'SSUM' n after it when it has one
//   'COLM'  1..n   one column each, left to right
//   'CELL'  1..n   one cell each, in key order
//   'VERS'  0      int16 format version 4 (above 5 refused with 999)
//   'STR#'  128    the font list
//   page set-up 129 ('DOCI', 'PNAM', 'MARG', 'Land', 'SCAL'): kept as they were read
//   'PARM'  129    the run parameters; 'STR#' 129 their breakdown codes
//   'TEXT'  5000   the description, raw bytes
//   'SSUM'  0      the report-level sub-summary
//   'TFOR'  1      the template: a whole custom-report file (never written empty; an
//                  empty one reads as absent)
//   'CCt#'  0      custom control count; 'CCtD' 1..n one control each
//   'VERS'  1      version label, at most 33 bytes
//
// Every record starts with a version byte 0 where the format has one; a reader that finds
// the data at its end reads 0 or "", so trailing fields an older writer left out keep
// their defaults. Strings are a length byte and UTF-8 (Mac Roman in old files, converted)
// cut to their field on a character boundary. Signature entries ('Priv') are never
// written: saving drops them. Damage is an error code, never a crash or an overrun.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <array>
#include <cstdint>

#include "foundation/types.h"
#include "output/print_options.h"
#include "reports/report_document.h"

// The file types of the report kinds.
constexpr FourCharCode kCustomReportType = MakeFourCharCode("CREP");
constexpr FourCharCode kNonMenuReportType = MakeFourCharCode("SREP");
constexpr FourCharCode kStandardReportType = MakeFourCharCode("HREP");
constexpr FourCharCode kReportChainType = MakeFourCharCode("RCHN");
constexpr FourCharCode kAnalysisType = MakeFourCharCode("ADF_");
constexpr FourCharCode kAliasType = MakeFourCharCode("ALIS");
constexpr FourCharCode kFormLayoutType = MakeFourCharCode("REPT");

constexpr OSErr kReportNoResourceList = 124;  // not a resource list: an obsolete report
constexpr OSErr kReportNoHeader = -1;         // 'RHED' missing
constexpr OSErr kReportWrongType = -7;        // 16 bytes or less, or another file type
constexpr OSErr kReportWrongVersion = 999;    // container word or 'VERS' 0 too new

constexpr std::int16_t kReportFormatVersion = 4;

class CBlobList;
class CResource;

// The report's resources into a resource list, replacing those of the same type and id.
void WriteReportObjects(CBlobList& list, const CReportDocument& report);
// Reads a report from a resource list (report reset first): 0, kReportNoHeader, or
// kReportWrongVersion for a 'VERS' 0 above 5.
OSErr ReadReportObjects(CBlobList& list, CReportDocument& report);

// The custom controls ('CCt#' 0 and 'CCtD' 1..n), which analysis documents keep too.
std::vector<CCustomControl> ReadCustomControls(CBlobList& list);
void WriteCustomControls(CBlobList& list, const std::vector<CCustomControl>& controls);

// The run parameters as 'PARM' id (with their breakdown codes in 'STR#' id), for files of
// every report kind (standard reports and chains keep theirs as 129 too); reading a list
// without the resource gives the defaults.
void WriteReportParams(CBlobList& list, const ReportParams& params, std::int16_t id);
ReportParams ReadReportParams(CBlobList& list, std::int16_t id);
// A 'STR#' resource of a report-kind file: written in place of one of that id; read as
// its strings (none when it is missing or damaged).
void WriteReportStringList(CBlobList& list, std::int16_t id, const std::vector<std::string>& strings);
std::vector<std::string> ReadReportStringList(CBlobList& list, std::int16_t id);

// One part, sub-summary, column or cell as its record, exactly as the file stores it (the
// designer's clipboard carries its objects so). Readers bound every field by the data.
void WriteReportPart(CResource& r, const CRGPart& part);
CRGPart ReadReportPart(CResource& r);
void WriteReportSubSummary(CResource& r, const SubSummarySpec& spec);
SubSummarySpec ReadReportSubSummary(CResource& r);
void WriteReportColumn(CResource& r, const CRGColumn& column);
CRGColumn ReadReportColumn(CResource& r);
void WriteReportCell(CResource& r, const CRGCell& cell);
CRGCell ReadReportCell(CResource& r);

// The page set-up a report keeps under id 129, as the report device takes it: the print
// record ('PNAM' the printer's name, length-prefixed; 'DOCI' its settings bytes; 'Land'
// one byte, non-zero for landscape), the margins ('MARG' four big-endian int16: left,
// top, right, bottom; 54, 72, 54, 72 when missing) and the print scale ('SCAL' int16,
// 25-400, else 100). Writing replaces the five resources of the document.
struct ReportPageSetup {
  PrintRecord record;
  std::array<std::int32_t, 4> margins{54, 72, 54, 72};
  std::int16_t scale = 100;
  bool operator==(const ReportPageSetup&) const = default;
};
ReportPageSetup ReportPageSetupOf(const CReportDocument& report);
void SetReportPageSetup(CReportDocument& report, const ReportPageSetup& setup);
// The same five resources as bytes by type, as a report or a report chain stores them.
using PageSetupResources = std::vector<std::pair<FourCharCode, std::string>>;
ReportPageSetup PageSetupOfResources(const PageSetupResources& resources);
PageSetupResources ResourcesOfPageSetup(const ReportPageSetup& setup);
// The resources of id 129 that a list holds, and those written into it (replacing them).
PageSetupResources ReadPageSetupResources(CBlobList& list);
void WritePageSetupResources(CBlobList& list, const PageSetupResources& resources);

// The bytes of a report file of that type.
std::string WriteReportBytes(const CReportDocument& report, FourCharCode fileType);
// Reads a report file's bytes into report (reset first). 0, or one of the codes above or
// of CBlobList::ReadFrom (997 damaged record, 998 too many); on an error report is left
// at its defaults.
OSErr ReadReportBytes(std::string_view bytes, FourCharCode expectedType, CReportDocument& report);

// The type a report file's extension gives: CREP for ".crep", SREP for ".srep", 0 else.
FourCharCode ReportFileTypeOf(const std::string& path);
// Whole-file save and load through the data file (storage/x_data_file.h). Saving writes a
// new file beside path and renames it over; the type follows the extension (CREP when the
// extension is neither). Loading refuses a file whose stored type is not its extension's
// (-7) and a file that is no resource list (124), and gives the file layer's errors.
OSErr SaveReportFile(const CReportDocument& report, const std::string& path);
OSErr LoadReportFile(const std::string& path, CReportDocument& report);
