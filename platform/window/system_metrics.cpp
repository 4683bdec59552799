/*
 * Answers system metrics, system colours, window message names and monitor queries for the window
 * layer. Metrics and colours are parsed from compiled-in tables into index-sorted vectors at first
 * use, then found by binary search; message names are looked up by scanning their table.
 * Screen-dependent metrics and the monitor queries read the host's monitor list afresh at each
 * call and treat its first entry as the primary monitor. A monitor handle is a one-based position
 * in that list, which leaves 0 free to mean no monitor.
 */
#include "platform/window/system_metrics.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/tsv_table.h"
#include "platform/window/tables/system_colours_table.h"
#include "platform/window/tables/system_metrics_table.h"
#include "platform/window/tables/window_messages_table.h"
#include "platform/window/window_system.h"

using platform_window_tables::kSystemMetricsTable;
using platform_window_tables::kSystemColoursTable;
using platform_window_tables::kWindowMessagesTable;

namespace {

// The row of a table whose index column holds index; rows when none.
std::size_t RowOf(const TsvTable& table, const char* column, long index) {
  // The column is resolved once, before the scan. A cell without leading digits parses as 0, so it
  // would match index 0.
  const std::size_t c = table.Column(column);
  for (std::size_t row = 0; row < table.rows; ++row)
    if (std::strtol(table.Cell(row, c), nullptr, 10) == index) return row;
  return table.rows;
}

struct IndexedValue {
  long index;
  unsigned long value;
};

// A table's index column and one value column (digits in base), read once, in index order.
std::vector<IndexedValue> ReadIndexed(const TsvTable& table, const char* column, int base) {
  std::vector<IndexedValue> values;
  const std::size_t indexColumn = table.Column("index"), valueColumn = table.Column(column);
  for (std::size_t row = 0; row < table.rows; ++row)
    values.push_back({std::strtol(table.Cell(row, indexColumn), nullptr, 10),
                      std::strtoul(table.Cell(row, valueColumn), nullptr, base)});
  // The first row of an index is the one that holds.
  std::stable_sort(values.begin(), values.end(), [](const IndexedValue& a, const IndexedValue& b) { return a.index < b.index; });
  return values;
}

// Needs values sorted by index. Among equal indexes lower_bound lands on the first, which the
// stable sort keeps as the earliest table row.
std::optional<unsigned long> Lookup(const std::vector<IndexedValue>& values, long index) {
  const auto found = std::lower_bound(values.begin(), values.end(), index,
                                      [](const IndexedValue& v, long wanted) { return v.index < wanted; });
  // The search stops at the first entry not below index, which may be a larger one: among 2, 4 and
  // 5, a search for 3 stops at 4 and so finds nothing.
  if (found == values.end() || found->index != index) return std::nullopt;
  return found->value;
}

}  // namespace

int GetSysMetricValue(int index) {
  // Parsed during the first call and kept for the life of the program.
  static const std::vector<IndexedValue> metrics = ReadIndexed(kSystemMetricsTable, "value", 10);
  return static_cast<int>(Lookup(metrics, index).value_or(0));
}

std::optional<ColourRef> SysColourValue(int index) {
  static const std::vector<IndexedValue> colours = ReadIndexed(kSystemColoursTable, "rgb", 16);
  const std::optional<unsigned long> rgb = Lookup(colours, index);
  if (!rgb) return std::nullopt;
  // The cell holds red in its high byte, while ColourRef holds it in the low one: "FF8000" splits
  // into 255, 128 and 0 and becomes 0x000080FF.
  return RGB(static_cast<int>((*rgb >> 16) & 0xFF), static_cast<int>((*rgb >> 8) & 0xFF), static_cast<int>(*rgb & 0xFF));
}

// A number the table lacks comes back as its decimal digits, so the result can always be printed.
std::string WindowMessageName(std::uint32_t message) {
  const std::size_t row = RowOf(kWindowMessagesTable, "number", static_cast<long>(message));
  if (row == kWindowMessagesTable.rows) return std::to_string(message);
  return kWindowMessagesTable.Cell(row, kWindowMessagesTable.Column("name"));
}

