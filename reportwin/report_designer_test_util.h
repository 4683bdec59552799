// Test support of the report designer's tests: selections written as one call, a command's
// state as the menu bar shows it for a window, and the file of a name below a folder (where
// a program on the display keeps its reports).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "reportwin/report_designer_edits.h"
#include "ui/framework/bartender.h"
#include "ui/framework/bureaucrat.h"

inline DesignerSelection Parts(std::int32_t first, std::int32_t last) {
  DesignerSelection s;
  s.SelectParts(first, last);
  return s;
}
inline DesignerSelection Columns(std::int32_t first, std::int32_t last) {
  DesignerSelection s;
  s.SelectColumns(first, last);
  return s;
}
inline DesignerSelection Cell(std::int32_t column, std::int32_t part) {
  DesignerSelection s;
  s.SelectCell(column, part);
  return s;
}

// The file of that name anywhere below the folder; "" when there is none.
inline std::string FindFileBelow(const std::string& folder, const std::string& name) {
  std::error_code failed;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, failed);
       !failed && it != std::filesystem::recursive_directory_iterator(); it.increment(failed))
    if (it->path().filename() == name) return it->path().string();
  return "";
}

// Whether the menu bar, updated with target as the target, has the command enabled.
inline bool EnabledFor(CBartender& bartender, CBureaucrat* target, std::int32_t command) {
  CBureaucrat* was = gGopher;
  gGopher = target;
  bartender.UpdateMenus();
  gGopher = was;
  return bartender.IsMenuCommandEnabled(command);
}
