// The toolbar across the top of list, enquiry, designer and other windows: a row of icon
// tools with labels from a built-in table of tool sets (data/tool_sets.tsv), menu tools
// whose items are the pop-down lists (titles "label:n"), an optional search field at the
// right end (item 4000) and, when the window is too narrow, the last tools hidden behind
// a chevron "»" whose menu lists them. Tools follow their commands' menu states and send
// their commands into the window's chain of command. Lengths are given at 100 % and
// scaled by the interface scale, rounded up. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "controls/icon_pane.h"
#include "ui/framework/form_toolbar.h"
#include "ui/framework/pane.h"

class CForm;
class CToolbar;
class CXBorder;
class CXEditText;

// One tool of the table.
struct ToolSpec {
  std::int32_t command = 0;
  std::int16_t icon = 0;
  std::string title;
};
// The tools of a set in order; none for an unknown set.
std::vector<ToolSpec> ToolSetTools(std::int16_t set);
// The commands of pop-down list n, one per item (-1 a report by name, 0 a separator).
std::vector<std::int32_t> ToolMenuCommands(std::int16_t list);

class CToolIcon : public CXIconPane {
 public:
  CToolbar* toolbar = nullptr;
  std::int16_t iconNumber = 0;
  std::int32_t toolCommand = 0;
  // A click on a tool whose command is disabled beeps; else the command goes to the
  // toolbar.
  bool DoClick(Point point, const CMachineEvent& event) override;
  void Draw(const Rect& r) override;

 protected:
  // A release inside sends the tool's command to the toolbar.
  void SendPressCommand(std::int32_t x) override;
};

class CMenuToolIcon : public CToolIcon {
 public:
  std::string items;                   // ';'-separated, "(-" separators
  std::vector<std::int32_t> commands;  // by item position
  std::int16_t current = 1;
  std::int16_t checked = 0;  // the item shown with a radio mark (1-based; 0 none)
  bool inSearchField = false;
  // Called as the menu opens, so that its owner can bring the items up to date (a list
  // window adds its saved column views).
  std::function<void(CMenuToolIcon&)> onOpen;
  // Shows the items under the tool; the chosen item's command goes to the toolbar (-1:
  // the report of the item's name; none: the tool's own command).
  bool DoClick(Point point, const CMachineEvent& event) override;
  // The command of item n (1-based): 0 for none.
  std::int32_t ItemCommand(std::int16_t n) const;
};

class CToolbar : public CPane, public MFormToolbar {
 public:
  CForm* form = nullptr;
  std::int16_t currentSet = 0, commonSet = 0;
  std::int16_t firstTool = 1;  // 999 freezes command-state updates
  std::int32_t toolWidth = 0;
  double scale = 1.0;
  bool compact = false, bottomLine = true, leftLine = false;
  bool readOnly = false;       // shows Modify as "View"
  CXBorder* searchFrame = nullptr;
  CXEditText* searchField = nullptr;
  CMenuToolIcon* filterMenu = nullptr;
  std::vector<CToolIcon*> tools;  // the tools in order (the filter menu tool excluded)
  std::int32_t hiddenTools = 0;
  Rect overflow{};             // where the chevron is drawn and clicked
  // Called when a change of size has laid the tools out again (what stands beside them
  // follows).
  std::function<void()> laidOut;

  void Init(CView* enclosure, CForm* window, std::int16_t width, std::int16_t height, std::int32_t left,
            std::int32_t top, double interfaceScale);
  void Rebuild(std::int16_t set, bool withCommon, bool withFilterMenu);
  void AddToolSet(std::int16_t set);
  CToolIcon* AddTool(std::int16_t icon, std::int32_t command, const std::string& title);
  void AddSearchField(std::int32_t width);
  // Enables each tool as its command is in the menu bar, brought up to date for the
  // target; nothing while the target lies in another window.
  void UpdateCommandStates();
  CToolIcon* FindToolByItem(std::int16_t icon) const;
  CToolIcon* FindToolByCommand(std::int32_t command) const;
  // The right edge of the last tool shown (of the search field without tools; 0 without
  // either): the tools hidden for want of room leave theirs.
  std::int32_t GetToolsRight() const;
  // The search field's frame's left edge in the toolbar as it stands now: it keeps to the
  // toolbar's right edge as the toolbar narrows or widens (0 without one).
  std::int32_t SearchFrameLeft() const;
  void Relayout();
  // The overflow menu's item list: the hidden tools in order, disabled ones marked "(".
  std::string OverflowItems() const;
  // The command of overflow menu line n (1-based); 0 for none.
  std::int32_t OverflowCommand(std::int16_t n) const;

  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void ChangeSize(const Rect& delta, bool redraw) override;
  void Draw(const Rect& r) override;

  std::int32_t S(double length) const;  // a scaled length, rounded up

  // A form's toolbar (CForm::InsertToolbar): script buttons are tools laid out at the end,
  // and come back after every rebuild of the set.
  void AddScriptTool(std::int16_t icon, std::int32_t command, const std::string& title) override;
  bool ToolTitle(std::int32_t command, std::string& title) const override;
  std::vector<ToolSpec> scriptTools;

 private:
  void RemoveTools(bool keepCommon);
  std::vector<CToolIcon*> HiddenTools() const;
};

// The toolbar of a form's band (window coordinates), the form's scale; what the program
// installs as the form toolbar maker (form.h).
MFormToolbar* MakeFormToolbar(CForm& form, const Rect& band);
