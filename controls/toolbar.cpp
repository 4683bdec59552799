/*
 * Fills a row of tools from two built-in tables and keeps it in step with the toolbar's width and
 * the menus. Rebuild clears the old tools and adds a set through AddTool, which places each one
 * against the right edge of the last; ChangeSize then hides those that do not fit, and
 * UpdateCommandStates enables the rest. A chosen command goes from the tool to CToolbar::DoCommand
 * and on to the target or the supervisor. Init must come first, as it sets the scale used for
 * measuring, and AddSearchField before the tools, as AddTool leaves out find commands when there
 * is a field.
 */
#include "controls/toolbar.h"

#include <cmath>
#include <cstdlib>

#include "controls/border.h"
#include "controls/data/tool_menu_commands_table.h"
#include "controls/data/tool_sets_table.h"
#include "controls/edit_text.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/tsv_table.h"
#include "platform/window/device_context.h"
#include "platform/window/system_metrics.h"
#include "platform/window/window_system.h"
#include "ui/framework/bartender.h"
#include "ui/framework/form.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/framework_tables.h"
#include "ui/framework/popup_menu.h"
#include "ui/framework/window.h"

using controls_data::kToolSetsTable;
using controls_data::kToolMenuCommandsTable;

namespace {

constexpr std::int32_t kFind = 3007, kFindAll = 3099, kModify = 3009, kFilterCommand = 3015;
constexpr std::int16_t kSearchItem = 4000, kClearSearchItem = 4001;
constexpr std::int16_t kSeparatorIcon = 5050, kViewIcon = 5021, kFindIcon = 5003;
constexpr std::int16_t kCommonSet = 128;
constexpr std::size_t kLabelBytes = 19;
// The three colour bytes are equal in both greys, so the byte order of a ColourRef makes no
// difference here.
constexpr ColourRef kLineGrey = 0x7F7F7F, kLeftLineGrey = 0xC0C0C0;

// The overflow menu's names of some tools.
std::string OverflowLabel(const std::string& label) {
  // The whole label must match, case included. Any other label only has its underscores turned
  // into spaces, so "Unit_Price" would be listed as "Unit Price".
  if (label == "Adjust") return "Cancel";
  if (label == "List") return "Print List";
  if (label == "Details") return "Print Details";
  std::string shown = label;
  for (char& c : shown)
    if (c == '_') c = ' ';
  return shown;
}

Rect ToolRect(const CToolIcon* tool) {
  return {tool->hEncl, tool->vEncl, tool->hEncl + tool->width, tool->vEncl + tool->height};
}

}  // namespace

// Scans the whole table, so the rows of a set need not be adjacent; their order in the table
// becomes the order on screen. RemoveTools also relies on this count for the common set.
std::vector<ToolSpec> ToolSetTools(std::int16_t set) {
  std::vector<ToolSpec> tools;
  for (std::size_t row = 0; row < kToolSetsTable.rows; ++row)
    if (std::atoi(kToolSetsTable.Cell(row, 0)) == set)
      tools.push_back({std::atoi(kToolSetsTable.Cell(row, 1)), static_cast<std::int16_t>(std::atoi(kToolSetsTable.Cell(row, 2))),
                       CutUTF8(kToolSetsTable.Cell(row, 3), 255)});
  return tools;
}

std::vector<std::int32_t> ToolMenuCommands(std::int16_t list) {
  std::vector<std::int32_t> commands;
  for (std::size_t row = 0; row < kToolMenuCommandsTable.rows; ++row) {
    if (std::atoi(kToolMenuCommandsTable.Cell(row, 0)) != list) continue;
    const std::string text = kToolMenuCommandsTable.Cell(row, 1);
    // The test is <= so that an empty last part still counts as an item. "3100;0" gives 3100 and
    // 0, and "3100;" gives the same two, because atoi reads the empty part as 0; positions thus
    // stay in line with the menu's items.
    for (std::size_t at = 0; at <= text.size();) {
      std::size_t end = text.find(';', at);
      if (end == std::string::npos) end = text.size();
      commands.push_back(std::atoi(text.substr(at, end - at).c_str()));
      at = end + 1;
    }
  }
  return commands;
}

// ---- Tools ----

void CToolIcon::Draw(const Rect& r) {
  // A separator is a line one pixel wide, 7 pixels in from the left of the 16 that AddTool gives
  // it. It needs the empty label as well as the icon.
  if (icon == kSeparatorIcon && label.empty()) {
    if (CWindowDC* dc = Dc()) dc->FillRect({frame.left + 7, frame.top + 4, frame.left + 8, frame.bottom - 4}, kLeftLineGrey);
    return;
  }
  CXIconPane::Draw(r);
}

