/*
 * Has the server print an invoice or statement layout and brings the result back as a local spool
 * file. ServerPrintingApplies decides whether to go that way, ServerFormRequestVariables collects
 * the values the layout needs, and PrintFormOnServer sends them with the layout, waits for the job
 * and fetches its output. The choice depends on global state of the client: its connection, link
 * speed and server version, and the Shift key at the moment of asking.
 */
#include "forms/server_form_printing.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "documents/document_hooks.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "script/builtins/script_sandbox.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "server/client_connection.h"
#include "server/server_job.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "server/traffic_stats.h"
#include "storage/scratch_file.h"
#include "storage/x_data_file.h"

namespace {

constexpr FourCharCode kInvoiceLayout = MakeFourCharCode("INVC");
constexpr FourCharCode kStatementLayout = MakeFourCharCode("STMT");
constexpr std::int16_t kServerWorkingMessage = 87;
constexpr std::int16_t kFetchingOutputMessage = 83;
constexpr const char* kServerPrintingVersion = "7.3b7";
// The date form of dates sent to the server (YYYYMMDD).
constexpr std::int32_t kTransferDateStyle = -8;

// Four numbers parted by spaces, such as "0 0 600 800". Margins go through here as well, in the
// order of their array.
std::string RectText(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
  return std::to_string(left) + " " + std::to_string(top) + " " + std::to_string(right) + " " + std::to_string(bottom);
}

std::string TransferDate(Date1904 date) {
  Str255 text;
  StartNumFormatter().FormatDate(kTransferDateStyle, date, text);
  return PStrToString(text);
}

// The value of a global name as the server reads it; false when there is none.
bool GlobalValue(const std::string& name, std::string& value) {
  // When nothing is found, value is left untouched; ServerFormRequestVariables relies on this to
  // keep its defaults.
  if (!gNameTable) return false;
  Str255 key;
  CToPStr(name.c_str(), key, 255);
  CIdentifier* found = CNameTable::Lookup(gNameTable, key, kWholeChain);
  CVariable* variable = found ? found->AsVariable() : nullptr;
  if (!variable) return false;
  // Dates go in the transfer form instead of the variable's own text, so they match the default of
  // Stmt_Date.
  if (variable->mValue.kind == kValueDate) {
    value = TransferDate(Date1904(variable->GetLong()));
  } else {
    variable->GetStringValue(value);
  }
  return true;
}

std::string Lower(std::string text) {
  // The cast matters: tolower is undefined for negative values, which a plain char can hold for
  // letters outside ASCII.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string TypeText(FourCharCode type) {
  static constexpr FourCharCode kKnown[] = {MakeFourCharCode("INVC"), MakeFourCharCode("STMT"),
                                            MakeFourCharCode("ASST"), MakeFourCharCode("JOB_"),
                                            MakeFourCharCode("PROD"), MakeFourCharCode("REMT"),
                                            MakeFourCharCode("REPT")};
  for (FourCharCode known : kKnown) {
    if (known != type) continue;
    // Spells the code out with its highest byte first, so the text reads as the four letters. A
    // type not in the list gives an empty text, and the request then goes out without a type.
    return {char(type >> 24), char(type >> 16), char(type >> 8), char(type)};
  }
  return {};
}

}  // namespace

bool ServerPrintingApplies(FourCharCode fileType, bool runOnServer, const CSelection* selection) {
  if (HeadlessFlag || !selection) return false;
  if (fileType != kInvoiceLayout && fileType != kStatementLayout) return false;
  if (!DocumentHooks().IsServerClient() || !gServerConnection) return false;
  if (gNoRemoteMode) return false;
  bool choice = runOnServer && gSlowLink;
  // Shift turns the choice round both ways: it keeps a job local that would have gone to the
  // server, and sends one that would have stayed, even when runOnServer is false. The conditions
  // above can't be overridden by it.
  if (CurrentUIPort().KeyIsDown(kKeyShift)) choice = !choice;
  // The version check is a function pointer that may be null; in that case the answer is no.
  return choice && gServerVersionAtLeast && gServerVersionAtLeast(kServerPrintingVersion);
}

