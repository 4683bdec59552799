/*
 * Gathers the filters that fit a view by searching the filter table and sorting the hits, and
 * keeps the view's chosen filter name in the document. The records are searched again at each
 * call, so an edited filter shows up without any refresh here. The stored choice is only a name:
 * its expression has to be looked up from the records when it is needed. Saving and loading
 * compute the same resource id from table, tab set and tab; without an open resource map loading
 * gives an empty name and saving does nothing.
 */
#include "dialogs/list_filters.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "documents/privileges.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "records/data/tables/privilege_numbers.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "selection/search_expression.h"
#include "storage/block_file.h"
#include "storage/file_system.h"

namespace {

constexpr std::int16_t kFileField = 4, kTabSetField = 5, kTabField = 6, kNameField = 9, kFunctionField = 10,
                       kOrderField = 11;

CBlockFile* DocumentResourceMap() {
  if (!gFileSys || !gFileSys->blockFile || !gFileSys->blockFile->IsOpenWithResources()) return nullptr;
  return gFileSys->blockFile;
}

struct FoundFilter {
  std::int16_t order = 0;
  std::string name, function;
};

// The filters of the table that apply to the tab set and tab (-1 in a record: all).
std::vector<FoundFilter> FiltersFor(std::int16_t table, std::int16_t tabSet, std::int16_t tab) {
  std::vector<FoundFilter> found;
  if (!gFileSys) return found;
  CSelection* filters = NewSelection(kFilterTable);
  const std::string expression = FilterViewSearch(table, tabSet, tab);
  filters->SelectAll();
  // A search that fails leaves the list empty, just as one without hits does.
  if (RunSearchExpression(expression.c_str(), filters, false, true, nullptr, true)) {
    OwnedRecord record(NewRecordForTable(kFilterTable));
    record->AttachSelection(filters);
    for (std::int32_t i = 0; i < filters->Count(); ++i) {
      if (!record->LoadAt(i)) continue;
      FoundFilter filter;
      Str255 order;
      record->GetFieldText(kOrderField, order);
      // Order is read as text; atoi turns an empty or non-numeric one into 0, which sorts before
      // the positive numbers.
      filter.order = static_cast<std::int16_t>(std::atoi(PStrToString(order).c_str()));
      filter.name = record->GetFieldString(kNameField);
      filter.function = record->GetFieldString(kFunctionField);
      found.push_back(std::move(filter));
    }
  }
  // The record attached to this selection has already gone out of scope with the block above.
  filters->Dispose();
  // Stable, so filters with equal Order keep the sequence the selection gave them.
  std::stable_sort(found.begin(), found.end(), [](const FoundFilter& a, const FoundFilter& b) { return a.order < b.order; });
  return found;
}

}  // namespace

// Packs the view into one number: table 3, tab set 1 and tab 2 give 3072 + 128 + 2 = 3202.
// Changing the packing would orphan the choices already stored.
std::int16_t FilterResourceId(std::int16_t table, std::int16_t tabSet, std::int16_t tab) {
  return static_cast<std::int16_t>((table << 10) | ((tabSet << 7) & 0x1FF) | (tab & 0x7F));
}

std::string FilterViewSearch(std::int16_t table, std::int16_t tabSet, std::int16_t tab) {
  return "File = " + std::to_string(table) + " and (TabSet = -1 or TabSet = " + std::to_string(tabSet) +
         ") and (Tab = -1 or Tab = " + std::to_string(tab) + ")";
}

std::vector<std::string> FilterNames(std::int16_t table, std::int16_t tabSet, std::int16_t tab) {
  std::vector<std::string> names;
  for (FoundFilter& filter : FiltersFor(table, tabSet, tab)) names.push_back(std::move(filter.name));
  return names;
}

// When two filters share a name, the one that sorts first by Order decides.
std::string LookUpFilterExpression(std::int16_t table, std::int16_t tabSet, std::int16_t tab, const std::string& name) {
  for (const FoundFilter& filter : FiltersFor(table, tabSet, tab))
    if (filter.name == name) return filter.function;
  LogMessage("[ERROR] filter %s not found for view", name.c_str());
  return {};
}

// The names Open and Paid give "No Filter;(-;Open;Paid;(-;Find by Field...;Find by
// Formula...;(-;Edit Filters...". Without names the second separator is dropped too, so that two
// never stand together.
std::string BuildFilterMenuText(const std::vector<std::string>& names, bool enforced, const std::string& stored) {
  if (enforced) {
    if (!stored.empty()) return "(All   ;" + stored + ";(-;Find by Field...;Find by Formula...;(-;(Can't Edit";
    return "No Filter;(-;Find by Field...;Find by Formula...;(-;(Can't Edit";
  }
  std::string text = "No Filter;(-;";
  for (const std::string& name : names) text += name + ";";
  if (!names.empty()) text += "(-;";
  return text + "Find by Field...;Find by Formula...;(-;Edit Filters...";
}

// Without a file system there is no document to restrict, and the privilege is not asked.
bool FilterEnforced() { return gFileSys && !CheckPrivilege(kSelectFiltersPrivilege, true); }

std::string LoadFilter(std::int16_t table, std::int16_t tabSet, std::int16_t tab) {
  CBlockFile* file = DocumentResourceMap();
  Handle data = file ? file->GetResourceData(kFilterResourceType, FilterResourceId(table, tabSet, tab)) : nullptr;
  if (!data) return {};
  const auto size = static_cast<std::size_t>(GetHandleSize(data));
  const auto* bytes = reinterpret_cast<const unsigned char*>(*data);
  if (size == 0) return {};
  // The length byte is held to the bytes that follow it, so a cut-off resource yields a shorter
  // name and no read past its end.
  return std::string(reinterpret_cast<const char*>(bytes + 1), std::min<std::size_t>(bytes[0], size - 1));
}

// The name Open is stored as the byte 4 and its four letters; 255 is the most one length byte can
// count.
void SaveFilter(std::int16_t table, std::int16_t tabSet, std::int16_t tab, const std::string& name) {
  CBlockFile* file = DocumentResourceMap();
  if (!file) return;
  std::string bytes(1, static_cast<char>(std::min<std::size_t>(name.size(), 255)));
  bytes += name.substr(0, 255);
  Handle data = nullptr;
  if (PtrToHand(bytes.data(), &data, static_cast<std::int32_t>(bytes.size())) == 0)
    file->AddResource(kFilterResourceType, FilterResourceId(table, tabSet, tab), data);
}
