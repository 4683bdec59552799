// CDiagnosticsWindow: the Diagnostics window (FORM 16000 "F_DIAGNOSTIC") of File >
// Diagnostics...: the user ticks the checks to run (block, index, ledger and transaction
// integrity; the first two only on a local document), starts them, watches one bar per
// check and reads their findings in the report field, which can be printed or copied.
// Stop asks the running check to end ("### Diagnostic cancelled ###"), and the checks after
// it are skipped. The repair menu offers the document repairs; those meant for support
// staff only after the technical-support lock has been passed. The window is its checks'
// diagnostic feedback. Modal, main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "admin/diagnostic_feedback.h"
#include "ui/framework/form.h"

class CProgressPane;

constexpr std::int16_t kDiagnosticsForm = 16000;

// One entry of the repair menu: its title and what it does.
struct RepairEntry {
  std::string title;
  std::function<void()> run;
};

class CDiagnosticsWindow : public CForm, public MDiagnosticFeedback {
 public:
  enum Item : std::int16_t {
    C_FSCHECK = 1, L_FSBAR, C_IXCHECK, L_IXBAR, B_OK, L_ERRS, B_STOP, B_PRINT, C_ACCCHECK, L_ACCBAR, B_CLOSE,
    C_TRNCHECK, L_TRNBAR, C_FORCE, T_AUTH, X_MINSIZE, B_ACTION, C_VERBOSE
  };

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  // Start is the window's default button: clicked, or Return, it runs the checks and the
  // window stays open; nothing here accepts and closes.
  void HitDefaultButton() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  // Page Setup does nothing, but with Shift held toggles the document's switch that makes
  // printing ignore stored printers (useDefaultPrinter).
  void UpdateMenus() override;
  void Dispose() override;

  // ---- The feedback of the checks ----
  void Log(std::string_view line) override;
  void LogDetail(std::string_view line) override { Log(line); }
  void SetProgressMax(std::uint32_t maximum) override;
  void SetProgress(std::uint32_t done) override;
  bool IsCancelled() override { return mCancel; }

  // Runs the ticked checks, each on its bar, their lines in the report.
  void Run();
  // The repair menu's entries as things stand (the support lock, the last ledger check).
  std::vector<RepairEntry> RepairEntries();
  // The report as it stands.
  std::string ReportText();

 private:
  void ToggleUseDefaultPrinter();
  // A check box's bar follows the box.
  void FollowBox(std::int16_t box);
  void RunCheck(std::int16_t box, const char* heading, const std::function<void()>& check);
  void ShowRunning(bool running);
  void FlushReport();
  CProgressPane* Bar(std::int16_t item) const;

  CProgressPane* mBar = nullptr;  // the current bar (a pane of the window)
  std::string mPending;           // report lines not yet in the field
  bool mCancel = false;
  bool* mReindex = nullptr;  // the opener's: the document is to be reindexed
  std::uint32_t mStageStart = 0, mLastRedraw = 0;  // ticks
};

// Whether the check boxes of the block and index checks apply: a local document.
bool DiagnosticsHaveLocalFile();

// Runs the window on the open document; true when it showed. reindex tells whether the
// user asked for the document to be reindexed.
bool RunDiagnosticsWindow(bool& reindex);
