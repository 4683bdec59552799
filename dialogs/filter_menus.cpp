#include "dialogs/filter_menus.h"

#include <string>

#include "documents/document_hooks.h"
#include "documents/filter_menu_text.h"
#include "documents/global.h"
#include "documents/local_startup.h"
#include "foundation/process_state.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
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

}  // namespace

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
