// CRepIndexForm: the Index to Reports (FORM 29944 "F_REPINDEX_ML"), a modeless window over
// the tree of the report folders' documents (reports/run/report_index.h): highlighting a
// row describes it (kind, name, help text), "Do It…" runs it, "Open" opens a custom report,
// chain or analysis in its editor beside the index, the folder popup and Update
// rebuild the tree from both folders, the standard or the custom one, whose folder the
// reveal button shows in the desktop's file manager; "Make Custom Plugins
// Folder" makes the custom folder when it is missing; Ctrl held as the window opens shows
// "Clear Printer Settings...". One index at a time: the Index to Reports command (12600)
// brings the open one to the front. Main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "reports/run/report_index.h"
#include "ui/framework/form.h"

class CHierNavListPane;

constexpr std::int16_t kReportIndexForm = 29944;

class CRepIndexForm : public CForm {
 public:
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void HitDefaultButton() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void Dispose() override;

  // The highlighted row's node, or null; what the window shows of it.
  const ReportIndexNode* HighlightedNode() const;
  const ReportIndexDescription& Shown() const { return mShown; }
  const std::vector<ReportIndexNode>& Nodes() const { return mNodes; }
  // Highlights tree row n (1-based; 0 none) as a click does.
  void HighlightRow(std::int32_t row);
  // Whether Ctrl was held as the window opened (tests set it before opening).
  static bool sControlHeld;

 private:
  void Rebuild();
  void Describe();
  // Remove Custom Plugins (server documents): the custom plug-ins folder to the trash, a new
  // empty one made, the index and the Reports menu rebuilt.
  void RemoveCustomPlugins();
  CHierNavListPane* mTree = nullptr;
  std::vector<ReportIndexNode> mNodes;
  ReportIndexDescription mShown;
  std::int16_t mWhere = kIndexAllReports;
};

// The open index brought to the front, or a new one; false when none could be opened
// (message 166 when neither report folder exists).
bool OpenReportIndex();
// The open index (null when none).
CRepIndexForm* OpenedReportIndex();