int CWindowSystem::GetSystemMetrics(int index) {
  // Both switches must list the same indexes: one let through here without a case below would be
  // answered with the monitor count.
  switch (index) {
    case SM_CXSCREEN: case SM_CYSCREEN: case SM_CXFULLSCREEN: case SM_CYFULLSCREEN: case SM_CXMAXIMIZED:
    case SM_CYMAXIMIZED: case SM_XVIRTUALSCREEN: case SM_YVIRTUALSCREEN: case SM_CXVIRTUALSCREEN:
    case SM_CYVIRTUALSCREEN: case SM_CMONITORS: break;
    default: return GetSysMetricValue(index);  // the table's: the host is not asked for its monitors
  }
  const auto monitors = mHost.Monitors();
  const Rect primary = monitors.empty() ? Rect{0, 0, 1024, 768} : monitors.front().monitor;
  const Rect work = monitors.empty() ? primary : monitors.front().work;
  // Grows into the bounding box of all monitors. With one spanning 0 to 1920 and another -1280 to
  // 0, left becomes -1280 and the width 3200.
  Rect all = primary;
  for (const MonitorInfo& m : monitors) {
    all.left = std::min(all.left, m.monitor.left);
    all.top = std::min(all.top, m.monitor.top);
    all.right = std::max(all.right, m.monitor.right);
    all.bottom = std::max(all.bottom, m.monitor.bottom);
  }
  switch (index) {
    case SM_CXSCREEN: return primary.Width();
    case SM_CYSCREEN: return primary.Height();
    case SM_CXFULLSCREEN: return work.Width();
    case SM_CYFULLSCREEN: return work.Height() - GetSysMetricValue(SM_CYCAPTION);
    // A maximized window overhangs the work area by its frame on both sides, hence twice the sum.
    case SM_CXMAXIMIZED: return work.Width() + 2 * (GetSysMetricValue(SM_CXFRAME) + GetSysMetricValue(SM_CXPADDEDBORDER));
    case SM_CYMAXIMIZED: return work.Height() + 2 * (GetSysMetricValue(SM_CXFRAME) + GetSysMetricValue(SM_CXPADDEDBORDER));
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.Width();
    case SM_CYVIRTUALSCREEN: return all.Height();
    default: return static_cast<int>(monitors.size());  // SM_CMONITORS
  }
}

ColourRef CWindowSystem::GetSysColor(int index) const { return SysColourValue(index).value_or(0); }

int CWindowSystem::MonitorFromRect(const Rect& r, int flags) {
  const auto monitors = mHost.Monitors();
  if (monitors.empty()) return 0;
  // The monitor with the largest share of the rectangle; else the nearest one.
  int best = 0;
  // The strict comparison below gives ties to the earlier monitor, and a rectangle without area
  // falls through to flags.
  long long bestArea = 0;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const Rect in = monitors[i].monitor.Intersect(r);
    const long long area = static_cast<long long>(in.Width()) * in.Height();
    if (area > bestArea) {
      bestArea = area;
      best = static_cast<int>(i) + 1;
    }
  }
  if (best != 0) return best;
  if (flags == MONITOR_DEFAULTTONULL) return 0;
  if (flags == MONITOR_DEFAULTTOPRIMARY) return 1;
  long long nearest = -1;
  for (std::size_t i = 0; i < monitors.size(); ++i) {
    const Rect& m = monitors[i].monitor;
    // Right and bottom edges are exclusive, so a rectangle that merely touches a monitor is 1
    // away, not 0. An axis on which the two overlap adds nothing.
    const long long dx = r.right <= m.left ? m.left - r.right + 1 : (r.left >= m.right ? r.left - m.right + 1 : 0);
    const long long dy = r.bottom <= m.top ? m.top - r.bottom + 1 : (r.top >= m.bottom ? r.top - m.bottom + 1 : 0);
    // The squared distance orders monitors just as the true one would, without a root.
    const long long d = dx * dx + dy * dy;
    if (nearest < 0 || d < nearest) {
      nearest = d;
      best = static_cast<int>(i) + 1;
    }
  }
  return best;
}

// The point becomes a one-pixel rectangle, since an empty one could not overlap a monitor.
int CWindowSystem::MonitorFromPoint(Point p, int flags) { return MonitorFromRect({p.x, p.y, p.x + 1, p.y + 1}, flags); }

int CWindowSystem::MonitorFromWindow(Hwnd hwnd, int flags) {
  if (!IsWindow(hwnd)) return flags == MONITOR_DEFAULTTONULL ? 0 : 1;
  return MonitorFromRect(GetWindowRect(hwnd), flags);
}

bool CWindowSystem::GetMonitorInfo(int monitor, MonitorInfo& info) {
  const auto monitors = mHost.Monitors();
  // On failure info is left untouched.
  if (monitor < 1 || monitor > static_cast<int>(monitors.size())) return false;
  info = monitors[monitor - 1];
  return true;
}

int CWindowSystem::GetDpiForWindow(Hwnd hwnd) {
  MonitorInfo info;
  // Fails when the host reports no monitors, even though a handle of 1 may have come back for an
  // unknown window.
  if (!GetMonitorInfo(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), info)) return 96;
  return info.dpi;
}
