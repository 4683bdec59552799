#include "formdesign/designer_names.h"

#include <algorithm>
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
// goes on in the next column after 30. A list of more names than a screen's column holds
// (36 lines of 20 pixels on a 768-pixel screen) shows its groups as submenus.
constexpr int kGroupColumnLines = 20, kLinesPerColumn = 30, kWholeListLines = 36;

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

namespace {

// Appends names[first, end) to menu, a new column after every 30 lines (and, in a whole
// list, at a group's separator once its column holds 20); each line's command is the
// popup toolkit's for its position in names, so that PopUpMenuSelect answers that.
void AppendNameLines(Hmenu menu, const std::vector<std::string>& names, std::size_t first, std::size_t end) {
  int lines = 0;  // in the current column
  for (std::size_t i = first; i < end; ++i) {
    const bool separator = names[i] == kNameGroupSeparator;
    const bool newColumn = lines >= (separator ? kGroupColumnLines : kLinesPerColumn);
    if (newColumn) lines = 0;
    const std::uint32_t flags = (separator ? MF_SEPARATOR : MF_STRING) | (newColumn ? MF_MENUBARBREAK : 0);
    gMenus->AppendMenu(menu, flags, kPopupMenuCommandBase + i, separator ? "" : names[i]);
    ++lines;
  }
}

// A group's line in a long list: the table its names share ("Transaction" of
// "Transaction.OurRef"), else its first and last name.
std::string GroupTitle(const std::vector<std::string>& names, std::size_t first, std::size_t end) {
  const std::string prefix = names[first].substr(0, names[first].find('.'));
  const bool shared = prefix.size() < names[first].size() &&
                      std::all_of(names.begin() + std::ptrdiff_t(first), names.begin() + std::ptrdiff_t(end),
                                  [&](const std::string& name) { return name.rfind(prefix + ".", 0) == 0; });
  if (shared) return prefix;
  return end - first == 1 ? names[first] : names[first] + " \xE2\x80\xA6 " + names[end - 1];
}

}  // namespace

Hmenu NewInsertNameMenu(const std::vector<std::string>& names) {
  const Hmenu menu = NewPopupMenu(0);
  const auto count = std::count_if(names.begin(), names.end(), [](const std::string& name) { return name != kNameGroupSeparator; });
  if (count <= kWholeListLines) {
    AppendNameLines(menu, names, 0, names.size());
    return menu;
  }
  // A long list: a line for each group, whose names open beside it.
  for (std::size_t first = 0; first < names.size();) {
    std::size_t end = first;
    while (end < names.size() && names[end] != kNameGroupSeparator) ++end;
    if (end > first) {
      const Hmenu group = gMenus->CreatePopupMenu();
      AppendNameLines(group, names, first, end);
      gMenus->AppendMenu(menu, MF_POPUP | MF_STRING, group, GroupTitle(names, first, end));
    }
    first = end + 1;
  }
  return menu;
}
