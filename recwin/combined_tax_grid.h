// CTaxCombo: the sub-tax grid of a composite tax code in the Tax Code window (column set
// 400: Code, Name, Rate, Mult). Each line is a CTaxComponent, a code and whether it is
// compounded. Codes are checked against the window's own copy of the tax table when their
// cell is left (tax_code_window_rules.h's CheckSubTax; a refusal's coach tip is shown and
// the editor stays); the Name and Rate cells come from that table, the rate being today's.
// A click in the Mult cell of any line but the first flips it. Nothing is editable while
// the window says the composite is locked. The window hears every change as a cell notice
// of the grid's item. Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "books/tax_code_window_rules.h"
#include "dialogs/edit_cell_list.h"

class CTaxTab;

constexpr std::int16_t kTaxComboColumnSet = 400;

class CTaxComponent : public CEditLine {
 public:
  std::string code;
  bool compound = false;  // "Mult"; never on the first line
  std::string GetText(std::int32_t column) const override;
  void SetText(std::int32_t column, const std::string& text) override;
};

class CTaxCombo : public CEditCList {
 public:
  CTaxTab* taxTable = nullptr;  // the window's, not owned
  std::function<bool()> locked;
  std::function<std::string()> ownCode;
  // The date whose rates the Rate column shows (today unless a test sets it).
  Date1904 rateDate = 0;

  void SetSubTaxLines(const std::vector<SubTaxLine>& lines);
  std::vector<SubTaxLine> SubTaxLines() const;
  CTaxComponent* Line(std::int32_t row) const;
  // Flips the Mult of a line (not the first; nothing while locked); true when it flipped.
  bool ToggleCompound(std::int32_t row);
  // The refusal of the last cell left (kNone when it was accepted).
  SubTaxRefusal lastRefusal = SubTaxRefusal::kNone;

  std::unique_ptr<CEditLine> NewLine() override { return std::make_unique<CTaxComponent>(); }
  std::string GetText(std::int32_t row, std::int32_t column) override;
  void SetText(std::int32_t row, std::int32_t column, const std::string& text) override;
  std::int32_t Length_(CellRef) override { return static_cast<std::int32_t>(kTaxCodeBytes); }
  bool IsCellEditable(CellRef cell) override;
  bool ValidateCell(CellRef cell, const std::string& text) override;
  void Draw(const Rect& r) override;
  bool DoClick(Point point, const CMachineEvent& event) override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;

 private:
  void Notify();
  std::string mCheckedCode;  // the table's spelling of the code last accepted
  bool mDrawing = false;
};
