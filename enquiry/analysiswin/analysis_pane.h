// CAnalPane: the layout diagram of the analysis window (its list item 9): a column per
// breakdown level and per value column, each a title box over boxes that show how each
// level divides the rows of the one before. A title is edited in place; a level's first
// box chooses its field, a value column's first box its value kind, both from popup
// menus. Every change is reported to the window as a hit of item 9. It shows no results.
// Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "enquiry/analysiswin/analysis_design.h"
#include "ui/framework/panorama.h"

class CAdHocText;
class CForm;

constexpr std::int16_t kAnalysisPaneItem = 9;

// The field items a level's popup offers for the settings' basis and source table:
// "Calculated value..." first, then groups of "Table.Field" texts, each sorted; a group
// begins with "-" (a separator) after the first.
std::vector<std::string> AnalysisLevelFieldItems(const AnalysisSettings& settings);
// A "Table.Field" item as a level's table and field (false when it names neither).
bool ParseAnalysisFieldItem(const std::string& item, std::int16_t& table, std::uint16_t& field);

class CAnalPane : public CPanorama {
 public:
  void InitAnalPane(CForm* owner, AnalysisSettings* settings);
  // The diagram's size after the levels, columns or arrangement changed.
  void UpdateSize();
  // Opens the in-place editor over a level's (column < 0) or a column's title.
  void EditTitle(int level, int column);
  // Stores an open editor's text and closes it.
  void FinishTitle();
  // Sets a level's field from an item of AnalysisLevelFieldItems, or a column's kind
  // (1-based position in the basis's value list), as the popups do.
  bool ChooseLevelField(int level, const std::string& item);
  // "Calculated value...": the Calculation window on the level's expression and title; on
  // OK the level becomes a calculated level of the source table.
  bool EditCalculatedLevel(int level);
  void ChooseColumnKind(int column, std::int32_t kind);
  int EditedLevel() const { return mLevel; }
  int EditedColumn() const { return mColumn; }
  CAdHocText* Editor() const { return mEditor; }

  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoMouseUp(const CMachineEvent& event) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void Dawdle(std::uint32_t& wantedTicks) override;
  void Deactivate() override;

 private:
  // What a click on the box does: a title's editor, a field's or a kind's popup.
  void OpenBox(const AnalysisDiagramBox& hit);
  void Changed();
  double Scale() const;
  void EditNext(bool backwards);

  CForm* mOwner = nullptr;
  AnalysisSettings* mSettings = nullptr;
  CAdHocText* mEditor = nullptr;
  int mLevel = -1, mColumn = -1;
  AnalysisDiagramBox mPressed;  // the box the button went down on
  bool mCtrl = false;
};
