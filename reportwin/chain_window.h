// CChainForm: the report chain window (FORM 19252 "F_CHAIN"), the editor of a report chain
// (reports/run/report_chain.h). On the left the custom and standard reports that can be
// chained (the popup narrows them to one folder, Refresh reads the folders again); on the
// right the chain's links in print order. "> Copy >" (or a double click) adds the
// highlighted report with its own saved settings, Remove takes a link out, dragging a link
// moves it, "Settings…" (or a double click) edits a link's settings (chain_link_settings.h).
// File > Save Report Chain writes the chain (untitled: asked for a name in the custom
// Reports folder, which is made when missing), Print runs it into the preview (the links
// in order, once per period), Settings its time interval and separate reports (report_preferences_window.h),
// Set Help Text its description and version. Closing a
// modified chain asks to save it. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/string_list_panes.h"
#include "reports/run/report_chain.h"
#include "ui/framework/document_window.h"

constexpr std::int16_t kChainForm = 19252;
constexpr char kUntitledChainTitle[] = "Untitled Report Chain";

// The window's lists hand File > Print to the window, which runs the chain, where a list
// alone would print its own rows.
class CChainReportsPane : public CTextRowsPane {
 public:
  void PrintCommand() override;
};

// The chain list: rows of link names that a drag moves (onReorder with 1-based rows).
class CChainListPane : public CDragStringListPane {
 public:
  void PrintCommand() override;
};

class CChainForm : public CDocumentForm {
 public:
  enum Item : std::int16_t {
    B_COPY = 2, B_CLEAR = 3, L_REPS = 4, L_CHAIN = 5, B_SETTINGS = 6, B_OPEN = 8, B_OPENCR = 10,
    B_REFRESH = 14, M_WHERE = 15
  };

  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;  // parameter: the chain file's path ("" untitled)
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void UpdateMenus() override;
  void Accept() override;
  void Dispose() override;

  CReportChain& Chain() { return mChain; }
  const std::string& Path() const { return mPath; }
  CChainReportsPane* Reports() const { return mReports; }
  CChainListPane* Links() const { return mLinks; }
  // Highlights row n (0-based, -1 none) of a list as a click does.
  void HighlightRow(std::int16_t list, std::int32_t row);
  // Moves link a to row b (both 1-based) as a drag does.
  void MoveLink(std::int32_t a, std::int32_t b);

  // Save: untitled, Save As; otherwise the chain is written to its file.
  bool Save();
  // Asks for a name ("Save Report Chain As:"), then SaveTo.
  bool SaveAs();
  // Writes the chain to path, which becomes its file; the Reports menu is rebuilt and the
  // file becomes the first recent document. False (the error reported) when it cannot be
  // written.
  bool SaveTo(const std::string& path);
  // Runs the chain as it stands in the window.
  void Print();

 private:
  void FillReports();
  void ShowLinks(std::int32_t highlighted);
  void UpdateButtons();
  void MarkModified();
  void Retitle();
  std::string Title() const;
  std::string mPath;
  CReportChain mChain;
  std::int16_t mWhere = 1;
  CChainReportsPane* mReports = nullptr;
  CChainListPane* mLinks = nullptr;
};

// Opens a chain window: the chain file at path, or an untitled chain when path is empty.
// Null when the file cannot be read as a chain (the window does not stay open).
CChainForm* OpenReportChainWindow(const std::string& path);
