// CAnalysis: the analysis window ("Untitled Analysis", FORM 32266 "F_ANALYSIS") in which an
// analysis document ('ADF_') is made and edited: how the source records are chosen, which
// lines count, the breakdown levels and value columns (the layout pane), the arrangement
// (list, report, table or chart), and Do Analysis, which runs it into the preview. A new
// analysis starts from the New Analysis dialog's choice; an existing one from its file.
// Save and Save As write the document; closing a changed one asks first. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "books/analysis/analysis_file.h"
#include "enquiry/analysiswin/analysis_design.h"
#include "ui/framework/form.h"

class CAnalPane;
class CScrollPane;

constexpr std::int16_t kAnalysisForm = 32266;

// What the window opens: a new analysis of the choice, or the document at path.
struct AnalysisWindowOpening {
  NewAnalysisChoice choice;
  std::string path;
};

class CAnalysis : public CForm {
 public:
  enum Item : std::int16_t {
    T_CONTEXT = 5, T_SOURCEFILE = 7, B_PRINT = 8, L_PANORAMA = 9, B_FILTER = 10, R_IN = 11, R_EX = 12, M_LEVELS = 13,
    R_LIST = 14, R_TABLE = 15, R_USESEARCH = 16, R_BOTH = 17, R_USEASK = 20, R_USEHILITE = 21, R_LIST2 = 24,
    C_NOGT = 26, T_BASIS = 28, C_PAGEBRKS = 30, R_CHART = 34, L_SICN4 = 35, C_FILTER = 36, B_FILTER2 = 37,
    B_ADD = 39, B_REMOVE = 40, B_PAGESETUP = 41, B_MARGINS = 42, B_HELP = 43, X_SEP = 44
  };

  AnalysisSettings& Settings() { return mSettings; }
  // The document's printer, margins, scale, help and version texts.
  AnalysisPage& Page() { return mPage; }
  const std::string& Path() const { return mPath; }
  CAnalPane* Pane() const { return mPane; }
  // Runs the analysis: into text when given (the text destination), else into the
  // preview. False when it did not run.
  bool DoAnalysis(std::string* text = nullptr);
  // Writes the document to path (Save As without its dialog); false on failure.
  bool SaveTo(const std::string& path);

  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void Dispose() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Activate() override;
  void ItemHit(std::int16_t item) override;
  void After() override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  std::string GetHelpTopic() override { return "Analysis window"; }

 private:
  void LevelsRules();
  void ArrangementRules(std::int16_t item);
  void ColumnButtons();
  void Modified();
  void SourceChoice(std::int16_t item);
  // The records "Use Selected Records" takes, described; Do Analysis follows the document.
  void ShowContext();
  bool Save();
  // intoCustomReports: the dialog starts in the Custom Reports folder.
  bool SaveAs(bool intoCustomReports = false);
  // Specify of the source search (a preset search or the asked search's setup).
  void SpecifySearch();
  // Specify of the line filter; an empty filter turns Filter off.
  void SpecifyFilter();
  void PageSetup();
  // Margins: the Page Margins window on the document's margins and scale.
  void EditMargins();
  void EditHelpText();
  // Signing of the analysis file for the document's users.
  void Signing();
  void ShowScale();

  AnalysisSettings mSettings;
  AnalysisPage mPage;
  std::string mPath;
  bool mAsked = false;  // an asking search has had its value in this window
  CScrollPane* mScroller = nullptr;
  CAnalPane* mPane = nullptr;
};

// Opens the window; null when it does not open (a document that cannot be read). An
// analysis file already open in a window brings that window to the front.
CAnalysis* OpenAnalysisWindow(const AnalysisWindowOpening& opening);
// File > New > Analysis...: the New Analysis dialog, then the window over its choice.
// False when the dialog was cancelled or no document is open.
bool NewAnalysisCommand();
// The chart kind's name in the chart button: "Line", "Column", "Stacked Column", "Pie".
std::string AnalysisChartKindName(char kind);
