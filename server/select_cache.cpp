/*
 * Keeps row texts in a fixed table and fills it from the server a page at a time. GetRow looks in
 * the table, lets FetchRows ask for a page on a miss, and looks once more; FetchRows splits the
 * reply into lines and hands each to StoreRow. Entries are keyed by row + 1, so key 0 can mean
 * empty. A refused fetch travels from FetchRows to GetRow through fetchRefused.
 */
#include "server/select_cache.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/int_set.h"
#include "foundation/version.h"
#include "records/selection.h"
#include "server/server_client_state.h"

namespace {

constexpr char kSelectionCacheVersion[] = "7.1.6b1";
constexpr std::int32_t kLookAhead = 12;
constexpr std::int32_t kMaskLimit = 255;

}  // namespace

bool ServerSupportsSelectionCache() {
  if (!IsServerClient()) return false;
  return CompareVersions(gServerClient.serverVersion, kSelectionCacheVersion) >= 0;
}

// At least one entry, since StoreRow needs one to write into.
SelectCache::SelectCache(std::int32_t capacity) : mEntries(std::size_t(std::max(capacity, 1))) {}

void SelectCache::StoreRow(std::int32_t row, const std::string& text) {
  const std::int32_t key = row + 1;
  Row* same = nullptr;
  Row* empty = nullptr;
  Row* farthest = nullptr;
  std::int64_t distance = -1;
  for (Row& entry : mEntries) {
    if (entry.key == key) {
      same = &entry;
      break;
    }
    if (entry.key == 0) {
      if (!empty) empty = &entry;
      continue;
    }
    // Distances matter only while no empty entry has been seen. Starting from -1 makes the first
    // entry examined a candidate, so a full table always yields one.
    if (!empty && std::llabs(std::int64_t(entry.key) - row) > distance) {
      distance = std::llabs(std::int64_t(entry.key) - row);
      farthest = &entry;
    }
  }
  Row* into = same ? same : empty ? empty : farthest;
  into->key = key;
  into->text = text;
}

bool SelectCache::GetRow(CSelection* selection, std::int32_t row, std::string& text, const std::string& expression) {
  const std::int32_t key = row + 1;
  for (int pass = 0; pass < 2; ++pass) {
    // The key is compared again because StoreRow may have given this entry to another row since
    // the last hit.
    if (mLastHit >= 0 && mEntries[std::size_t(mLastHit)].key == key) {
      text = mEntries[std::size_t(mLastHit)].text;
      return true;
    }
    bool following[kLookAhead] = {};
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
      const std::int32_t k = mEntries[i].key;
      if (k == key) {
        mLastHit = std::int32_t(i);
        text = mEntries[i].text;
        return true;
      }
      if (k > key && k <= key + kLookAhead) following[k - key - 1] = true;
    }
    if (pass == 1 || noFetch || !selection) return false;
    // When the twelve rows after this one are all held, the page is taken upwards. With 100
    // entries and row 150 that asks for 150 down to 51, otherwise for 150 up to 249; mask mode
    // reaches 50 rows instead of 99.
    const bool backwards = std::all_of(std::begin(following), std::end(following), [](bool b) { return b; });
    const std::int32_t reach = maskMode ? Capacity() / 2 : Capacity() - 1;
    FetchRows(selection, row, backwards ? row - reach : row + reach, expression);
    if (fetchRefused) {
      fetchRefused = false;
      return false;
    }
  }
  return false;
}

void SelectCache::FetchRows(CSelection* selection, std::int32_t first, std::int32_t last,
                            const std::string& expression) {
  const std::int32_t count = selection->Count();
  std::string request;
  if (provider) {
    request = "?" + expression + provider->RangeText(first, last) + "\t";
  } else {
    request = expression;
    // Rows outside the selection are none to fetch: a page near either end stops there (a
    // server asked for a row before the first would answer nothing for the whole page).
    first = std::max(std::min(first, count - 1), 0);
    last = std::max(std::min(last, count - 1), 0);
  }
  // Mask mode: one member per row from first on that is still to fetch.
  CSet* mask = nullptr;
  if (maskMode) {
    const std::int32_t rows = std::min<std::int32_t>(std::uint8_t(last - first + 1), kMaskLimit);
    mask = new CSet(std::max(rows, 1));
    for (std::int32_t i = 0; i < rows; ++i) mask->Select(i);
    // Rows already held leave the mask: with first 10, a held row 12 clears member 2.
    for (const Row& entry : mEntries) {
      const std::int32_t held = entry.key - 1;
      if (entry.key != 0 && held >= first && held <= last && held - first < rows) mask->Clear(held - first);
    }
  }
  std::string reply;
  const std::int32_t got = selection->SumExpression(request.c_str(), first, last, maskMode ? 50 : 100, &reply, mask);
  // Disposed before the refusal check, so both ways out release it.
  if (mask) mask->Dispose();
  if (got == -1) {
    fetchRefused = true;
    return;
  }
  const std::int32_t step = last < first ? -1 : 1;
  std::size_t at = 0;
  for (std::int32_t i = 0; i < got && at < reply.size(); ++i) {
    std::size_t end = reply.find('\n', at);
    end = end == std::string::npos ? reply.size() : end + 1;
    const std::string line = reply.substr(at, end - at);
    at = end;
    // Masked replies skip rows, so a line's place does not tell its row; the number before the
    // first TAB does. "12\ta\tb\n" is stored as "a\tb\n" for row 12.
    if (maskMode) {
      const std::size_t tab = line.find('\t');
      if (tab == std::string::npos) continue;
      StoreRow(std::atoi(line.substr(0, tab).c_str()), line.substr(tab + 1));
    } else {
      StoreRow(first + step * i, line);
    }
  }
}

void SelectCache::ClearRows(std::int32_t first, std::int32_t last) {
  for (Row& entry : mEntries)
    if (entry.key != 0 && entry.key - 1 >= first && entry.key - 1 <= last) entry = Row{};
  mLastHit = -1;
}
