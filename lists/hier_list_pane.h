// CHierNavListPane: a hierarchical list shown as the navigator sidebar of the tabbed list
// windows: one row per visible node, indented by level, parents with an expand triangle,
// headings (parents that may not be selected) in grey, the selected row in the navigator's
// highlight colour. Clicking a row selects it and runs the node's command through the
// supervisor; clicking a parent's triangle expands or collapses it; arrow keys skip the
// rows that may not be selected and type-ahead finds a row by its first letters. Main
// thread.
#pragma once

#include "documents/sidebar_colours.h"
#include "lists/hier_list.h"
#include "lists/list_pane.h"
#include "lists/type_ahead.h"

constexpr COLORREF kNavigatorHeadingText = RGBColour(64, 64, 64);

class CHierNavListPane : public CListPane {
 public:
  CHierList nodes;

  // The pane over its nodes (one column filling the place; single selection).
  void SetupNavigator(CView* enclosure, CBureaucrat* supervisor, CForm* owner, const Rect& place, std::int16_t item);
  // The node count changed (rows recounted).
  void NodesChanged();
  // Selects the row of the command (row 0 when none carries it); its node or null.
  CHierListNode* SelectCommand(std::int32_t command);
  CHierListNode* SelectedNode();
  // The button row whose command runs now (the report rows' command asks which); null
  // outside such a run.
  CHierListNode* RunningNode();
  // Runs the command of a button row (node position) without changing the highlight.
  void RunButtonRow(std::int32_t node);

  std::string GetText(std::int32_t row, std::int16_t column) override;
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoMouseUp(const CMachineEvent&) override {}
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;

 private:
  // Selects a row and runs its node's command.
  void Choose(std::int32_t row);
  std::int32_t Indent(std::int32_t row);
  CTypeAhead mTyping;
  std::int32_t mRunningNode = 0;
};
