// CRollbackForm: the "Rollback Changes" window (FORM 5026 "F_ROLLBACK") that File > Revert
// shows while the session journal records the open document's changes. It lists the
// session's database transactions; the highlighted rows always form a prefix of the list
// (a click highlights every row up to the one clicked) and are the ones kept. Rollback
// keeps them, Revert All (after a question) keeps none, Cancel leaves everything as it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "storage/session_rollback.h"
#include "ui/framework/form.h"
#include "ui/framework/pane.h"

constexpr std::int16_t kRollbackForm = 5026;

// A list of text rows, one line each, with their highlights: the session's database
// transactions here, the servers and documents of the connect windows.
class CSessionList : public CPane {
 public:
  void Draw(const Rect& r) override;
  // A click on a row highlights it alone, a click below the rows none; the form hears it.
  bool DoClick(Point point, const CMachineEvent& event) override;
  // The row under a point of the pane (0-based), -1 for none.
  std::int32_t RowUnder(Point point) const;
  std::int32_t RowHeight() const;
  // The highlighted rows made a prefix: every row up to the last highlighted one; with none
  // highlighted, every row.
  void ExtendToPrefix();
  // The number of the last highlighted row (1-based), 0 when none is.
  std::int32_t LastHighlighted() const;

  std::vector<std::string> rows;
  std::vector<bool> highlighted;
  // The form item its clicks report.
  std::int16_t item = 1;
};

class CRollbackForm : public CForm {
 public:
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

  CSessionList* List() const { return mList; }

 private:
  // Rollback is possible with some but not all rows highlighted.
  void EnableRollback();

  CSessionList* mList = nullptr;
  RollbackRequest* mRequest = nullptr;
};

// The roll-back chooser of the windowed program (installed with SetRollbackChooser): runs
// the window modally; false for Cancel. A run without windows cancels.
bool ChooseRollbackWindow(RollbackRequest& request);
