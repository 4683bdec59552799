/*
 * Turns the text of a link into an action and a record of what happened. The text is split into
 * code, parameter and tip; the code is looked up in a map built from the link table; the origin is
 * checked; then the row's kind picks the route: through the menu test, straight to dispatch, to
 * the front window, to a list and its tab, to a new record, or to a branch of its own for the
 * code. The helpers write their results into one LinkOutcome passed by reference, so an action
 * that was turned down shows as fields left at their defaults.
 */
#include "app/link_commands.h"

#include <cstdlib>
#include <filesystem>
#include <map>

#include "app/command_dispatch.h"
#include "app/data/link_commands_table.h"
#include "app/document_commands.h"
#include "app/menu_state.h"
#include "controls/manual_window.h"
#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "documents/sample_document.h"
#include "enquiry/analysiswin/navigator_window.h"
#include "enquiry/windows/customer_sales_enquiry.h"
#include "enquiry/windows/item_sales_enquiry.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "dialogs/tabbed_file_list.h"
#include "platform/external_process.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "reports/run/report_run.h"
#include "shell/evaluate_command.h"
#include "storage/file_spec.h"
#include "storage/special_folders.h"
#include "ui/framework/bartender.h"
#include "ui/framework/bureaucrat.h"
#include "ui/framework/item_help.h"

using app_data::kLinkCommandsTable;

