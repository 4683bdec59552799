/*
 * Works out which application menu commands are enabled or checked and what some items are called,
 * in two steps. CurrentAppMenuInputs copies the program's globals, hooks and preferences into an
 * AppMenuInputs, and ComputeAppMenuState turns such a record into a result without reading those
 * globals, so a caller can also fill one by hand. The result is built through Builder in order: a
 * later Off takes back an earlier On, and a modal window or a pane redraw ends the work early.
 * DumpAppMenuState writes a result as ordered text that can be compared.
 */
#include "app/menu_state.h"

#include "reports/run/report_run.h"

#include <cstdio>
#include <initializer_list>
#include <iterator>

#include "app/document_commands.h"
#include "documents/document_hooks.h"
#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "documents/recent_documents.h"
#include "foundation/app_flags.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "platform/window/window_system.h"
#include "ui/framework/framework_layer.h"
#include "storage/file_system.h"
#include "storage/session.h"
#include "storage/special_folders.h"
#include "storage/working_copy.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

// Keeps a reference to the state it fills, so the state must outlive it. Commands go into a set,
// which makes repeated enabling harmless, and the last On or Off for a number decides.
class Builder {
 public:
  explicit Builder(AppMenuState& state) : mState(state) {}
  void On(std::initializer_list<std::int32_t> commands) {
    for (std::int32_t c : commands) mState.enabled.insert(c);
  }
  void Off(std::initializer_list<std::int32_t> commands) {
    for (std::int32_t c : commands) mState.enabled.erase(c);
  }
  void OnRange(std::int32_t first, std::int32_t last) {
    for (std::int32_t c = first; c <= last; ++c) mState.enabled.insert(c);
  }
  void Title(std::int32_t command, const std::string& text) { mState.titles[command] = text; }

 private:
  AppMenuState& mState;
};

}  // namespace

