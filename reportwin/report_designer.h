// CRGForm: the report designer window (FORM F_REPGEN 25799), a document window holding one
// custom report (reports/report_document.h) and the file it came from. It installs three
// panes for its list items: the body grid (item 2, report_body_pane.h) in a scrolling pane,
// the column ruler above it (item 3) and the part bar on its left (item 4); item 1 is the
// divider between bar and body. It owns the selection all three share and answers the
// designer's commands: Save and Save As (to a .crep file, written beside it and renamed
// over it), Print (a trial run of the report as it stands, report_trial_run.h), Select
// All, New, Modify, Delete, Duplicate, Append Part and Append Column, Settings (the report
// preferences) and Set Help Text, Cut, Copy and Paste, Find and Find Again, and the arrow,
// Tab and Enter keys. Closing a changed report asks whether to save it. Main thread.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "reports/report_document.h"
#include "reportwin/report_designer_edits.h"
#include "ui/framework/document_window.h"

class CRGBar;
class CRGDivider;
class CRGBodyPane;
class CRGRuler;
class CScrollPane;

constexpr std::int16_t kReportDesignerForm = 25799;

// The designer's commands.
enum : std::int32_t {
  kDesignerSave = 5,
  kDesignerCut = 18,
  kDesignerCopy = 19,
  kDesignerPaste = 20,
  kDesignerFind = 3007,
  kDesignerFindAgain = 3028,
  kDesignerSaveAs = 6,
  kDesignerPageSetup = 8,
  kDesignerPrint = 9,
  kDesignerSigning = 111,
  kDesignerSelectAll = 3006,
  kDesignerNew = 3008,
  kDesignerModify = 3009,
  kDesignerDelete = 3010,
  kDesignerDuplicate = 3011,
  kDesignerAppendPart = 30701,
  kDesignerAppendColumn = 30702,
  kDesignerSettings = 30704,
  kDesignerHelpText = 30705,
  kDesignerMargins = 30706,
};

// Whether a file is an autosave the program recovered after a crash: its name begins with
// "Recovered Autosave" (ASCII case aside).
bool IsRecoveredAutosave(const std::string& path);

class CRGForm : public CDocumentForm {
 public:
  enum : std::int16_t { B_DIVIDER = 1, L_BODY = 2, L_RULER = 3, L_BAR = 4, B_CLOSE = 6, T_SIGNED = 7 };

  CReportDocument report;
  DesignerSelection selection;
  std::string path;  // the report file; empty for a new report
  bool isCustomReport = true;  // saved as CREP, else SREP
  bool needsSaveAs = false;
  bool recovered = false;  // opened on a recovered autosave: "Recovered Autosaved Report"
  std::optional<CRGPart> partPrototype;
  std::optional<CRGColumn> columnPrototype;
  std::int32_t rowHeight = 20;  // a part row in pixels: scale × 20 points
  std::string searchText;  // the last Find's text, at most 255 bytes; enables Find Again
  std::string autosavePath;       // the autosave file, once one is written; removed on close
  std::uint32_t lastAutosave = 0;  // the tick of the last autosave (or of the opening)

  CRGBodyPane* body = nullptr;
  CRGRuler* ruler = nullptr;
  CRGBar* bar = nullptr;
  CRGDivider* divider = nullptr;

  // Opens the window on the file (path empty: a new report with one part and one column).
  // False (after the alert) when the file would not read; the window is then closed.
  bool OpenReport(const std::string& file);

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void ItemHit(std::int16_t item) override;
  void Accept() override;
  void Dispose() override;
  // A modified report is written to its autosave file when 1800 ticks have passed since the
  // last one, so a crash loses at most that much.
  void Dawdle(std::uint32_t& wantedTicks) override;
  // Writes the report into the autosave file (made on the first call); the report stays
  // modified. Nothing for an unmodified report.
  void Autosave();

  // Writes the report to its file (Save As when it has none); false when cancelled or the
  // file could not be written (the report stays modified).
  bool Save();
  // Runs the report as it stands, unsaved (report_trial_run.h).
  void RunReport();
  // Page Setup: the printer, paper and orientation of the report's page set-up; true when
  // accepted (the report is then modified and the panes follow the new page).
  bool PageSetup();
  // Margins...: the Page Margins window on the report's margins and scale; true when
  // accepted (the report is then modified and the panes follow the new page width).
  bool EditMargins();
  // Asks for a file in the custom Reports folder and saves there.
  bool SaveAs();
  // Writes the report into the file at file and makes it the window's file.
  bool SaveTo(const std::string& file);

  // Puts the clip of the selection on the clipboard; false when there was nothing to copy
  // or the clipboard took nothing (report_designer_clipboard.cpp).
  bool CopySelection();
  // Pastes the clipboard's parts, columns or cell at the selection.
  void Paste();
  // Find (again false: asks for the text first) selects the next object holding the text;
  // a beep when none does (report_designer_find.cpp).
  void FindNext(bool again);

  // The selection changes: the panes redraw.
  void SetSelection(const DesignerSelection& next);
  void MarkModified();
  // The report's parts, columns or cells changed: nesting, bounds and all panes redrawn.
  void ReportChanged();
  // Screen scale: the form's scale, at least 1.
  double Scale() const;
  // The scrolling pane around the body (null before the panes are made).
  CScrollPane* Scroller() const { return mScroller; }

 private:
  friend class CRGBar;
  friend class CRGBodyPane;
  friend class CRGRuler;

  // The settings windows of a part and a column (numbered from 1) and a cell (an index of
  // the report's cells); true when OK changed them.
  bool OpenPartSettings(std::int32_t part);
  bool OpenCellSettings(std::int32_t cell);
  bool OpenColumnSettings(std::int32_t column);

  void NewObject();
  void Modify();
  // Modify of several parts: the part settings window on a stand-in of the kind "Mixed",
  // then, when the user agrees, its style changes put on every selected part and its cells.
  void ModifyPartStyles();
  void Delete();
  void Duplicate();
  void Append(bool part);
  void RevealSelection();
  void UpdateTitle();
  // The toolbar of the designer's tools over the panes, a whole number of rows high.
  void AddToolbar();
  // The draggable divider in the place of the layout's item 1.
  void InstallDivider();
  void UpdateClipboardMenus();
  void UpdateFindMenus();

  CScrollPane* mScroller = nullptr;
};

// A pane's context menu of the designer's commands (0: a separator) at the pane point; the
// command chosen goes to the pane's command chain.
void ShowDesignerContextMenu(CPane& pane, Point point, std::initializer_list<std::int32_t> commands);

// The title of a report window: the file's name, "Untitled Report" without one.
std::string ReportWindowTitle(const std::string& path);