namespace {

// Reads exactly four bytes, so a shorter text must be padded first. The casts to an unsigned byte
// keep a character above 0x7F from being sign-extended over the higher bytes. "lici" becomes
// 0x6C696369.
FourCharCode Code(const char* text) {
  return FourCharCode(std::uint8_t(text[0])) << 24 | FourCharCode(std::uint8_t(text[1])) << 16 |
         FourCharCode(std::uint8_t(text[2])) << 8 | FourCharCode(std::uint8_t(text[3]));
}

// One row of the link table. Only "safe" rows may be run from a document's own text; "refresh"
// rows make the Navigator reload after the action.
struct LinkRow {
  std::string kind;
  std::int32_t command = 0;
  std::int32_t tab = 0;
  std::int32_t shown = 0;  // this program's navigator row for the tab
  bool refresh = false;
  bool safe = false;
};

// Builds the map on the first call and never changes it afterwards, so the returned pointer stays
// valid. An unknown code gives nullptr and leaves name untouched.
const LinkRow* FindLink(FourCharCode code, std::string* name) {
  static const std::map<FourCharCode, std::pair<std::string, LinkRow>> rows = [] {
    std::map<FourCharCode, std::pair<std::string, LinkRow>> table;
    const TsvTable& t = kLinkCommandsTable;
    for (std::size_t r = 0; r < t.rows; ++r) {
      const char* code = t.Cell(r, t.Column("code"));
      LinkRow row;
      row.kind = t.Cell(r, t.Column("kind"));
      row.command = std::atoi(t.Cell(r, t.Column("command")));
      row.tab = std::atoi(t.Cell(r, t.Column("tab")));
      row.shown = std::atoi(t.Cell(r, t.Column("shown")));
      // Only the exact word "yes" counts. Any other cell, an empty one included, leaves the flag
      // false, which for "safe" means that documents are refused the code.
      row.refresh = std::string(t.Cell(r, t.Column("refresh"))) == "yes";
      row.safe = std::string(t.Cell(r, t.Column("safe"))) == "yes";
      // Were a code listed twice, the later row would replace the earlier one.
      table[Code(code)] = {code, row};
    }
    return table;
  }();
  const auto found = rows.find(code);
  if (found == rows.end()) return nullptr;
  if (name) *name = found->second.first;
  return &found->second.second;
}

// The text less a trailing incomplete UTF-8 sequence (the parameter was cut at a "~").
void DropPartialUTF8(std::string& text) {
  // Steps back over at most four continuation bytes (10xxxxxx), so that lead - 1 is the index of
  // the byte before them. For "ab\xE2\x82" lead goes from 4 to 3 and text[2] is 0xE2.
  std::size_t lead = text.size();
  while (lead > 0 && text.size() - lead < 4 && (std::uint8_t(text[lead - 1]) & 0xC0) == 0x80) --lead;
  // The text is empty or holds nothing but continuation bytes, so there is no lead byte to measure
  // against and it stays as it is.
  if (lead == 0) return;
  const std::uint8_t first = std::uint8_t(text[lead - 1]);
  const std::size_t length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  // Cuts only when fewer bytes are present than the lead byte promises: "ab\xE2\x82" has 2 of 3
  // and becomes "ab", while "ab\xC3\xA9" has 2 of 2 and is kept.
  if (text.size() - (lead - 1) < length) text.resize(lead - 1);
}

// Codes whose parameter is not cut at "~", since a file name may contain that character.
bool IsPathCode(FourCharCode code) {
  for (const char* path : {"form", "revl", "samp", "shel", "tuto"})
    if (code == Code(path)) return true;
  return false;
}

// A parameter that names a file inside its folder: no separators, no parent steps.
bool PlainName(const std::string& name) {
  // Without separators the name is a single path component, so only the exact names "." and ".."
  // need refusing; "a..b" passes. An empty name is refused too, so a caller that allows one must
  // test for it first.
  return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name != "." && name != "..";
}

// Works only on a list that is already open, so callers run the list's command first. With no tab
// to show, or no open list, outcome.tab stays 0.
void SelectListTab(std::int32_t list, std::int32_t shown, LinkOutcome& outcome) {
  if (shown == 0) return;
  if (CTabbedFileList* open = OpenedListWindow(list)) {
    open->SelectTab(shown);
    outcome.tab = shown;
  }
}

void Menu(std::int32_t command, LinkOutcome& outcome) {
  if (RunEnabledAppCommand(command)) outcome.command = command;
  else outcome.disabled = true;
}

// The manual and tutorial: files of the program's installed manual, opened by the desktop.
void OpenManualFile(const std::string& name, LinkOutcome& outcome) {
  // Checked before the name is joined to the folder. A refused name is only logged; the alert
  // below is kept for a well-formed name that is not there.
  if (!PlainName(name)) {
    LogMessage("[ERROR] refused manual file \"%s\"", name.c_str());
    return;
  }
  const std::string folder = ManualFolder();
  const std::string path = folder + "/" + name;
  std::error_code error;
  // An empty folder would turn the path into "/name" at the root, hence its own test. The
  // error_code form reports a failed lookup as false instead of throwing.
  if (folder.empty() || !std::filesystem::is_regular_file(path, error)) {
    const std::string detail = "\"" + name + "\" is not installed with the program.";
    RunAlertDialog("Manual not installed", detail.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return;
  }
  if (OpenWithDesktop(path)) outcome.opened = path;
  else DoAlert("Sorry, the desktop had a problem opening the file", path.c_str(), 0, nullptr, kDefaultButtons,
               nullptr, nullptr, 0);
}

// 'prdi', 'oduc', 'odud', 'xdis': the Transactions list on a tab, narrowed further.
void NarrowedTransactions(const std::string& name, const LinkRow& row, LinkOutcome& outcome) {
  // The tab is selected even if the menus disabled the command, provided the list was already
  // open.
  Menu(row.command, outcome);
  SelectListTab(row.command, row.shown, outcome);
  LogMessage("[INFO] link %s: the list shows the whole tab", name.c_str());
}

// Handles the rows whose kind has no general route, by code name. An early return leaves the
// outcome as it stands, and the caller still does the row's refresh.
void Special(const std::string& name, const LinkRow& row, const std::string& parameter, const std::string& tip,
             LinkOutcome& outcome) {
  if (name == "beep") {
    if (!HeadlessFlag) SysBeep();
  } else if (name == "conn") {
    if (!DocumentIsOpen() && !DocumentHooks().IsServerClient()) Menu(row.command, outcome);
  } else if (name == "aprf" || name == "pref") {
    Menu(row.command, outcome);
  } else if (name == "cuen" || name == "pren") {
    // The privilege depends on the parameter, and is tested before the request below, so a refusal
    // leaves neither a request nor a command behind.
    if (name == "pren" && !CheckPrivilege(parameter.empty() ? 98 : 99, false)) return;
    // A parameter asks for the purchases.
    if (!parameter.empty()) (name == "pren" ? RequestItemSales : RequestCustomerSales)("", nullptr, true);
    Menu(row.command, outcome);
  } else if (name == "curr" || name == "new$") {
    if (!gGlobal->Boolean(kBooleanMultiCurrencyEnabled)) {
      outcome.tipShown = "Multi-currency is not enabled in the Preferences#";
      ShowCoachTip(outcome.tipShown, 0);
    } else if (name == "curr") {
      Menu(row.command, outcome);
    } else {
      outcome.newRecord = NewRecordInList(row.command, 0);
      outcome.command = row.command;
    }
  } else if (name == "liac") {
    // The Accounts list, on the view whose title the parameter gives.
    Menu(row.command, outcome);
    CTabbedFileList* open = OpenedListWindow(row.command);
    // A parameter starting with "[" is not taken as a title. Otherwise the title must match
    // exactly, and the matching tab's own command is what gets selected; without a match the list
    // keeps its view.
    if (open && !parameter.empty() && parameter[0] != '[') {
      for (const ListWindowTab& tab : open->Kind().tabs)
        if (tab.command != 0 && tab.text == parameter) SelectListTab(row.command, tab.command, outcome);
    }
  } else if (name == "exec") {
    // The privilege is checked before the expression is evaluated. A failed evaluation is only
    // logged and does not show in the outcome.
    if (!CheckPrivilege(kScriptingPrivilege, false)) return;
    const EvaluationReply reply = EvaluateForReply(parameter);
    if (!reply.success) LogMessage("[INFO] link exec: %s", reply.text.c_str());
  } else if (name == "oURL") {
    Str255 text = {0};
    StringToPStr(parameter, text);
    if (OpenURL(text, 2)) outcome.opened = parameter;
  } else if (name == "revl") {
    // Only the containing folder is shown; nothing is run.
    const std::filesystem::path path(parameter);
    // A relative path is ignored. For "/tmp/a~b~c" the desktop is given "/tmp".
    if (path.is_absolute() && OpenWithDesktop(path.parent_path().string())) outcome.opened = path.parent_path();
  } else if (name == "prep") {
    if (!CheckPrivilege(kScriptingPrivilege, false)) return;
    if (!RunReportFile(parameter, nullptr, nullptr)) {
      Str255 pending = {0};
      StringToPStr(parameter, pending);
      ErrorAlert(4, 167);
    }
  } else if (name == "shel") {
    OpenManualFile(parameter, outcome);
  } else if (name == "tuto") {
    OpenManualFile(parameter.empty() ? "Brantovale Tutorial.pdf" : parameter, outcome);
  } else if (name == "samp") {
    // An empty parameter is passed on to OpenSampleDocument; only a name that was given has to be
    // plain.
    if (!parameter.empty() && !PlainName(parameter)) return;
    if (OpenSampleDocument(parameter, [](const std::string& path) { return OpenDocumentCommand(path); }))
      outcome.opened = SampleDocumentPath(parameter);
  } else if (name == "prdi" || name == "oduc" || name == "odud" || name == "xdis") {
    NarrowedTransactions(name, row, outcome);
  } else if (name == "call") {
    Menu(row.command, outcome);
    SelectListTab(row.command, row.shown, outcome);
  } else if (name == "nejn" || name == "nejs") {
    outcome.newRecord = NewRecordInList(row.command, row.shown);
    outcome.command = row.command;
    outcome.tab = row.shown;
  } else if (name == "neac") {
    outcome.newRecord = NewRecordInList(row.command, 0);
    outcome.command = row.command;
  } else if (name == "neme") {
    // Dispatched once here and again inside NewRecordInList. If this first call opens the list,
    // NewRecordInList finds it open and does not close it afterwards.
    DispatchAppCommand(row.command);
    outcome.newRecord = NewRecordInList(row.command, 0);
    outcome.command = row.command;
  } else if (name == "page") {
    // The Navigator shows the first panel whose name begins with the parameter.
    if (CNavigator6* navigator = NavigatorWindow()) navigator->ShowNavigatorPanel(parameter + "@");
  } else if (name == "refr") {
    if (CNavigator6* navigator = NavigatorWindow()) navigator->RequestNavigatorReload();
  } else if (name == "scbi") {
    if (CNavigator6* navigator = NavigatorWindow()) navigator->ChooseNavigatorBackground();
  } else if (name == "vhbi") {
    if (CNavigator6* navigator = NavigatorWindow()) navigator->RemoveNavigatorBackground();
  } else {
    // The script editor, preview and plug-in codes act on windows this program
    // does not have yet; without them they do nothing, as they do when those are closed.
    LogMessage("[INFO] link %s: nothing to act on", name.c_str());
  }
  (void)tip;
}

}  // namespace

std::size_t ParseLinkCommand(const std::string& text, FourCharCode& code, std::string* parameter, std::string* tip) {
  std::string rest = text;
  if (!rest.empty() && rest[0] == '"') rest.erase(0, 1);
  // The zeros pad a short code, so "ab" becomes 'a', 'b', 0, 0 and Code can still read four bytes.
  char four[4] = {0, 0, 0, 0};
  for (std::size_t i = 0; i < 4 && i < rest.size(); ++i) four[i] = rest[i];
  code = Code(four);
  rest.erase(0, std::min<std::size_t>(4, rest.size()));
  std::string param;
  if (!rest.empty() && rest[0] == ':') {
    rest.erase(0, 1);
    if (IsPathCode(code)) {
      param = rest;
      rest.clear();
    } else {
      const std::size_t tilde = rest.find('~');
      // Without a "~" the position is npos and substr takes the whole rest.
      param = rest.substr(0, tilde);
      rest = tilde == std::string::npos ? std::string() : rest.substr(tilde);
      // Only a cut made here can split a character, so an uncut parameter is left alone.
      if (tilde != std::string::npos) DropPartialUTF8(param);
    }
  }
  // Measured before the "~" is removed: "lici~Purchase invoices" answers 18, one more than the
  // tip's 17 characters. Text that follows the code without ":" or "~" also ends up as the tip.
  const std::size_t left = rest.size();
  if (!rest.empty() && rest[0] == '~') rest.erase(0, 1);
  if (parameter) *parameter = param;
  if (tip) *tip = rest;
  return left;
}

bool RunEnabledAppCommand(std::int32_t command) {
  bool enabled;
  if (gBartender) {
    // The menu update answers through this field: it is back at 0 afterwards when the command was
    // found enabled. Since 0 is the answer, it cannot be the command asked about.
    gBartender->remembered = command;
    gBartender->UpdateMenus();
    enabled = gBartender->remembered == 0;
    // Cleared in the disabled case too, so that a later menu update does not go on looking for
    // this command.
    gBartender->remembered = 0;
  } else {
    // With no bartender to ask, the enabled set is computed from the current inputs instead.
    enabled = ComputeAppMenuState(CurrentAppMenuInputs()).enabled.count(command) != 0;
  }
  if (enabled) DispatchAppCommand(command);
  return enabled;
}

bool RunEnabledWindowCommand(std::int32_t command) {
  // There is no fallback here as in RunEnabledAppCommand: without a bartender or a target to
  // receive the command, the answer is false.
  if (!gBartender || !gGopher) return false;
  gBartender->remembered = command;
  gBartender->UpdateMenus();
  const bool enabled = gBartender->remembered == 0;
  gBartender->remembered = 0;
  if (enabled) gGopher->DoCommand(command, 0, 0);
  return enabled;
}

bool NewRecordInList(std::int32_t listCommand, std::int32_t tab) {
  // Must be read before the dispatch, which may open the list.
  const bool wasOpen = OpenedListWindow(listCommand) != nullptr;
  DispatchAppCommand(listCommand);
  CTabbedFileList* list = OpenedListWindow(listCommand);
  if (!list) return false;
  // The tab is selected before the record is asked for, so the request reaches the list with that
  // tab current.
  if (tab != 0) list->SelectTab(tab);
  list->DoCommand(3008);
  // The list is looked up again because the new-record command may have closed it; the old pointer
  // is only compared until it is known to be the open list still.
  if (!wasOpen && OpenedListWindow(listCommand) == list) list->DoCommand(kCloseCommand);
  return true;
}

LinkOutcome RunLinkCommand(FourCharCode code, const std::string& parameter, const std::string& tip,
                           ELinkOrigin origin) {
  LinkOutcome outcome;
  std::string name;
  const LinkRow* row = FindLink(code, &name);
  if (!row) return outcome;
  outcome.known = true;
  // Comes before the tip and every action, so a refused link shows nothing and changes nothing.
  // Program and script origins are treated alike here.
  if (origin == ELinkOrigin::kDocument && !row->safe) {
    LogMessage("[INFO] link %s refused: documents may only navigate", name.c_str());
    outcome.refused = true;
    return outcome;
  }
  if (!tip.empty()) {
    ShowCoachTip(tip, 0);
    outcome.tipShown = tip;
  }
  if (row->kind == "menu") {
    Menu(row->command, outcome);
  } else if (row->kind == "direct") {
    // This route skips the menu test, so the command is recorded as run without asking whether it
    // was enabled.
    DispatchAppCommand(row->command);
    outcome.command = row->command;
  } else if (row->kind == "window") {
    if (RunEnabledWindowCommand(row->command)) outcome.command = row->command;
    else outcome.disabled = true;
  } else if (row->kind == "list") {
    Menu(row->command, outcome);
    SelectListTab(row->command, row->shown, outcome);
  } else if (row->kind == "new") {
    outcome.command = row->command;
    outcome.newRecord = NewRecordInList(row->command, row->shown);
    if (outcome.newRecord) outcome.tab = row->shown;
  } else {
    Special(name, *row, parameter, tip, outcome);
  }
  // Also reached when the menus disabled the command or a special code gave up early, but not for
  // an unknown or refused code.
  if (row->refresh)
    if (CNavigator6* navigator = NavigatorWindow()) navigator->RequestNavigatorReload();
  return outcome;
}

// The outcome is dropped, so unknown and refused links answer 0 as well. A caller that has to tell
// them apart calls the two steps itself.
int RunLinkText(const std::string& text, ELinkOrigin origin) {
  FourCharCode code = 0;
  std::string parameter, tip;
  ParseLinkCommand(text, code, &parameter, &tip);
  RunLinkCommand(code, parameter, tip, origin);
  return 0;
}
