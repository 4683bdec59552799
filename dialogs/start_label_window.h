// CStartLabel: the "Start at Label" window (FORM 19877 "F_STARTLABEL"), asked before a
// sheet of labels prints (forms/start_label.h). It shows the sheet with its labels; a
// click on a label makes it the one printing starts at (shown filled, the labels before it
// greyed). OK gives the chosen label back, Cancel cancels the print run.
#pragma once

#include "forms/start_label.h"
#include "ui/framework/bit_map_pane.h"
#include "ui/framework/form.h"

constexpr std::int16_t kStartLabelForm = 19877;

// The sheet of labels, scaled to fit the pane; the chosen label is the record's. Drawn
// through its offscreen bitmap, so choosing a label redraws without flicker.
class CLayoutPane : public CBitMapPane {
 public:
  void DrawContent() override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  // The label under a point of the pane, 0 for none.
  std::int32_t LabelUnder(Point point) const;

  StartLabelRecord record;

 protected:
  // The pane rectangle that shows a sheet rectangle.
  Rect OnPane(const Rect& sheet) const;
  // Pane pixels per sheet point.
  double Scale() const;
};

class CStartLabel : public CForm {
 public:
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  // Copies the record into the sheet pane, label 1 chosen.
  void Setup(void* parameter) override;
  // Stores the chosen label in the record.
  void After() override;

  CLayoutPane* Sheet() const { return mSheet; }

 private:
  CLayoutPane* mSheet = nullptr;
  StartLabelRecord* mRecord = nullptr;
};

// The question of the windowed program (installed with SetStartLabelAsker): runs the window
// modally; a run without windows starts at the first label.
bool AskStartLabelWindow(StartLabelRecord& record);
