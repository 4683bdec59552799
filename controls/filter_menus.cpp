#include "controls/filter_menus.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "documents/document_hooks.h"
#include "foundation/process_state.h"
#include "platform/tsv_table.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "server/client_connection.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/file_system.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

extern const TsvTable kStandardFiltersTable;

namespace {

constexpr DbTransactionKind kMakeFiltersTransaction = 54;
constexpr std::int16_t kOrderStep = 10;
constexpr std::int16_t kNameLength = 32;
constexpr std::int16_t kFunctionLength = 256;
constexpr std::int32_t kFilterMenu = 8;

struct MenuCache {
  bool valid = false;
  std::int16_t table = 0, tabSet = 0, tab = 0;
  std::string text;
};
MenuCache sCache;

const ProcessStateReset kReset([] { sCache = {}; });

std::int16_t CellNumber(std::size_t row, const char* column) {
  return static_cast<std::int16_t>(std::atoi(kStandardFiltersTable.Cell(row, kStandardFiltersTable.Column(column))));
}

std::int16_t Short(CRecord& record, std::int16_t field) { return static_cast<std::int16_t>(RawField16(record, field)); }

}  // namespace

void MakeStandardFilters() {
  if (!gFileSys || gFileSys->readOnly) return;
  StSessionTransaction transaction(kMakeFiltersTransaction);
  OwnedRecord filter = NewRecordOnSelection(kFilterTable);
  const TsvTable& table = kStandardFiltersTable;
  for (std::size_t row = 0; row < table.rows; ++row) {
    filter->Clear();
    SetField16(*filter, FilterFields::File, static_cast<std::uint16_t>(CellNumber(row, "table")));
    SetField16(*filter, FilterFields::TabSet, static_cast<std::uint16_t>(CellNumber(row, "tabset")));
    SetField16(*filter, FilterFields::Tab, static_cast<std::uint16_t>(CellNumber(row, "tab")));
    filter->SetTextFromString(FilterFields::Name, table.Cell(row, table.Column("name")), kNameLength);
    filter->SetTextFromString(FilterFields::FilterFunction, table.Cell(row, table.Column("expression")), kFunctionLength);
    SetField16(*filter, FilterFields::Order, static_cast<std::uint16_t>(row * kOrderStep));
    filter->Write();
  }
}

std::string MakeFilterMenuText(std::int16_t table, std::int16_t tabSet, std::int16_t tab) {
  if (!gFileSys) return {};
  OwnedRecord filter = NewRecordOnSelection(kFilterTable);
  filter->Selection()->SelectAll();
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
    if ((set != tabSet && set != -1) || (its != tab && its != -1)) continue;
    found.push_back({Short(*filter, FilterFields::Order), RawField32(*filter, FilterFields::SequenceNumber),
                     filter->GetFieldString(FilterFields::Name)});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
  std::string text;
  for (const Found& f : found) text += f.name + ";";
  return text;
}

std::string GetFilterMenuText(std::int16_t table, std::int16_t tabSet, std::int16_t tab) {
  if (table == -1) {
    sCache = {};
    return {};
  }
  if (sCache.valid && sCache.table == table && sCache.tabSet == tabSet && sCache.tab == tab) return sCache.text;
  std::string text;
  if (gServerConnection && DocumentHooks().IsServerClient()) {
    ServerOperation request(kServerOpPopupMenuTexts);
    request.AddParamInt("filenum", table);
    request.AddParamInt("tabset", tabSet);
    request.AddParamInt("tab", tab);
    request.AddParamInt("menu_sel", kFilterMenu);
    request.DoRequest();
    text = request.GetResponseHexString("menu_filt");
  } else {
    text = MakeFilterMenuText(table, tabSet, tab);
  }
  sCache = {true, table, tabSet, tab, text};
  return sCache.text;
}
