/*
 * Opens designers and keeps the list of them in the order opened. Open adds a new form before it
 * is initialised, and the form takes itself out in Dispose. A request for a file searches that
 * list first, so a file already shown gets its window selected instead of a second designer.
 */
#include "reportwin/report_document_windows.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "foundation/process_state.h"
#include "reportwin/report_designer.h"
#include "ui/framework/window.h"

namespace {

// The designers open now; each leaves the list as its window closes.
std::vector<CRGForm*> sOpen;
const ProcessStateReset kReset([] { sOpen.clear(); });

class CRGDocumentForm : public CRGForm {
 public:
  void Dispose() override {
    // Done before the base class disposes of the form, so a lookup from then on cannot reach it.
    std::erase(sOpen, this);
    CRGForm::Dispose();
  }
};

// Makes spellings of one file comparable, such as a path with ".." in it and the direct one; a
// path that fails to resolve is compared as given.
std::string Canonical(const std::string& path) {
  std::error_code failed;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, failed);
  return failed ? path : canonical.string();
}

CRGForm* Open(const std::string& path) {
  auto* form = new CRGDocumentForm;
  sOpen.push_back(form);
  if (!form->InitForm(kReportDesignerForm, nullptr, nullptr)) return nullptr;
  if (!form->OpenReport(path)) return nullptr;
  if (form->window) CWindow::Select(form->window);
  return form;
}

}  // namespace

CRGForm* FindReportDocumentWindow(const std::string& path) {
  const std::string wanted = Canonical(path);
  // A report with no file yet has an empty path and matches nothing.
  for (CRGForm* form : sOpen)
    if (!form->path.empty() && Canonical(form->path) == wanted) return form;
  return nullptr;
}

// The live list, not a copy: opening or closing a designer changes it under a running loop.
const std::vector<CRGForm*>& OpenReportWindows() { return sOpen; }

CRGForm* OpenNewReportWindow() { return Open(""); }

CRGForm* OpenReportDocumentWindow(const std::string& path) {
  if (CRGForm* open = FindReportDocumentWindow(path)) {
    if (open->window) CWindow::Select(open->window);
    return open;
  }
  return Open(path);
}
