#include "controls/goto_page.h"

#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "foundation/pstring.h"
#include "ui/framework/control.h"
#include "ui/framework/modal_forms.h"
#include "ui/framework/window.h"

namespace {

constexpr std::int16_t kGoButton = 1, kPageField = 4;
constexpr std::int16_t kTextField = 1, kVersionField = 5;
constexpr std::int32_t kHelpTextLimit = 1020;
constexpr std::int32_t kVersionLimit = 10;
constexpr std::size_t kVersionBytes = 31;
constexpr std::uint32_t kHelpTextFlags = 0x11820;

CXEditText* EditAt(const CForm& form, std::int16_t item) { return dynamic_cast<CXEditText*>(form.GetPane(item)); }

}  // namespace

bool CGotoPage::Before(void* parameter) {
  const bool verdict = CForm::Before(parameter);
  mRecord = static_cast<GotoPageRecord*>(parameter);
  if (!mRecord) return verdict;
  if (CXEditText* page = EditAt(*this, kPageField)) {
    page->minimum = 1;
    page->maximum = mRecord->count;
    page->SetInteger(mRecord->page);
  }
  if (mRecord->buttonTitle)
    if (auto* go = dynamic_cast<CControl*>(GetPane(kGoButton))) go->SetTitle(*mRecord->buttonTitle);
  if (mRecord->windowTitle) CWindow::SetTitle(window, *mRecord->windowTitle);
  return verdict;
}

void CGotoPage::After() {
  if (mRecord)
    if (CXEditText* page = EditAt(*this, kPageField)) mRecord->page = std::int32_t(page->GetNumber());
  CForm::After();
}

bool CHelpTextWindow::Before(void* parameter) {
  mRecord = static_cast<HelpTextRecord*>(parameter);
  if (CXEditText* text = EditAt(*this, kTextField); text && mRecord) {
    text->maxLength = kHelpTextLimit;
    text->SetFlags(kHelpTextFlags & ~kEditGrows);
    text->SetText(mRecord->text);
  }
  const bool verdict = CForm::Before(parameter);
  if (!mRecord) return verdict;
  if (CXEditText* text = EditAt(*this, kTextField)) text->SetSelection(mRecord->selectionStart, mRecord->selectionEnd);
  if (CXEditText* version = EditAt(*this, kVersionField)) {
    version->maxLength = kVersionLimit;
    version->SetText(mRecord->version);
  }
  return verdict;
}

void CHelpTextWindow::After() {
  if (mRecord) {
    if (CXEditText* version = EditAt(*this, kVersionField)) mRecord->version = CutUTF8(version->GetText(), kVersionBytes);
    if (CXEditText* text = EditAt(*this, kTextField)) {
      text->GetSelection(mRecord->selectionStart, mRecord->selectionEnd);
      mRecord->text = text->GetText();
    }
  }
  CForm::After();
}

bool AskGotoPage(GotoPageRecord& record) { return RunModalForm(new CGotoPage, kGotoPageForm, &record, nullptr); }

bool EditHelpText(HelpTextRecord& record) { return RunModalForm(new CHelpTextWindow, kHelpTextForm, &record, nullptr); }
