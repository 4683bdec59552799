// CUpdateFileListPane: the update list window's files, one row per file with a check box
// that shows whether it is to be installed and its name, then its version and its size
// ("%1.1f KiB" up to 1,048,576 bytes, "%1.1f MiB" above). A click in a row's box (or
// Space on the focus row) flips the mark and tells the window. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/list_pane.h"

struct UpdateFile;

// The size column's text of a file of that many bytes.
std::string UpdateFileSizeText(std::uint32_t bytes);

class CUpdateFileListPane : public CListPane {
 public:
  void Install(CView* enclosure, CForm* form, std::vector<UpdateFile>& files, const Rect& place, std::int16_t item);
  std::string GetText(std::int32_t row, std::int16_t column) override;
  void DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void ClickCheckBox(std::int32_t row);

 private:
  Rect BoxOf(std::int32_t row) const;
  bool InList(std::int32_t row) const;
  std::vector<UpdateFile>* mFiles = nullptr;
};
