#include "formdesign/designer_names.h"

#include <sstream>

#include "formdesign/data/layout_name_groups_table.h"
#include "forms/field_item.h"
#include "foundation/builtin_strings.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/window/menus.h"
#include "records/field_list.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/popup_menu.h"

using formdesign_data::kLayoutNameGroupsTable;

namespace {

// The string list of the names every form printer defines while it prints.
constexpr std::int16_t kPrintingNames = 147;
// Lines of a popup column: a group's separator starts a new column after 20, a long group
// goes on in the next column after 30.
constexpr int kGroupColumnLines = 20, kLinesPerColumn = 30;

void AppendName(CFieldList& list, const std::string& name, std::int32_t value = 0) {
  Str255 text;
  StringToPStr(name, text);
  list.AppendNameString(text, value);
}

// A separator when the list holds names after its last separator.
void StartGroup(CFieldList& list) {
  const CNameString* last = list.NameAt(list.Count());
  if (last && last->value != kFieldListSeparator) AppendName(list, kNameGroupSeparator, kFieldListSeparator);
}

void AppendWords(CFieldList& list, const std::string& words) {
  std::istringstream in(words);
  for (std::string name; in >> name;) AppendName(list, name);
}

// The row of the kind; rows when there is none.
std::size_t KindRow(FourCharCode kind) {
  const TsvTable& t = kLayoutNameGroupsTable;
  const std::size_t column = t.Column("kind");
  for (std::size_t row = 0; row < t.rows; ++row) {
    const std::string text = t.Cell(row, column);
    FourCharCode code = 0;
    for (const char c : text) code = (code << 8) | std::uint8_t(c);
    if (text.size() == 4 && code == kind) return row;
  }
  return t.rows;
}

}  // namespace

bool AddLayoutNamesToStringList(FourCharCode kind, const FormItemList& section, CFieldList& list) {
  const TsvTable& t = kLayoutNameGroupsTable;
  const std::size_t row = KindRow(kind);
  if (row == t.rows) {
    LogMessage("[FAIL] CFMDoc::AddNamesToStringList: no names for the form type %c%c%c%c", char(kind >> 24),
               char(kind >> 16), char(kind >> 8), char(kind));
    return false;
  }
  // The kind's groups, then the names of printing, then the section's named fields (last
  // first), a separator before each group that follows another.
  AppendWords(list, t.Cell(row, t.Column("first")));
  std::istringstream tables(t.Cell(row, t.Column("tables")));
  for (int table; tables >> table;) {
    StartGroup(list);
    list.AddTableFields(std::int16_t(table));
  }
  AppendWords(list, t.Cell(row, t.Column("last")));
  StartGroup(list);
  for (std::int16_t n = 1; n <= CountIndStrings(kPrintingNames); ++n)
    if (const std::string name = GetIndCString(kPrintingNames, n); !name.empty()) AppendName(list, name);
  bool named = false;
  for (auto item = section.rbegin(); item != section.rend(); ++item) {
    const auto* field = dynamic_cast<const CFieldItem*>(item->get());
    if (!field || field->name.empty()) continue;
    if (!named) StartGroup(list);
    named = true;
    AppendName(list, field->name);
  }
  return true;
}

std::vector<std::string> LayoutInsertNames(FourCharCode kind, const FormItemList& section) {
  std::vector<std::string> names;
  auto* list = new CFieldList;
  if (AddLayoutNamesToStringList(kind, section, *list)) {
    list->SortByName();
    for (std::int32_t position = 1; position <= list->Count(); ++position)
      if (const CBCString* item = list->StringAt(position)) names.push_back(item->Text() ? PStrToString(item->Text()) : "");
  }
  list->DisposeAll();
  return names;
}

std::string EmbeddedName(const std::string& name) { return "\xC2\xAB" + name + "\xC2\xBB"; }

Hmenu NewInsertNameMenu(const std::vector<std::string>& names) {
  const Hmenu menu = NewPopupMenu(0);
  int lines = 0;  // in the current column
  for (const std::string& name : names) {
    const bool separator = name == kNameGroupSeparator;
    const bool newColumn = lines >= (separator ? kGroupColumnLines : kLinesPerColumn);
    if (newColumn) lines = 0;
    const std::uint32_t flags = (separator ? MF_SEPARATOR : MF_STRING) | (newColumn ? MF_MENUBARBREAK : 0);
    // Each line's command is the toolkit's, so that PopUpMenuSelect answers its position.
    const auto command = kPopupMenuCommandBase + std::uintptr_t(gMenus->GetMenuItemCount(menu));
    gMenus->AppendMenu(menu, flags, command, separator ? "" : name);
    ++lines;
  }
  return menu;
}
