// CImportProgress: the modal import progress window (FORM 9321 "F_IMPPROGRESS", no title) of
// the windowed imports. It checks the source as it opens (import_two_step.h) and shows the
// status message, the messages (the lines refused, or the counts), and a prompt saying what
// follows: after a clean check Import writes the source, Go Back returns to what opened the
// window without writing, Print prints the messages, Close ends. Main thread.
#pragma once

#include <cstdint>

#include "dialogs/import_two_step.h"
#include "ui/framework/form.h"

class CProgressPane;

constexpr std::int16_t kImportProgressForm = 9321;

// What opens the window: the import, whether Go Back is never offered, and the button that
// ended it (Close or Go Back).
struct ImportProgressRun {
  ImportTwoStep* steps = nullptr;
  bool hideGoBack = false;
  ImportProgressButton answer = ImportProgressButton::kClose;
};

class CImportProgress : public CForm {
 public:
  enum : std::int16_t {
    B_IMPORT = 1, B_STOP = 2, L_ERRS = 3, B_DONE = 4, B_PRINT = 5, L_BAR = 6, T_MESSAGE = 7, T_PROMPT = 8,
    B_BACK = 9, B_REJECTS = 12
  };

  // Runs the first step of the import and shows its state.
  bool Before(void* parameter) override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  // Stop (the step running ends at its next line), Import, Close and Go Back.
  void ItemHit(std::int16_t item) override;
  // Print (the messages) and Page Setup.
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  // Return presses the state's default button.
  void HitDefaultButton() override;

  // Shows a state: its buttons, default button and prompt, the status message and messages.
  void ShowState(ImportProgressState state, std::int16_t statusMessage);

 private:
  class BarDisplay;
  bool mStopped = false;
  ImportProgressRun* mRun = nullptr;
  CProgressPane* mBar = nullptr;
  ImportProgressLook mLook;
};

// Runs the import in the window; true when the user closed it, false when the user chose Go
// Back. Without windows both steps run at once, with no question (true).
bool RunImportProgress(ImportTwoStep& steps, bool hideGoBack);
