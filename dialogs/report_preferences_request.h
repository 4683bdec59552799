// What the report preferences windows edit, and the way the analysis window asks for its own
// preferences window: by the window factory's type 50 (the analysis form of the report
// preferences, which the report windows register at start-up). Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "reports/report_document.h"

constexpr std::int16_t kAnalysisPreferencesWindowType = 50;
constexpr std::int16_t kAnalysisPreferencesForm = 3060;

// What the window edits: the report flags (0x0001 from and to, 0x0002 one period, 0x0004 a
// year; 0x2000 run on the server if possible; the other switches of ReportFlags), the
// separate-reports choice of a chain, the Reports-menu listing, and, for a report (null for
// a chain), its custom controls and its custom transaction format.
struct ReportPrefsRequest {
  std::uint32_t flags = 0x0001;
  bool separate = false;
  bool inMenu = false;
  std::vector<CCustomControl>* controls = nullptr;
  std::optional<std::string>* transactionFormat = nullptr;
};

// Settings of the analysis window: the analysis form on its flags, controls and transaction
// format (a report file's bytes, empty for none); true when OK wrote them back, false when
// cancelled or when the program holds no such window.
bool EditAnalysisPreferences(std::int16_t& reportSettings, std::vector<CCustomControl>& controls,
                             std::string& transactionFormat);