bool CToolIcon::DoClick(Point point, const CMachineEvent&) {
  if (!toolbar || toolCommand == 0) return true;
  // The menus are brought up to date first, so the test below uses the command's state at the
  // moment of the click, not the state the tool was last drawn with.
  if (gBartender) gBartender->UpdateMenus();
  if (!IsMenuCommandEnabled(toolCommand)) {
    if (!HeadlessFlag) SysBeep();
    return true;
  }
  TrackPress(point);
  return true;
}

void CToolIcon::SendPressCommand(std::int32_t) {
  if (toolbar) toolbar->DoCommand(toolCommand);
}

std::int32_t CMenuToolIcon::ItemCommand(std::int16_t n) const {
  // The test for n < 1 comes first because a negative n cast to size_t would become huge. The list
  // may also be shorter than the menu when onOpen has added items; those give 0.
  if (n < 1 || static_cast<std::size_t>(n) > commands.size()) return 0;
  return commands[static_cast<std::size_t>(n - 1)];
}

bool CMenuToolIcon::DoClick(Point point, const CMachineEvent& event) {
  // Runs before the test for empty items, so the owner can fill a list that was empty until now.
  // If it stays empty, the tool acts as a plain one.
  if (onOpen) onOpen(*this);
  if (items.empty()) return CToolIcon::DoClick(point, event);
  const Hmenu menu = NewPopupMenu(0);
  AppendMenuItems(menu, items, true);
  const std::int16_t chosen = PopUpMenuSelect(menu, GetPanePopupPoint(this), checked);
  // The text has to be read before DisposeMenu, since the menu handle is finished after that.
  const std::string chosenText = chosen >= 1 ? GetMenuItemTextAt(menu, chosen) : std::string();
  DisposeMenu(menu);
  if (chosen < 1) return true;
  current = chosen;
  const std::int32_t command = ItemCommand(chosen);
  if (command == -1)
    LogMessage("Toolbar: the report \"%s\" is run from the Reports menu", chosenText.c_str());
  else if (command != 0 && toolbar)
    toolbar->DoCommand(command);
  return true;
}

// ---- The toolbar ----

std::int32_t CToolbar::S(double length) const { return static_cast<std::int32_t>(std::ceil(length * scale - 1e-9)); }

void CToolbar::Init(CView* enclosure, CForm* window, std::int16_t w, std::int16_t h, std::int32_t left, std::int32_t top,
                    double interfaceScale) {
  form = window;
  scale = interfaceScale;
  InitPane(enclosure, window, w, h, left, top, 5, 2);
  drawsOwnBackground = true;
  wantsClicks = true;
  firstTool = 1;
  // Uses scale, so it must follow the assignment above. compact is read here too and has to be set
  // before Init; at scale 1.25 the normal width is 57 * 1.25 = 71.25, rounded up to 72.
  toolWidth = S(compact ? 51 : 57);
}

// Removes from the end, keeping as many tools at the front as the common set has rows. This works
// because Rebuild puts the common tools before all others.
void CToolbar::RemoveTools(bool keepCommon) {
  std::size_t keep = 0;
  if (keepCommon) keep = ToolSetTools(kCommonSet).size();
  while (tools.size() > keep) {
    CToolIcon* tool = tools.back();
    tools.pop_back();
    // The tool's area is read and invalidated while the tool still exists. It has left the vector
    // already, so the list does not hold a disposed tool.
    InvalidateRect(ToolRect(tool));
    tool->Dispose();
  }
  hiddenTools = 0;
  overflow = {};
}

void CToolbar::Rebuild(std::int16_t set, bool withCommon, bool withFilterMenu) {
  // Asking again for what is shown changes nothing, so pointers to the tools stay valid. After any
  // real rebuild, pointers to the replaced tools are dead.
  if (set == currentSet && (withCommon ? kCommonSet : 0) == commonSet) return;
  // The empty text before the colon sends AddTool into its search field branch, and "/" is no
  // digit, so the menu starts without items.
  if (withFilterMenu && !filterMenu && searchField) AddTool(5000, kFilterCommand, ":/");
  // The common tools survive only if they are shown now and wanted again; otherwise all tools go
  // and the common set, if wanted, is added afresh.
  const bool keepCommon = withCommon && commonSet == kCommonSet;
  RemoveTools(keepCommon);
  if (!keepCommon) Refresh();
  if (withCommon && tools.empty()) {
    commonSet = kCommonSet;
    AddToolSet(kCommonSet);
  } else if (!keepCommon) {
    commonSet = 0;
  }
  currentSet = set;
  AddToolSet(set);
  // RemoveTools has disposed the script tools with the rest, so they are made again from their
  // specifications, after the set's own tools.
  for (const ToolSpec& tool : scriptTools) AddTool(tool.icon, tool.command, tool.title);
  Relayout();
  UpdateCommandStates();
}

