/*
 * Looks up menu item lists in compiled-in tables, builds the icon-name rows and composes the
 * list-command titles. The lookups scan their table on each call and need no set-up, while icon
 * names are converted once by InstallFrameworkTables and stay in file-level vectors whose memory
 * the installed rows point into. The window colour comes from gWindowSystem, so the layer has to
 * be installed first for the system's value to be used. Titles go to gBartender and are skipped
 * while there is none.
 */
#include "ui/framework/framework_tables.h"

#include <cstdlib>
#include <vector>

#include "foundation/builtin_strings.h"
#include "foundation/process_state.h"
#include "platform/tsv_table.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/data/icon_names_table.h"
#include "ui/framework/data/popup_item_lists_table.h"
#include "ui/framework/data/toolbar_menus_table.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/toolkit_books.h"

using ui_framework_data::kPopupItemListsTable;
using ui_framework_data::kToolbarMenusTable;
using ui_framework_data::kIconNamesTable;

ColourRef gWindowColour = 0xFFFFFF;
ColourRef gFrameGrey = 0xC0C0C0;
const ProcessStateReset kResetFrameColours([] {
  gWindowColour = 0xFFFFFF;
  gFrameGrey = 0xC0C0C0;
});
const char kBulletMark[] = "\xE2\x80\xA2";

namespace {

// The icon-name rows as IconNameFor reads them: length-prefixed names, a null row last.
std::vector<std::basic_string<unsigned char>> sIconNames;
// Each row points into a string of sIconNames, so that vector must not change once the rows are
// built.
std::vector<IconNameRow> sIconRows;

std::string Cut255(std::string text) {
  if (text.size() > 255) text.resize(255);
  return text;
}

}  // namespace

// Both ends of a row's range are inclusive, and the first matching row wins.
std::string FixedPopupItemList(std::int16_t kind) {
  for (std::size_t row = 0; row < kPopupItemListsTable.rows; ++row)
    if (kind >= std::atoi(kPopupItemListsTable.Cell(row, 0)) && kind <= std::atoi(kPopupItemListsTable.Cell(row, 1)))
      return kPopupItemListsTable.Cell(row, 2);
  return {};
}

std::string ToolbarMenuItemList(std::int16_t index) {
  for (std::size_t row = 0; row < kToolbarMenusTable.rows; ++row)
    if (std::atoi(kToolbarMenusTable.Cell(row, 0)) == index) return kToolbarMenusTable.Cell(row, 1);
  return {};
}

void InstallFrameworkTables() {
  if (gWindowSystem) gWindowColour = gWindowSystem->GetSysColor(COLOR_WINDOW);
  gFrameGrey = 0xC0C0C0;
  // A repeated call refreshes the colours but stops here, since appending again would put rows
  // after the null row and could move the installed array.
  if (!sIconRows.empty()) return;
  sIconNames.reserve(kIconNamesTable.rows);
  for (std::size_t row = 0; row < kIconNamesTable.rows; ++row) {
    const std::string name = kIconNamesTable.Cell(row, 0);
    // The length goes in front as one byte: "CR" becomes 2, 'C', 'R'.
    std::basic_string<unsigned char> p(1, static_cast<unsigned char>(name.size()));
    p.append(name.begin(), name.end());
    sIconNames.push_back(std::move(p));
  }
  // Rows are made only after all names are stored, because a growing vector could move the strings
  // and leave earlier c_str() pointers dangling.
  for (std::size_t row = 0; row < kIconNamesTable.rows; ++row)
    sIconRows.push_back({sIconNames[row].c_str(), kIconNamesTable.Cell(row, 1)});
  sIconRows.push_back({nullptr, nullptr});
  InstallIconNames(sIconRows.data());
}

std::string PluralRecordName(const std::string& name) {
  if (!name.empty() && name.back() == 's') return name + "es";
  if (!name.empty() && name.back() == 'y') return name.substr(0, name.size() - 1) + "ies";
  return name + "s";
}

void SetListButtonTitles(const std::string& name, bool plural) {
  if (!gBartender) return;
  // New takes the singular name even when plural is asked, as it makes one record.
  gBartender->SetCmdText(3008, Cut255("New " + name));
  const std::string shown = plural ? PluralRecordName(name) : name;
  gBartender->SetCmdText(3011, Cut255("Duplicate " + shown));
  gBartender->SetCmdText(3010, Cut255("Delete " + shown));
  gBartender->SetCmdText(3009, Cut255((ToolkitBooks().DocumentReadOnly() ? "View " : "Modify ") + shown + "..."));
}
