// SelectCache: the row texts of a list over a server document, fetched a page at a time by
// evaluating the list's column expressions on the server (CSelection::SumExpression) and
// kept in a fixed number of entries; each row text holds one tab-separated field per
// column and keeps its final line feed. ServerSupportsSelectionCache tells whether the
// server is recent enough for a list to read its rows this way. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSelection;

// A server document, fully open, on a server of version "7.1.6b1" or later.
bool ServerSupportsSelectionCache();

class SelectCache {
 public:
  // The owner's extra request text for a range of rows.
  class Provider {
   public:
    virtual ~Provider() = default;
    virtual std::string RangeText(std::int32_t first, std::int32_t last) = 0;
  };

  explicit SelectCache(std::int32_t capacity);

  // Stores the row's text: in the row's entry, else the first empty one, else the entry
  // farthest from the row.
  void StoreRow(std::int32_t row, const std::string& text);
  // The row's text, fetching a page around it once when it is missing; false when it is
  // still missing (or the fetch was refused).
  bool GetRow(CSelection* selection, std::int32_t row, std::string& text, const std::string& expression);
  // Asks the server for the rows first to last (counting down when last < first), cut to
  // the selection's rows.
  void FetchRows(CSelection* selection, std::int32_t first, std::int32_t last, const std::string& expression);
  // Empties the entries of the rows first to last.
  void ClearRows(std::int32_t first, std::int32_t last);

  std::int32_t Capacity() const { return std::int32_t(mEntries.size()); }
  // Fetch only missing rows and let the server name each row.
  bool maskMode = false;
  // Answer from the entries only.
  bool noFetch = false;
  bool fetchRefused = false;
  Provider* provider = nullptr;

 private:
  struct Row {
    std::int32_t key = 0;  // row + 1; 0 empty
    std::string text;
  };
  std::vector<Row> mEntries;
  std::int32_t mLastHit = -1;
};