AppMenuState ComputeAppMenuState(const AppMenuInputs& in) {
  AppMenuState state;
  Builder b(state);
  // True unless privileges are in force, the user lacks this one and no script override applies.
  // With 39 in lacking but privilegesInForce false, has(39) is still true.
  const auto has = [&](std::int16_t privilege) {
    return !in.privilegesInForce || !in.lacking.count(privilege) || in.scriptOverride;
  };
  b.On({1012, 1014, 1019, 1025, 1050, 1051, 1052, 1053, 1015});
  if (in.modal || in.alertUp) {
    b.Off({1010, 1018, 997});
  } else {
    b.On({1010, 1018});
    if (in.documentOpen && !in.isReadOnly) b.On({997});
  }
  b.On({1013, 3015});
  b.Title(20, "Paste");
  if (in.modal) b.Off({1033, 13600});
  else b.On({1033, 13600});
  // Returning here leaves rebuildMenus false and title 16 unset, and skips the document commands.
  // The erase is needed for a pane redraw without a modal window, where 1033 was enabled just
  // above.
  if (in.modal || in.paneRedraw) {
    b.Off({256, 1033, 1031, 1029});
    return state;
  }
  b.On({1033, 1031, 1029, 1049});
  if (in.alwaysOnMainScreen) state.checked.insert(kAppCheckedCommands[0]);
  if (!in.debuggerOpen) b.On({3101, 3102, 1});
  b.OnRange(3200, 3259);
  b.On({101, 1046});
  if (in.documentOpen) {
    b.On({1011, 1021, 1003});
    if (in.localFileSystem || in.serverDocument) {
      b.On({6, 66});
      b.Title(6, "Save a Copy As...");
    }
    b.On({1006});
  }
  state.rebuildMenus = true;
  b.On({256, 12609, 12620, 12601, 12603, 22, 3, 44});
  if (in.hasRecent) b.On({71});
  b.On({-86, -138});
  if (!in.documentOpen) {
    b.On({10, 2, 1060});
    b.Off({12608});
    b.Title(5, "Save Document");
    b.Title(7, "Revert Document");
    b.Title(1003, "Close Document");
  } else {
    // The inputs can describe a document as both local and on a server; the server wording and
    // privileges 39 and 112 count only when no local file system is present.
    const bool serverOnly = in.serverDocument && !in.localFileSystem;
    b.On({2001, 2002});
    b.Off({2});
    if (in.loggedIn) {
      const bool admin = has(34);
      b.Title(1005, admin ? "Users and Security..." : "Change Password...");
      // A user with privilege 34 gets 1005 even when read-only. Another user needs write access
      // and, on a server document, an unrestricted connection; a restricted one leaves the Change
      // Password title on a disabled item.
      if (admin || (!in.isReadOnly && (!in.serverDocument || !in.serverRestricted))) b.On({1005});
      b.On({110});
    } else if (!in.isReadOnly) {
      b.On({1005});
    }
    if (in.jobCosting) b.On({12515});
    b.On({12522, 12523, 12517, 12518});
    if (in.multiCurrency) b.On({12513});
    b.On({12584});
    if (in.heldFile) {
      const std::string& name = in.documentName;
      b.Title(5, "Save \"" + name + "\"");
      b.Title(7, (in.rollbackSession ? "Rollback \"" : "Revert \"") + name + "\"");
      b.Title(1003, "Close \"" + name + "\"");
      // Holding Control stands in for a change, so an unmodified local file can be saved, but not
      // in a headless run nor when the file is read-only. Command 7 below needs a real change.
      if (in.localFileSystem && !in.readOnlyFile && (in.modified || (!in.headless && in.controlHeld))) b.On({5});
      if (in.localFileSystem && in.modified && !in.readOnlyFile && !in.isReadOnly) b.On({7});
    } else {
      b.Title(5, "Save Document");
      b.Title(7, serverOnly ? "Rollback Document..." : "Revert Document...");
      b.Title(1003, serverOnly ? "Disconnect" : "Close Document");
      if (serverOnly && has(39)) b.On({7});
    }
    // Outside the branches above, so on a server-only document command 5 follows privilege 112
    // whether or not a file is held.
    if (serverOnly && !in.isReadOnly && has(112)) b.On({5});
    b.On({2007, 2006});
    if (in.postShipReceive) b.Title(2009, "Post/Ship/Receive");
    b.On({1007});
    if (!in.isReadOnly) {
      b.On({6403});
      if (!in.readOnlyFile) b.On({2013, 2010, 2018});
      b.On({2017, 1000, 6404, 6405, 6409, 6414, 6415, 6410, 6413});
      if (in.jobCosting) b.On({6408});
      b.On({2030, 6411, 12501, 2014, 2024, 2019, 2015, 2059});
    }
    b.On({12577, 12608, 12504, 12505, 12507, 12606, 12516});
    if (!in.readOnlyFile) b.On({13301, 13302, 13303, 13304});
    if (in.jobCosting) {
      if (!in.isReadOnly) b.On({2032, 2066});
      b.On({2031});
    }
    b.On({12532, 12535});
    if (!in.isReadOnly) b.On({6401, 6402, 6406});
    if (!in.isReadOnly) {
      if (in.multiCurrency) b.On({2067});
      b.On({2043, 2070, 2073});
      b.Off({2072, 2071});
      // 2040 and 2042 exclude each other. 2044 comes with stocktake mode and, through option2044,
      // can also be enabled without it.
      if (in.stocktake) {
        b.On({2042, 2044});
        b.Off({2040});
      } else {
        b.On({2040});
        b.Off({2042});
      }
      if (in.option2044) b.On({2044});
      b.Off({2041});
    }
    b.On({111, 12520, 12519, 12514, 12524, 12521, 12530, 12531, 12533, 12534, 1017, 12503, 12506, 12590, 12600,
          12508, 12509, 12512, 12510});
    if (!in.hideTaxRates) b.On({12511});
    // Do Last Report Again... names the report it runs.
    if (!in.lastReport.empty()) {
      b.On({12999});
      b.Title(12999, in.lastReport);
    }
    b.On({12499, 12500, 1004});
    if (!in.isReadOnly) b.On({38, 2020});
    // New transactions of a type (Shift+Alt+1 to 8).
    if (!in.isReadOnly) b.On({5900, 5901, 5902, 5903, 5904, 5925, 5926, 5928});
    b.OnRange(3200, 3259);
  }
  b.Title(16, in.undoTitle);
  return state;
}

