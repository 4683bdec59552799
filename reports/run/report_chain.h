// A report chain document (file type RCHN) without its window: the links (reports named by
// their display names, each with run parameters and breakdown codes of its own) in print
// order, the chain's own parameters and settings, its description and version label; read,
// written, edited as the chain window and the link settings window edit it. Main thread.
//
// Resources: 'STR ' 1000 + i the name of link i, 'PARM'/'STR#' 1000 + i its parameters and
// codes, 'SETG' 0 the low byte of the chain's report flags and 'SETG' 1 its high byte (run on
// the server; absent in older chains), 'CHBR' 0 the separate-reports
// byte, 'PARM'/'STR#' 129 the chain's parameters (bit 0x4000: separate reports), 'TEXT'
// 5000 the description, 'VERS' 1 the version label, and the chain's print record, margins
// and print scale under id 129 as a report keeps them (reports/report_file.h). Saving
// removes every signature.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/types.h"
#include "reports/report_document.h"
#include "reports/report_file.h"

constexpr std::uint32_t kChainSeparateReports = 0x4000;

struct CRepLink {
  std::string name;     // the linked report's display name
  ReportParams params;  // its run parameters; params.breakdownCodes are its codes
};

class CReportChain {
 public:
  std::vector<CRepLink> links;
  ReportParams params;          // the chain's own
  std::uint16_t reportFlags = 0;  // time-interval mode 0x1 / 0x2 / 0x4; 0x2000 run on the server
  std::optional<std::string> description;
  std::string versionLabel;
  // The one report a chain prints into is laid out on this page; separate reports keep
  // their own. A new chain has margins of 54 points on every side.
  ReportPageSetup pageSetup = NewChainPageSetup();
  bool modified = false;

  static ReportPageSetup NewChainPageSetup() {
    ReportPageSetup setup;
    setup.margins = {54, 54, 54, 54};
    return setup;
  }

  bool Separate() const { return (params.flags & kChainSeparateReports) != 0; }
  void SetSeparate(bool on);

  // Reads the chain at path: 0, or the error of a file that cannot be read as RCHN, or
  // kReportWrongVersion for a chain of a newer version ('VERS' 0 above 5).
  OSErr Read(const std::string& path);
  // Writes the chain to path (made when missing) without any signature; modified cleared.
  OSErr Write(const std::string& path);

  // Copy: appends a link to the report of that display name (custom, then standard
  // Reports folder) carrying the report's own saved parameters and codes; false (nothing
  // added) when no such report reads as its type or it is too new.
  bool CopyReport(const std::string& name);
  // Remove; and the drag of the chain list: link a (1-based) moves to row b.
  void RemoveLink(std::size_t index);
  void MoveLink(std::int32_t a, std::int32_t b);
};

// ---- Link settings ----

// Breakdown kinds and the items of the breakdown popup ("No BreakDown;(-;Department;
// Category;Classification;Group"): 0 ↔ 1, 1 ↔ 3, 2 ↔ 4, 4 ↔ 5, 3 ↔ 6.
std::int32_t BreakdownKindOfItem(std::int16_t item);
std::int16_t BreakdownItemOfKind(std::int32_t kind);
// The codes a breakdown kind offers, sorted: departments (1); the general records whose
// codes begin "C" (2 categories), "S" (3 groups) or "D" (4 classifications); none for 0.
std::vector<std::string> BreakdownCodes(std::int32_t kind);

// What the link settings window leaves when OK is hit.
struct LinkSettings {
  std::uint32_t options = 0;  // 0x01 omit zero, 0x02 include unposted, 0x04 movements, 0x08 departments
  bool title = true, date = true, pageNumbers = true;
  std::int16_t sortItem = 1;  // 1 account code, 2 description (0x80), 3 accountant's code (0x400)
  std::int32_t breakdownKind = 0;
  bool allCodes = false;
  std::vector<std::string> selectedCodes;
};
LinkSettings LinkSettingsOf(const CRepLink& link);
// Writes the settings into the link: the option, page and sort flags; the breakdown with
// the selected codes only when not all codes and the kind is not 0; no page break between.
void ApplyLinkSettings(CRepLink& link, const LinkSettings& settings);