void CToolbar::AddToolSet(std::int16_t set) {
  for (const ToolSpec& tool : ToolSetTools(set)) AddTool(tool.icon, tool.command, tool.title);
}

CToolIcon* CToolbar::AddTool(std::int16_t iconNumber, std::int32_t command, const std::string& titleText) {
  std::string title = titleText;
  // With a search field, kFind is dropped whatever its icon, but kFindAll stays when it carries
  // kFindIcon. Callers must expect null for a dropped tool.
  if (searchField && (command == kFind || (command == kFindAll && iconNumber != kFindIcon))) return nullptr;
  if (command == kModify && (readOnly || (form && form->readOnly))) {
    iconNumber = kViewIcon;
    title = "View";
  }
  // "Adjust:1" becomes a menu tool labelled "Adjust" with the items and commands of list 1; a
  // title without a colon makes a plain tool.
  const std::size_t colon = title.find(':');
  const bool menuTool = colon != std::string::npos;
  std::string label = menuTool ? CutUTF8(title.substr(0, colon), 255) : title;

  CToolIcon* tool = nullptr;
  if (menuTool) {
    auto* menu = new CMenuToolIcon;
    const std::string digits = title.substr(colon + 1);
    if (!digits.empty() && digits[0] >= '0' && digits[0] <= '9') {
      const auto entry = static_cast<std::int16_t>(std::atoi(digits.c_str()));
      menu->items = ToolbarMenuItemList(entry);
      menu->commands = ToolMenuCommands(entry);
    }
    tool = menu;
  } else {
    tool = new CToolIcon;
  }
  tool->toolbar = this;
  tool->iconNumber = iconNumber;
  tool->toolCommand = command;
  tool->command = static_cast<std::uint32_t>(command);
  tool->icon = iconNumber;
  // Only the stored label is cut. The width below is measured from the full title, including a
  // colon and list number.
  tool->label = CutUTF8(label, kLabelBytes);

  auto* menu = dynamic_cast<CMenuToolIcon*>(tool);
  if (menu && label.empty() && searchField) {
    // Inside the search field, before its text.
    menu->inSearchField = true;
    Rect text{searchField->hEncl, searchField->vEncl, searchField->hEncl + searchField->width,
              searchField->vEncl + searchField->height};
    // At scale 1 the text moves 23 to the right and loses 15 in width, so its right edge moves 8
    // to the right. AddSearchField left 16 there, so 8 remain inside the frame.
    searchField->hEncl = text.left + S(23);
    searchField->width = static_cast<std::int16_t>(text.Width() - S(15));
    // Resize enters the field in its enclosure again: out first, so that it is there once
    // (twice, the toolbar would dispose it twice).
    if (subviews) subviews->Remove(searchField);
    searchField->Resize();
    const std::int32_t left = searchFrame ? searchFrame->hEncl + S(3) : text.left;
    const std::int32_t top = searchFrame ? searchFrame->vEncl + S(4) : text.top;
    tool->InitPane(this, this, static_cast<std::int16_t>(S(23)), static_cast<std::int16_t>(S(16)), left, top, 1, 2);
    tool->centred = true;
    tool->wantsClicks = true;
    // The filter tool is remembered here and not put in tools, so rebuilding and narrowing leave
    // it alone, and Rebuild can see that it exists.
    filterMenu = menu;
    return tool;
  }

  std::int32_t left = tools.empty() ? S(5) : tools.back()->hEncl + tools.back()->width;
  // For a height of 68 at scale 1 this gives (68 - 40) / 2 = 14, then 16 with the 2 added below
  // for taller bars.
  std::int32_t top = (height - S(40)) / 2;
  if (height > S(43)) top += 2;
  std::int32_t toolHeight = S(32) + S(14);
  std::int32_t w = toolWidth;
  // Long titles widen a tool only while toolWidth has its default. At scale 1, 17 bytes add 17 *
  // 10 - 70 = 100 for a width of 157, or 17 * 8 - 56 = 80 in compact form; 8 bytes add nothing.
  if (title.size() > 8 && toolWidth == S(compact ? 51 : 57))
    w += compact ? S((double(title.size()) * 8 - 56)) : S((double(title.size()) * 10 - 70));
  if (title.empty() && command == 0) {
    w = S(20);
    toolHeight = S(40);
  }
  if (iconNumber == kSeparatorIcon) {
    w = 16;
    // CToolIcon::Draw draws the line only for an empty label, so any title from the table is
    // dropped.
    tool->label.clear();
  }
  tool->InitPane(this, this, static_cast<std::int16_t>(w), static_cast<std::int16_t>(toolHeight), left, top, 0, 2);
  tool->wantsClicks = true;
  tool->pressFeedback = true;
  tools.push_back(tool);
  tool->Refresh();
  return tool;
}