ServerFormVariables ServerFormRequestVariables(FourCharCode fileType, const std::string& selectionName,
                                               bool includeBranches) {
  // The selection's name must stay the first entry, as the loop over the globals skips index 0.
  ServerFormVariables variables{{"__source_sel", selectionName}};
  if (fileType == kStatementLayout) {
    variables.insert(variables.end(), {{"Include_Branches", includeBranches ? "1" : "0"},
                                       {"Stmt_Date", TransferDate(DateToday())},
                                       {"Omit_Zero", "0"},
                                       {"Omit_Credit", "0"}});
  } else if (fileType == kInvoiceLayout) {
    variables.insert(variables.end(), {{"Print_Copy", "0"}, {"Include_Remit", "0"}});
  }
  // The caller's own values win over the defaults (the selection's name stays).
  for (std::size_t i = 1; i < variables.size(); ++i) GlobalValue(variables[i].first, variables[i].second);
  return variables;
}

ServerFormOutcome PrintFormOnServer(const std::string& path, FourCharCode fileType, const std::string& message,
                                    const ServerFormVariables& variables, std::uint32_t contactRole,
                                    const Rect& paper, const Rect& page, const std::array<std::int16_t, 4>& margins,
                                    std::string& spoolPath) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    LogMessage("[ERROR] could not read form for upload (%d)", -43);
    return ServerFormOutcome::kFailed;
  }
  // The extra brackets around the first iterator keep this from being read as a function
  // declaration.
  std::string layout((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (layout.empty()) {
    LogMessage("[ERROR] could not read form for upload (%d)", 0);
    return ServerFormOutcome::kFailed;
  }
  ServerOperation request(kServerOpStartJob);
  request.AddParamHexText("#formfile", layout);
  layout.clear();
  request.AddParamInt64("#contactRole", contactRole);
  const std::string type = TypeText(fileType);
  if (!type.empty()) request.AddParamString("type", type);
  request.AddParamHexText("paper", RectText(paper.left, paper.top, paper.right, paper.bottom));
  request.AddParamHexText("page", RectText(page.left, page.top, page.right, page.bottom));
  request.AddParamHexText("#margins", RectText(margins[0], margins[1], margins[2], margins[3]));
  AddServerFormattingParameters(request);
  AddServerDateParameters(request);
  request.AddParamHexText("format", "xml-noremote");
  // Names are sent in lower case behind a "#", so Stmt_Date goes as "#stmt_date".
  for (const auto& [name, value] : variables) request.AddParamHexText(("#" + Lower(name)).c_str(), value);
  std::string title;
  // Drops quotes and backquotes from the title: Joe's "May" run becomes Joes May run.
  for (char c : message)
    if (c != '"' && c != '\'' && c != '`') title += c;
  request.AddParamHexText("title", title);

  ServerJobOutput output;
  // Returns when the job has ended; a cancelled job is reported apart from a failed one, and in
  // both cases spoolPath is left as it was.
  const ServerJobEnd end = AwaitServerJob(request, kServerWorkingMessage, true, output);
  if (end != ServerJobEnd::kDone)
    return end == ServerJobEnd::kCancelled ? ServerFormOutcome::kCancelled : ServerFormOutcome::kFailed;
  Owned<CXDataFile> file(MakeTempDataFile("fromserver", MakeFourCharCode("XML ")));
  if (!file) return ServerFormOutcome::kFailed;
  spoolPath = file->GetPath();
  // The file was made to obtain a path; it is closed before the fetch is given that path to write
  // to.
  file->Close();
  if (!FetchServerJobOutput(output, spoolPath, kFetchingOutputMessage)) {
    // Removes whatever was fetched so far and clears the path, so the caller isn't left with the
    // name of a deleted file. After a success the file stays on disk under spoolPath.
    std::remove(spoolPath.c_str());
    spoolPath.clear();
    return ServerFormOutcome::kFailed;
  }
  return ServerFormOutcome::kPrinted;
}
