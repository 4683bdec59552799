/*
 * Runs an ImportTwoStep inside a modal window and shows its state after each step. Before runs the
 * check while the form opens, ItemHit runs the import, and both wrap the step in a BarDisplay that
 * routes progress into the window's own bar. ShowState is the one place that turns a state into
 * buttons, prompt and messages; it keeps the result in mLook, which ItemHit consults before
 * acting. The steps run on the main thread, so the bar's Yield has to let window messages through
 * for Stop to work.
 */
#include "dialogs/import_progress_window.h"

#include "controls/edit_rules.h"
#include "controls/edit_text.h"
#include "controls/progress_window.h"
#include "documents/document_hooks.h"
#include "foundation/app_flags.h"
#include "foundation/dialog_utils.h"
#include "import/importer.h"
#include "dialogs/import_print.h"
#include "dialogs/list_pane.h"
#include "platform/external_process.h"
#include "platform/progress.h"
#include "platform/window/controls.h"
#include "platform/window/window_system.h"
#include "storage/file_spec.h"
#include "ui/framework/application.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/modal_forms.h"

namespace {

// The message list holds at most this many bytes.
constexpr std::int32_t kMessagesMost = 16928;

// Maps a button of the look to the form's item number. kNone becomes 0, which HitDefaultButton
// takes as no default, so Return does nothing while a step runs.
std::int16_t ItemOfButton(ImportProgressButton button) {
  switch (button) {
    case ImportProgressButton::kImport: return CImportProgress::B_IMPORT;
    case ImportProgressButton::kClose: return CImportProgress::B_DONE;
    case ImportProgressButton::kGoBack: return CImportProgress::B_BACK;
    case ImportProgressButton::kNone: break;
  }
  return 0;
}

// Waiting window messages let through at every redraw of the bar, so Stop can be pressed.
constexpr int kYieldMessages = 12;
constexpr std::uint32_t kLastUserMessage = 0x7FFF;

}  // namespace

// The importer's progress shows in this window's bar (no second window) while a step runs.
class CImportProgress::BarDisplay : public ProgressDisplay {
 public:
  // The member initialisers run before the body, so mOuter holds the display installed earlier,
  // not this one. The destructor puts it back, so bars must be destroyed in the reverse order of
  // their creation.
  explicit BarDisplay(CImportProgress& form) : mForm(form), mOuter(InstalledProgressDisplay()) { SetProgressDisplay(this); }
  ~BarDisplay() override { SetProgressDisplay(mOuter); }
  BarDisplay(const BarDisplay&) = delete;
  BarDisplay& operator=(const BarDisplay&) = delete;

  // There is nothing to open, close or show: the form is already up and outlives the step.
  bool Open() override { return true; }
  void Close() override {}
  // The window shows its own status message for each step.
  void SetMessage(const std::string&) override {}
  void Show() override {}
  void DrawBar(std::int32_t value, std::int32_t maximum, bool stoppable) override {
    // Stop follows what the running step reports at each redraw, overriding what ShowState set.
    stoppable ? mForm.EnableItem(B_STOP) : mForm.DisableItem(B_STOP);
    if (!mForm.mBar) return;
    mForm.mBar->maximum = maximum;
    mForm.mBar->SetValue(value);
  }
  // Handles at most kYieldMessages messages per call, so a flood of events cannot hold up the
  // import. A click handled here enters ItemHit while Check or Import is still on the stack; the
  // mLook tests there keep Import, Close and Go Back from acting in the middle of a step.
  void Yield() override {
    Msg msg;
    for (int i = 0; i < kYieldMessages && gApplication && gWindowSystem->PeekMessage(msg, 0, 0, kLastUserMessage, false); ++i)
      gApplication->GetNextEvent();
  }
  std::int32_t BarWidth() const override { return mForm.mBar ? mForm.mBar->frame.Width() : 1; }
  std::uint32_t Ticks() override { return gWindowSystem ? gWindowSystem->TickCount() : 0; }

 private:
  CImportProgress& mForm;
  ProgressDisplay* mOuter;
};

// Puts a progress pane in place of the form's list item L_BAR and leaves other items to the base
// class. mBar stays null until this has run, hence the null tests where it is used.
CPane* CImportProgress::InstallListPane(const FormItemSpec& spec, std::int16_t item) {
  if (item != L_BAR) return CForm::InstallListPane(spec, item);
  mBar = new CProgressPane;
  mBar->InitBar(window, this, spec.bounds);
  return mBar;
}

