// Test support for the Navigator: a plug-in Navigator folder of report panels written as
// the standard set writes its own, each a heading line and one line per link (its text in
// the first column, its link command behind it).
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "reports/report_document.h"
#include "reports/report_file.h"

namespace navigator_test {

using Links = std::vector<std::pair<std::string, std::string>>;  // text, link

inline bool WriteLinkPanel(const std::filesystem::path& path, const std::string& title, const Links& links) {
  std::filesystem::create_directories(path.parent_path());
  CReportDocument report;
  CRGColumn column;
  column.columnType = 0;
  column.ident = "Go";
  column.width = 240;
  column.alignment = 'L';
  report.columns.push_back(column);
  CRGPart heading;
  heading.partKind = kPartHeading;
  heading.fontStyle = 1;
  heading.fontSize = 16;
  heading.alignment = 'L';
  heading.SetSpecText(title);
  report.parts.push_back(heading);
  for (const auto& [text, link] : links) {
    CRGPart line;
    line.partKind = kPartHeading;
    line.fontSize = 12;
    line.alignment = 'L';
    report.parts.push_back(line);
    CRGCell cell;
    cell.partNumber = std::int32_t(report.parts.size());
    cell.columnNumber = 1;
    cell.text = text;
    cell.hotLink = link;
    if (!report.AddCell(cell)) return false;
  }
  return SaveReportFile(report, path.string()) == noErr;
}

// The panels of the tests: "Home" with "Start" (links to the Accounts and Names lists)
// and "Setup" with "Setup Company" (a link to the Accounts list).
inline bool WriteTestPanels(const std::filesystem::path& folder) {
  return WriteLinkPanel(folder / "Home" / "Start.crep", "Start", {{"Accounts", "liac"}, {"Names", "lina"}}) &&
         WriteLinkPanel(folder / "Setup" / "Setup Company.crep", "Setup Company", {{"Accounts", "liac"}});
}

}  // namespace navigator_test
