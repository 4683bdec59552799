/*
 * Builds a list window's filter menu by scanning the whole filter table through one record object,
 * keeping the filters that match the table, tab set and tab, then sorting and joining their names.
 * An empty filter table is filled first, so asking for a menu can write to the document.
 */
#include "documents/filter_menu_text.h"

#include <algorithm>
#include <string>
#include <vector>

#include "documents/standard_filters.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/file_system.h"

namespace {

std::int16_t Short(CRecord& record, std::int16_t field) { return static_cast<std::int16_t>(RawField16(record, field)); }

}  // namespace

std::string MakeFilterMenuText(std::int16_t table, std::int16_t tabSet, std::int16_t tab) {
  if (!gFileSys) return {};
  OwnedRecord filter = NewRecordOnSelection(kFilterTable);
  filter->Selection()->SelectAll();
  // The count covers the filters of every table: a document with filters for other tables only
  // gets no standard ones here. The selection is taken again afterwards to see the new records.
  if (filter->Selection()->Count() == 0) {
    MakeStandardFilters();
    filter->Selection()->SelectAll();
  }
  struct Found {
    std::int16_t order;
    std::uint32_t sequence;
    std::string name;
  };
  std::vector<Found> found;
  for (std::int32_t i = 0; i < filter->Selection()->Count(); ++i) {
    if (!filter->LoadAt(i) || Short(*filter, FilterFields::File) != table) continue;
    const std::int16_t set = Short(*filter, FilterFields::TabSet), its = Short(*filter, FilterFields::Tab);
    // Each part matches by itself: a filter with set -1 and tab 2 shows in tab 2 of every set, but
    // not in tab 3.
    if ((set != tabSet && set != -1) || (its != tab && its != -1)) continue;
    found.push_back({Short(*filter, FilterFields::Order), RawField32(*filter, FilterFields::SequenceNumber),
                     filter->GetFieldString(FilterFields::Name)});
  }
  // std::sort does not keep equal elements in order, so the sequence number settles equal Order
  // values.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
  std::string text;
  for (const Found& f : found) text += f.name + ";";
  return text;
}
