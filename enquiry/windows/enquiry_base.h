// CEnquiryBase: what the enquiry windows share over CForm. The tab strip that replaces the
// FORM's tab item and carries the window kind's tab table (data/enquiry_tabs.tsv); the
// pane that takes Home, End, Page Up and Page Down; Return pressing the default button
// (Calculate Now) instead of accepting; leaving an edited code field calculating; closing
// without asking to save; and the tab chosen by name for links and scripts. Main thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "ui/framework/form.h"

class CSelection;
class CToolbar;

class CTabPane;

// The commands the tab strips send, in tab order.
constexpr std::uint32_t kFirstTabCommand = 125320;

// One tab of a strip: its title, command and picture (0 none).
struct EnquiryTab {
  std::string title;
  std::uint32_t command = 0;
  std::uint16_t picture = 0;
};
// The tabs of a window kind ("account", "stock-pending", "stock-historic").
std::vector<EnquiryTab> EnquiryTabs(const std::string& kind);

// The command of the tab a name asks for (0 none): what follows the first '/' of the name,
// compared with each title ignoring letter case ("@text@" matches a title holding text).
std::uint32_t TabCommandByName(const std::vector<EnquiryTab>& tabs, const std::string& name);

// Whether an enquiry has calculated with a typed code in this run of the program: from
// then on leaving an emptied code field recalculates too.
bool CalculatedWithCode();
void SetCalculatedWithCode(bool on = true);

// A chart point's drill-down: this plus the point's offset from the chart's first period.
constexpr std::int16_t kChartPointBase = 10000;

class CEnquiryBase : public CForm {
 public:
  CTabPane* tabs = nullptr;
  std::uint32_t frontTab = kFirstTabCommand;
  CPane* displayPane = nullptr;  // takes Home, End, Page Up and Page Down; null on a chart tab
  std::int16_t lastItemHit = 0;

  // Installs the strip in the item's place with the window kind's tabs.
  CPane* InstallTabs(const FormItemSpec& spec, std::int16_t item, const std::string& kind);
  // Puts the kind's titles on the strip (the stock enquiry's two modes).
  void RetitleTabs(const std::string& kind);

  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  bool ConfirmClose(bool quitting) override;
  bool ValidateField(std::int16_t item) override;
  // Return presses the default button: an enquiry has nothing to accept.
  void HitDefaultButton() override;

  // Drill-down to one period's lines (nothing here); the chart gives kChartPointBase + the
  // point's offset from its first period.
  virtual void ShowPeriodMovements(std::int16_t) {}
  // Whether the code still names a record.
  virtual bool CodeExists(const std::string&) { return false; }
  // Brings the tab a name asks for to the front; nothing without a match.
  void SelectTabByName(const std::string& name);
  // Shows the code the opener left for the window kind.
  virtual void ShowRequested() {}
  // The code field whose leaving calculates (0 none).
  virtual std::int16_t CodeItem() const { return 0; }
  // Installs the window's tool strip in the item's place.
  CToolbar* InstallToolbar(const FormItemSpec& spec);

 protected:
  std::vector<EnquiryTab> mTabs;
};

// Brings the open window of a kind forward with the code its opener left, or makes a new one
// with `make` and opens it on its FORM; none without a document or when the FORM fails.
CEnquiryBase* OpenEnquiryWindow(CEnquiryBase* open, CEnquiryBase* (*make)(), std::int16_t formId, bool forceNew);

// What the list window in front highlights when it lists one of the tables (null otherwise,
// or with nothing highlighted), and which table that is; an enquiry opened over a list
// shows what the list highlights.
Owned<CSelection> FrontListHighlighted(std::initializer_list<std::int16_t> tables, std::int16_t& table);
// The text of field of the one record of highlighted ("" unless exactly one).
std::string OneHighlightedText(CSelection& highlighted, std::int16_t table, std::int16_t field);

// The transaction of the first of the detail lines, when the user's security level lets
// them see it; null otherwise.
Owned<CSelection> ParentTransactionOf(CSelection& lines);
// Modify Records of a movements list: brings forward the window already open on the
// transaction, else opens the transaction window on it (modeless when the preferences
// allow). False (and a beep outside headless mode) when there is no transaction.
bool OpenTransactionWindowOn(Owned<CSelection> transaction);
