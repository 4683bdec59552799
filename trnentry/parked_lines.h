// The fully shipped lines of a sales or purchase order, taken out of the window's lines
// while its "Backorders" tab shows and put back, each at its place, when the tab goes back
// to "All Order Lines" or the order is saved. A parked line takes its long description out
// of the transaction's string space with it (the later lines' texts numbered down) and
// gives it back on return. Owns the parked lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDetail;
class CStringSpace;

class CParkedLines {
 public:
  CParkedLines() = default;
  CParkedLines(const CParkedLines&) = delete;
  CParkedLines& operator=(const CParkedLines&) = delete;
  ~CParkedLines();

  // A line whose previously shipped quantity reaches its ordered quantity.
  static bool FullyShipped(CDetail& line);
  // Moves the fully shipped lines out of lines, the last first; space may be null.
  void Park(std::vector<CDetail*>& lines, CStringSpace* space);
  // Puts every parked line back where it was, with its long description.
  void Restore(std::vector<CDetail*>& lines, CStringSpace* space);
  // Disposes the parked lines (another transaction is loaded, or the window goes).
  void Clear();
  bool Empty() const { return mLines.empty(); }

 private:
  struct Parked {
    CDetail* line;
    std::size_t position;      // its index among all the lines
    std::string description;   // its string-space text
  };
  std::vector<Parked> mLines;  // in the lines' order
};