void CToolbar::AddSearchField(std::int32_t w) {
  if (!form || searchField) return;
  FormItemSpec frameSpec;
  frameSpec.kind = 9;
  frameSpec.flags = kItemVisible | kItemEnabled;
  frameSpec.framePat = 101;
  frameSpec.fillPat = 20;
  frameSpec.hSizing = 1;
  frameSpec.vSizing = 2;
  // In a bar 68 high at scale 1 the frame's top is 25. In one 40 high, 25 would exceed 40 - 22 =
  // 18, so the frame is centred at 9.
  const std::int32_t right = width - S(20), top = S(25) > height - S(22) ? (height - S(22)) / 2 : S(25);
  frameSpec.bounds = {right - S(w), top, right, top + S(22)};
  searchFrame = new CXBorder;
  searchFrame->InitFromItem(this, *form, frameSpec);

  FormItemSpec textSpec;
  textSpec.kind = 8;
  textSpec.flags = kItemVisible | kItemEnabled;
  textSpec.text = "*";
  textSpec.hSizing = 1;
  textSpec.vSizing = 2;
  textSpec.bounds = {frameSpec.bounds.left + S(21), top + S(3), right - S(16), top + S(3) + S(16)};
  searchField = new CXEditText;
  searchField->InitFromItem(this, *form, textSpec, kSearchItem);
  searchField->maxLength = 255;
  ++firstTool;
}

void CToolbar::UpdateCommandStates() {
  if (tools.empty() || firstTool == 999) return;
  // The menu states are those of the target's chain: only worth reading while this
  // window holds the target.
  if (!gBartender || !form || !gGopher || !gGopher->IsInChain(form)) return;
  // One update serves all the tools in the loop. Tools with command 0 keep the state they have.
  gBartender->UpdateMenus();
  for (CToolIcon* tool : tools)
    if (tool->toolCommand != 0) tool->SetEnabled(IsMenuCommandEnabled(tool->toolCommand));
}

CToolIcon* CToolbar::FindToolByItem(std::int16_t iconNumber) const {
  if (firstTool == 999) return nullptr;
  for (CToolIcon* tool : tools)
    if (tool->iconNumber == iconNumber) return tool;
  return nullptr;
}

CToolIcon* CToolbar::FindToolByCommand(std::int32_t command) const {
  for (CToolIcon* tool : tools)
    if (tool->toolCommand == command) return tool;
  return nullptr;
}

// Walks back from the right to the first tool still shown. If all are hidden, the left edge of the
// first tool stands in, which is where the chevron is.
std::int32_t CToolbar::GetToolsRight() const {
  for (auto it = tools.rbegin(); it != tools.rend(); ++it)
    if ((*it)->shown) return (*it)->hEncl + (*it)->width;
  if (!tools.empty()) return tools.front()->hEncl;
  return searchFrame ? SearchFrameLeft() + searchFrame->width : 0;
}

std::int32_t CToolbar::SearchFrameLeft() const {
  // Following the toolbar's size moves a pane's origin, not where it was first placed.
  return searchFrame ? searchFrame->frame.left + originH - searchFrame->originH : 0;
}

void CToolbar::Relayout() { ChangeSize({0, 0, 0, 0}, true); }

