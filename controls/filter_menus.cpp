#include "controls/filter_menus.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "documents/document_hooks.h"
#include "documents/global.h"
#include "documents/local_startup.h"
#include "documents/standard_filters.h"
#include "foundation/process_state.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "server/client_connection.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "storage/file_system.h"
#include "storage/special_folders.h"

namespace {

constexpr std::int32_t kFilterMenu = 8;

// The last text made, for the document it was made on and its filters as they were: a
// document opened after another (a copy of it too) never sees the other's filters, and a
// filter saved, changed or deleted is in the next text.
struct MenuCache {
  bool valid = false;
  std::string document;
  std::int16_t table = 0, tabSet = 0, tab = 0;
  std::string text;
};

// The open document and the state of its filters.
std::string DocumentKey() {
  return gGlobal->Text("documentUUID") + '\n' + DocumentFileSpec.GetPathString() + '\n' +
         std::to_string(gOpenTime) + '\n' + std::to_string(GetFileChangeCount(kFilterTable));
}
MenuCache sCache;

const ProcessStateReset kReset([] { sCache = {}; });

std::int16_t Short(CRecord& record, std::int16_t field) { return static_cast<std::int16_t>(RawField16(record, field)); }

}  // namespace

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
  const std::string document = DocumentKey();
  if (sCache.valid && sCache.document == document && sCache.table == table && sCache.tabSet == tabSet && sCache.tab == tab)
    return sCache.text;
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
  sCache = {true, document, table, tabSet, tab, text};
  return sCache.text;
}
