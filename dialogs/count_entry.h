// CCountEntry: the entry a record list opens over one of its count cells during a
// stocktake: right-aligned, one row high, kept after each edit until the list closes it.
// The list stores what was typed (or not) and moves the entry on: the keys that end an
// entry take it to the next row, Up and Shift to the row before. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CAdHocText;
class CListPane;

class CCountEntry {
 public:
  // Opens the entry over the list's cell with the text, all of it selected.
  void Open(CListPane& list, std::int16_t column, std::int32_t row, const std::string& text);
  // Hides the entry and lets it go; the list takes the keys again while it is active.
  void Close(CListPane& list);
  // The list is going: the entry goes with its window.
  void Forget();
  bool IsOpen() const { return mEntry != nullptr; }
  std::string Text() const;
  CAdHocText* Entry() const { return mEntry; }
  std::int16_t Column() const { return mColumn; }
  std::int32_t Row() const { return mRow; }
  // The row the key that ended the entry moves it to (the row before for Up or with Shift
  // held, else the next); -1 past either end of the list.
  std::int32_t NextRow(const CListPane& list, std::int16_t character, bool shift) const;
  // Highlights the row, scrolls it into view and redraws the list.
  static void GoToRow(CListPane& list, std::int32_t row);

 private:
  CAdHocText* mEntry = nullptr;
  std::int16_t mColumn = -1;
  std::int32_t mRow = -1;
};