void CToolbar::ChangeSize(const Rect& delta, bool redraw) {
  // The base class goes first, because the limit below must come from the new width.
  CPane::ChangeSize(delta, redraw);
  const std::int32_t limit = searchFrame ? SearchFrameLeft() - S(22) : width - S(30);
  hiddenTools = 0;
  overflow = {};
  // Going from right to left, each hidden tool overwrites overflow, which ends as the place of the
  // leftmost one. Hidden tools keep their positions, so widening the bar shows them again where
  // they were.
  for (auto it = tools.rbegin(); it != tools.rend(); ++it) {
    CToolIcon* tool = *it;
    if (tool->hEncl + tool->width > limit) {
      if (tool->shown) tool->Hide();
      ++hiddenTools;
      overflow = ToolRect(tool);
    } else if (!tool->shown) {
      tool->Show();
    }
  }
  if (laidOut) laidOut();
  if (redraw) Refresh();
}

// OverflowItems and OverflowCommand both number their lines by this order, so line n of the menu
// is the tool whose command is sent.
std::vector<CToolIcon*> CToolbar::HiddenTools() const {
  std::vector<CToolIcon*> hidden;
  for (CToolIcon* tool : tools)
    if (!tool->shown) hidden.push_back(tool);
  return hidden;
}

std::string CToolbar::OverflowItems() const {
  std::string list;
  for (CToolIcon* tool : HiddenTools()) {
    if (!list.empty()) list += ';';
    if (!tool->Enabled()) list += '(';
    list += OverflowLabel(tool->label);
  }
  return list;
}

std::int32_t CToolbar::OverflowCommand(std::int16_t n) const {
  const std::vector<CToolIcon*> hidden = HiddenTools();
  if (n < 1 || static_cast<std::size_t>(n) > hidden.size()) return 0;
  // A hidden menu tool is a single line here and sends its own command, not one from its list.
  return hidden[static_cast<std::size_t>(n - 1)]->toolCommand;
}

bool CToolbar::DoClick(Point point, const CMachineEvent&) {
  if (hiddenTools == 0 || !overflow.Contains(point)) return false;
  const Hmenu menu = NewPopupMenu(0);
  AppendMenuItems(menu, OverflowItems(), true);
  const std::int16_t chosen = PopUpMenuSelect(menu, LocalToScreen({overflow.left, overflow.bottom}), 0);
  DisposeMenu(menu);
  // A menu left without a choice gives a number below 1, for which OverflowCommand returns 0 and
  // nothing is sent.
  if (const std::int32_t command = OverflowCommand(chosen)) DoCommand(command);
  return true;
}

void CToolbar::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // If the toolbar were the target, passing the command to it would call this method without end.
  // In that case, and for a target directly under the toolbar, the command goes to the supervisor.
  if (gGopher && gGopher != this && gGopher->supervisor != this) {
    gGopher->DoCommand(command, a, b);
    return;
  }
  if (supervisor) supervisor->DoCommand(command, a, b);
}

void CToolbar::Draw(const Rect&) {
  CWindowDC* dc = Dc();
  if (!dc) return;
  Rect area = frame;
  if (bottomLine) area.bottom -= 1;
  dc->FillRect(area, gWindowSystem->GetSysColor(COLOR_BTNFACE));
  if (bottomLine) dc->FillRect({frame.left, frame.bottom - 1, frame.right, frame.bottom}, kLineGrey);
  if (leftLine) dc->FillRect({frame.left, frame.top, frame.left + 1, frame.bottom}, kLeftLineGrey);
  if (hiddenTools > 0) {
    dc->SetTextColor(kLineGrey);
    dc->TextOut({overflow.left + 4, overflow.top + S(8)}, "\xC2\xBB");
  }
}

void CToolbar::AddScriptTool(std::int16_t icon, std::int32_t command, const std::string& title) {
  // Stored as well as added, so that Rebuild can make the tool again. ToolSpec takes the command
  // first, AddTool the icon.
  scriptTools.push_back({command, icon, title});
  AddTool(icon, command, title);
  Relayout();
  Refresh();
}

bool CToolbar::ToolTitle(std::int32_t command, std::string& title) const {
  // The first tool with the command wins, so a set's tool comes before a script's with the same
  // number. Without a match, title is left as it was.
  const CToolIcon* tool = FindToolByCommand(command);
  if (!tool) return false;
  title = tool->label;  // the handler's name: at most 19 bytes, as the tool keeps it
  return true;
}

// The toolbar comes back without tools or search field; script tools are added afterwards through
// AddScriptTool.
MFormToolbar* MakeFormToolbar(CForm& form, const Rect& band) {
  auto* toolbar = new CToolbar;
  toolbar->Init(form.window, &form, static_cast<std::int16_t>(band.Width()), static_cast<std::int16_t>(band.Height()),
                band.left, band.top, form.scale);
  toolbar->Refresh();
  return toolbar;
}