AppMenuInputs CurrentAppMenuInputs() {
  AppMenuInputs in;
  in.modal = gModalRunning;
  in.alertUp = AlertsOnScreen > 0;
  in.localFileSystem = gFileSys != nullptr;
  in.serverDocument = DocumentHooks().IsServerClient();
  // Set before the fields below, which test it first so that gGlobal is dereferenced only while a
  // document is open.
  in.documentOpen = in.localFileSystem || in.serverDocument;
  in.heldFile = DocumentHoldFile != nullptr;
  if (in.heldFile) {
    const std::string path = DocumentFileSpec.GetPathString();
    // Keeps what follows the last slash: /a/Books gives Books, and a path with no slash is used
    // whole.
    const std::size_t slash = path.rfind('/');
    in.documentName = slash == std::string::npos ? path : path.substr(slash + 1);
  }
  in.readOnlyFile = gFileSys && gFileSys->readOnly;
  in.isReadOnly = in.documentOpen && DocumentHooks().IsReadOnly();
  in.modified = DocumentIsModified();
  in.loggedIn = gUserName[0] != 0;
  in.privilegesInForce = in.documentOpen && gGlobal->Boolean(kBooleanMultiUserPasswords) && CurrentPrivileges;
  // These are the privileges ComputeAppMenuState asks about. One missing from this list would not
  // enter lacking and so would count as held.
  for (std::int16_t privilege : {34, 39, 112})
    if (!CheckPrivilege(privilege, true)) in.lacking.insert(privilege);
  in.rollbackSession = gSession && gSession->recording;
  in.multiCurrency = in.documentOpen && gGlobal->Boolean(kBooleanMultiCurrencyEnabled);
  in.jobCosting = in.documentOpen && gGlobal->Boolean(kBooleanExtendedJobCosting);
  in.stocktake = in.documentOpen && gGlobal->Boolean(kBooleanStocktakeModeActive);
  in.alwaysOnMainScreen = BooleanPreference("aoms");
  in.headless = HeadlessFlag;
  // Control as of the input being handled: a Ctrl+S typed quickly has let go of Control by
  // the time its accelerator updates the menus.
  in.controlHeld = !HeadlessFlag && (gWindowSystem ? gWindowSystem->GetKeyState(VK_CONTROL) < 0
                                                   : CurrentUIPort().KeyIsDown(kKeyControl));
  in.hasRecent = !RecentDocumentsList().empty();
  in.lastReport = LastReportName();
  return in;
}

std::string DumpAppMenuState(const AppMenuState& state) {
  // Runs of three or more numbers in a row are written first-last.
  std::string text = "enabled:";
  for (auto it = state.enabled.begin(); it != state.enabled.end();) {
    auto last = it;
    while (std::next(last) != state.enabled.end() && *std::next(last) == *last + 1) ++last;
    text += " " + std::to_string(*it);
    // A difference of 2 means three numbers: 5 6 7 is written 5-7 and the scan jumps past 7. For 5
    // 6 just the 5 is written and the scan moves one step, so 6 gets its own turn.
    if (*last - *it >= 2) {
      text += "-" + std::to_string(*last);
      it = std::next(last);
    } else {
      ++it;
    }
  }
  text += "\nchecked:";
  for (std::int32_t c : state.checked) text += " " + std::to_string(c);
  text += "\n";
  for (const auto& [command, title] : state.titles) text += "title " + std::to_string(command) + ": " + title + "\n";
  return text;
}
