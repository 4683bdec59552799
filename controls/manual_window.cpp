/*
 * Finds the installed manual and shows its pages in one shared Help window or in the desktop's
 * browser. ShowManualPage turns a page name into a file address through ManualAddress, which gets
 * the folder from ManualFolder, and then picks where to show it. The open window is remembered in
 * sManual, set by the form's Before and cleared by its Dispose. The two HelpPageFor functions look
 * pages up in the topics table, and their answers can be handed to ShowManualPage.
 */
#include "controls/manual_window.h"

#include <strings.h>

#include <filesystem>
#include <system_error>

#include "controls/data/help_topics_table.h"
#include "controls/web_view.h"
#include "foundation/app_flags.h"
#include "platform/ui_port.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/external_process.h"
#include "platform/tsv_table.h"
#include "ui/framework/desktop.h"
#include "ui/framework/window.h"

using controls_data::kHelpTopicsTable;

namespace fs = std::filesystem;

namespace {

CManualForm* sManual = nullptr;
const ProcessStateReset kReset([] { sManual = nullptr; });

// A linear search in which the first matching row wins. The kind must match exactly, the key may
// differ in case, and "" means no row matched.
std::string Topic(const char* kind, const std::string& key) {
  const TsvTable& t = kHelpTopicsTable;
  for (std::size_t r = 0; r < t.rows; ++r)
    if (std::string(t.Cell(r, t.Column("kind"))) == kind && strcasecmp(t.Cell(r, t.Column("key")), key.c_str()) == 0)
      return t.Cell(r, t.Column("page"));
  return {};
}

}  // namespace

bool CManualForm::Before(void* parameter) {
  sManual = this;
  if (CWebView* view = WebView()) {
    view->openLinksExternally = false;
    view->userAgent = kManualUserAgent;
  }
  return CForm::Before(parameter);
}

void CManualForm::Dispose() {
  // Only the form that is remembered clears the pointer, so disposing of another one leaves it in
  // place.
  if (sManual == this) sManual = nullptr;
  CForm::Dispose();
}

CWebView* CManualForm::WebView() const { return dynamic_cast<CWebView*>(GetPane(kManualWebItem, -1)); }

CManualForm* ManualWindow() { return sManual; }

std::string ManualFolder() {
  std::error_code error;
  // The link leads to the running program itself, so the result doesn't depend on the current
  // directory.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  // Installed: <prefix>/bin/brantovale and <prefix>/share/brantovale/Manual; in the build
  // tree every program lies one folder below the build's manual folder.
  for (const fs::path& folder : {program.parent_path().parent_path() / "share" / "brantovale" / "Manual",
                                 program.parent_path().parent_path() / "manual"})
    if (fs::is_regular_file(folder / kManualIndexPage, error)) return folder.string();
  return {};
}

std::string ManualAddress(const std::string& page) {
  const std::string folder = ManualFolder();
  if (folder.empty()) return {};
  // "page.html#anchor" is checked as "page.html", since the anchor is no part of the file name;
  // the address below keeps it. Without a "#" the whole name is used.
  const std::string file = page.substr(0, page.find('#'));
  std::error_code error;
  // A page is a bare file name directly in the folder, so any "/" is refused.
  if (file.find('/') != std::string::npos || !fs::is_regular_file(fs::path(folder) / file, error)) return {};
  return "file://" + folder + "/" + page;
}

bool ShowManualPage(const std::string& page) {
  const std::string address = ManualAddress(page.empty() ? kManualIndexPage : page);
  if (address.empty()) {
    const std::string detail = "The user manual has no page \"" + page + "\" here: install the program's manual.";
    DoAlert("Manual not installed", detail.c_str(), 1, nullptr, kDefaultButtons, nullptr, nullptr, 0);
    return false;
  }
  // A run without windows shows nothing and starts no browser.
  if (HeadlessFlag) {
    LogMessage("[INFO] manual page %s", address.c_str());
    return true;
  }
  // This test comes before the Help window is touched: while a modal window runs, or without a
  // desktop, the browser takes the page.
  if (gModalRunning || !gDesktop) return OpenWithDesktop(address);
  if (sManual && sManual->window) {
    gDesktop->SelectWindow(sManual->window);
  } else {
    auto* form = new CManualForm;
    if (!form->InitForm(kManualForm, nullptr, nullptr)) return false;
  }
  // Read again because a form made just above is remembered in sManual by its Before.
  CWebView* view = sManual ? sManual->WebView() : nullptr;
  if (!view) return false;
  view->Navigate(address);
  return true;
}

std::string HelpPageForWindow(const std::string& formName) {
  // An unlisted window still gets the index, whereas HelpPageForWord passes the "" on.
  const std::string page = Topic("window", formName);
  return page.empty() ? kManualIndexPage : page;
}

std::string HelpPageForWord(const std::string& word) { return Topic("word", word); }