bool CImportProgress::Before(void* parameter) {
  mRun = static_cast<ImportProgressRun*>(parameter);
  if (auto* field = dynamic_cast<CXEditText*>(GetPane(L_ERRS))) {
    field->maxLength = kMessagesMost;
    // A native edit control that already exists does not see a change of maxLength, so it is told
    // the limit directly.
    if (field->NativeWindow()) gWindowSystem->SendMessage(field->hwnd, EM_LIMITTEXT, WParam(field->maxLength), 0);
    field->SetFlags(field->editFlags | kEditReadOnly);
  }
  // Escape closes the window when Close is offered.
  cancelItem = B_DONE;
  if (mRun && mRun->hideGoBack) HideItem(B_BACK);
  const bool built = CForm::Before(parameter);
  if (mRun && mRun->steps) {
    // The working state is shown first, because Check does not return until the whole source has
    // been read.
    ShowState(ImportProgressState::kWorking, mRun->steps->CheckStatusMessage());
    BarDisplay bar(*this);
    // Check runs while the arguments are evaluated, so the bar is installed for the whole step and
    // ShowState sees the finished state.
    ShowState(mRun->steps->Check(), mRun->steps->CheckStatusMessage());
  }
  return built;
}

// Call this after each change of state; the buttons and mLook have to change together, since
// ItemHit trusts mLook. The read-only test joins the document's state with the form's own flag,
// and either one keeps Import off.
void CImportProgress::ShowState(ImportProgressState state, std::int16_t statusMessage) {
  mLook = ImportProgressLookOf(state, DocumentHooks().IsReadOnly() || readOnly, mStopped, mRun && mRun->hideGoBack);
  const std::pair<std::int16_t, bool> buttons[] = {{B_STOP, mLook.stop},    {B_DONE, mLook.close},
                                                   {B_PRINT, mLook.print},   {B_BACK, mLook.goBack},
                                                   {B_IMPORT, mLook.import}};
  for (const auto& [item, enabled] : buttons) enabled ? EnableItem(item) : DisableItem(item);
  mLook.rejects ? ShowItem(B_REJECTS) : HideItem(B_REJECTS);
  SetDefaultButton(ItemOfButton(mLook.defaultButton));
  SetTextString(T_MESSAGE, ProgressMessageText(statusMessage));
  SetTextString(T_PROMPT, mLook.prompt);
  if (mRun && mRun->steps) SetTextString(L_ERRS, mRun->steps->Messages());
  // Outside a step the bar has no real scale: with a maximum of 1 it is empty at 0 for the two
  // running states and full at 1 for the others.
  if (mBar) {
    mBar->maximum = 1;
    mBar->SetValue(state == ImportProgressState::kWorking || state == ImportProgressState::kImporting ? 0 : 1);
  }
}

void CImportProgress::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (!mRun || !mRun->steps) return;
  if (item == B_STOP) {
    // Recorded before the stop is signalled, so that an error state following it reads as stopped
    // rather than as errors in the data.
    mStopped = true;
    PressProgressStop();
  } else if (item == B_IMPORT && mLook.import) {
    ShowState(ImportProgressState::kImporting, 9);
    BarDisplay bar(*this);
    ShowState(mRun->steps->Import(), 9);
  } else if (item == B_PRINT && mLook.print) {
    DoCommand(kPrintCommand);
  } else if (item == B_REJECTS && mLook.rejects) {
    // The rejects file opens in the desktop's text editor.
    CFileSpec spec;
    // Beeps when the rejects file cannot be located or the desktop cannot open it.
    if (!SpecifyRejectsFile(spec) || !OpenWithDesktop(spec.GetPathString())) SysBeep();
  } else if ((item == B_DONE && mLook.close) || (item == B_BACK && mLook.goBack)) {
    // The answer must be stored before the window closes, as RunImportProgress reads it once the
    // modal run is over. Both buttons close by way of cancel, so the answer alone tells them
    // apart.
    mRun->answer = item == B_DONE ? ImportProgressButton::kClose : ImportProgressButton::kGoBack;
    CancelAndClose();
  }
}

void CImportProgress::DoCommand(std::int32_t command, std::int32_t a, std::int32_t b) {
  // Print and Page Setup are taken here, with the messages as they stand now; other commands, or a
  // window without steps, go to the base class.
  if (mRun && mRun->steps &&
      DoImportPrintCommand(command, "Import", mRun->steps->Messages(), kImportProgressPrintOptions))
    return;
  CForm::DoCommand(command, a, b);
}

void CImportProgress::UpdateMenus() {
  CForm::UpdateMenus();
  EnableImportPrintCommands();
}

void CImportProgress::HitDefaultButton() {
  // Goes through ItemHit, so Return obeys the same mLook tests as a click.
  if (defaultItem != 0) ItemHit(defaultItem);
}

bool RunImportProgress(ImportTwoStep& steps, bool hideGoBack) {
  if (HeadlessFlag || !gWindowSystem) {
    // Check may already have written the data, for a server import or a source imported in one
    // pass, and then returns a state other than kChecked. Import is called only after a clean
    // check, so nothing is written twice.
    if (steps.Check() == ImportProgressState::kChecked) steps.Import();
    return true;
  }
  // run lives on this stack frame and the form keeps a pointer to it, which holds because
  // RunModalForm returns after the window has ended. Its answer starts as kClose, so any end other
  // than Go Back returns true.
  ImportProgressRun run;
  run.steps = &steps;
  run.hideGoBack = hideGoBack;
  RunModalForm(new CImportProgress, kImportProgressForm, &run, nullptr);
  return run.answer != ImportProgressButton::kGoBack;
}
