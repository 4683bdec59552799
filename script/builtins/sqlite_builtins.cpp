#include "script/builtins/sqlite_builtins.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/base64.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/server_hooks.h"
#include "foundation/server_op_codes.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/script_handles.h"
#include "script/builtins/script_sandbox.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "storage/file_spec.h"
#include "storage/special_folders.h"

namespace {

constexpr ScriptHandleFamily kSqlite = ScriptHandleFamily::kSqlite;
constexpr int kOpenFileFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW;
constexpr int kOpenMemoryFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY;
constexpr char kMemoryName[] = ":memory:";
constexpr char kSeparatorCommand[] = ".separator ";
constexpr std::size_t kSeparatorCommandMax = 99;
constexpr std::size_t kSharedNameMax = 256;
constexpr std::size_t kSharedFileNameMax = 255;
constexpr std::int32_t kRawNumberFormat = 19;

struct SharedPrefix {
  const char* text;
  int folder;
};
constexpr SharedPrefix kSharedPrefixes[] = {
    {"shared:", kMagicSqlite}, {"shared-public:", kMagicSqlite}, {"shared-private:", kMagicPicturesSqlite}};

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// In-memory names: empty, or holding ':' but no path separator.
bool IsMemoryName(const std::string& name) {
  return name.empty() ||
         (name.find(':') != std::string::npos && name.find_first_of("/\\") == std::string::npos);
}

// What SQL may open besides the main database: in-memory and temporary databases, and files
// the sandbox allows named by their canonical path. Everything else (relative names, which
// would land in the process's working folder, links, "..") is refused.
bool MayAttach(const char* file) {
  if (!file || !*file || std::string(file) == kMemoryName) return true;
  std::string resolved;
  return IsScriptPathAllowed(file, &resolved) && resolved == file;
}

int Authorize(void*, int action, const char* first, const char*, const char*, const char*) {
  if (action == SQLITE_ATTACH && !MayAttach(first)) {
    LogMessage("[ERROR] sqlite: refused to attach '%s' outside the script folders", first ? first : "");
    return SQLITE_DENY;
  }
  return SQLITE_OK;
}

// Opens name with flags and confines the connection; null after a failure (the failed
// connection closed). code receives SQLite's result.
sqlite3* OpenConfined(const std::string& name, int flags, int& code) {
  sqlite3* connection = nullptr;
  code = sqlite3_open_v2(name.c_str(), &connection, flags, nullptr);
  if (code != SQLITE_OK) {
    sqlite3_close_v2(connection);
    return nullptr;
  }
  sqlite3_db_config(connection, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_set_authorizer(connection, &Authorize, nullptr);
  return connection;
}

std::string Hex(const std::string& text) { return HexEncodeBytes(text.data(), text.size()); }

// The shared databases of a server document live on its server (request 117), when the
// server is recent enough for the step ("open", "exec" or "close").
bool SharedOnServer(const char* step) { return ServerAnswersRequest(kServerOpSQL, step); }

// One request 117 of a step; false when it could not be sent.
bool SqlRequest(const char* step, ServerRequestParams params, ServerReplyValues& reply) {
  params.insert(params.begin(), {"sqlop", step});
  return SendServerRequest(kServerOpSQL, params, &reply);
}

std::int64_t ReplyInt64(const ServerReplyValues& reply, const char* name) {
  const auto found = reply.find(name);
  return found == reply.end() ? 0 : std::strtoll(found->second.c_str(), nullptr, 10);
}

// One open handle: its own connection, a shared database reached through the shared
// record it owns (each opening of a shared name has a connection of its own), or a shared
// database of the server by the server's handle.
class CSqliteConnection : public MScriptHandleObject {
 public:
  explicit CSqliteConnection(sqlite3* connection) : mConnection(connection) {}
  ~CSqliteConnection() override {
    if (mConnection) sqlite3_close_v2(mConnection);
    if (mServerHandle != 0 && SharedOnServer("close")) {
      ServerReplyValues reply;
      SqlRequest("close", {{"hdl", std::to_string(mServerHandle)}}, reply);
    }
  }
  CSqliteConnection(const CSqliteConnection&) = delete;
  CSqliteConnection& operator=(const CSqliteConnection&) = delete;

  sqlite3* mConnection = nullptr;
  std::unique_ptr<CSqliteConnection> mShared;
  std::int64_t mServerHandle = 0;  // the server's handle of a shared database; 0 none
  std::string mColumnSeparator = "\t";
  std::string mRowSeparator = "\n";
};

// Appends one row: each column's text and the column separator, the row separator after
// the last.
struct RowCollector {
  const CSqliteConnection* connection;
  std::string text;
};
int CollectRow(void* context, int columns, char** values, char**) {
  auto* collector = static_cast<RowCollector*>(context);
  for (int i = 0; i < columns; ++i) {
    if (values[i]) collector->text += values[i];
    collector->text += i + 1 < columns ? collector->connection->mColumnSeparator : collector->connection->mRowSeparator;
  }
  return 0;
}

// The rows of a prepared statement, columns joined by a tab and rows ended by a line
// feed; a step that fails ends the rows.
std::string StepRows(sqlite3_stmt* statement) {
  std::string text;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    const int columns = sqlite3_column_count(statement);
    for (int i = 0; i < columns; ++i) {
      if (i) text += '\t';
      if (const unsigned char* value = sqlite3_column_text(statement, i)) text += reinterpret_cast<const char*>(value);
    }
    text += '\n';
  }
  return text;
}

struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Without bind values: sqlite3_exec with the connection's separators. False (message in
// output) on an SQL error.
bool ExecuteText(const CSqliteConnection& connection, const std::string& query, std::string& output) {
  RowCollector collector{&connection, {}};
  char* message = nullptr;
  const int code = sqlite3_exec(connection.mConnection, query.c_str(), &CollectRow, &collector, &message);
  if (message || code != SQLITE_OK) {
    output = message ? message : sqlite3_errstr(code);
    sqlite3_free(message);
    return false;
  }
  output = std::move(collector.text);
  return true;
}

// The query with the bind values of args from index 2, in the local form.
void ExecuteBound(CParser*, ParameterArray* args, CSqliteConnection& connection, const std::string& query,
                  ScriptValue* result) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v3(connection.mConnection, query.c_str(), -1, 0, &raw, nullptr) != SQLITE_OK) {
    LogMessage("[ERROR] sqlite3 sqlite3_prepare_v3 failed with error; %s", sqlite3_errmsg(connection.mConnection));
    return result->SetText("");
  }
  Statement statement(raw);
  for (std::int32_t i = 2; i < args->Count(); ++i) {
    const ScriptValue& value = *(*args)[i];
    const int index = i - 1;
    int code = SQLITE_OK;
    if (value.kind == kValueNumber) {
      code = sqlite3_bind_double(raw, index, value.payload.number);
    } else if (value.kind == kValueText) {
      const std::string_view text = value.Text();
      code = sqlite3_bind_text(raw, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    } else {
      LogMessage("[ERROR] sqlite3 bind type arg %d not text or num", index);
      return result->SetText("");
    }
    if (code != SQLITE_OK) {
      LogMessage("[ERROR] sqlite3 bind failed for bind arg %d error %s", index, sqlite3_errmsg(connection.mConnection));
      return result->SetText("");
    }
  }
  result->SetText(StepRows(raw));
}

// The shared executor on the shared record: 0 and the rows, or -1 / SQLite's code
// and the message.
int ExecuteShared(CSqliteConnection* record, const std::string& query, const std::vector<std::string>& binds,
                  std::string& output) {
  if (record && record->mServerHandle != 0) {
    if (!SharedOnServer("exec")) return -1;
    ServerRequestParams params = {{"hdl", std::to_string(record->mServerHandle)}, {"query", Hex(query)}};
    if (!binds.empty()) params.emplace_back("#bind", std::to_string(binds.size()));
    for (std::size_t i = 0; i < binds.size(); ++i) params.emplace_back("#_" + std::to_string(i), Hex(binds[i]));
    ServerReplyValues reply;
    if (!SqlRequest("exec", std::move(params), reply)) return -1;
    output = HexToString(reply["output"].c_str());
    return std::int32_t(ReplyInt64(reply, "res"));
  }
  if (!record || !record->mConnection) return -1;
  if (StartsWith(query, ".")) return ReadSeparatorCommand(query, record->mColumnSeparator, record->mRowSeparator) ? 0 : -1;
  if (binds.empty()) {
    if (ExecuteText(*record, query, output)) return 0;
    return sqlite3_errcode(record->mConnection) ? sqlite3_errcode(record->mConnection) : -1;
  }
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v3(record->mConnection, query.c_str(), -1, 0, &raw, nullptr) != SQLITE_OK) {
    output = std::string("sqlite3_prepare_v3 failed with error ") + sqlite3_errmsg(record->mConnection);
    return -1;
  }
  Statement statement(raw);
  for (std::size_t i = 0; i < binds.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    if (sqlite3_bind_text(raw, index, binds[i].data(), static_cast<int>(binds[i].size()), SQLITE_TRANSIENT) != SQLITE_OK) {
      output = "sqlite3 bind failed for bind arg " + std::to_string(index) + " with error " +
               sqlite3_errmsg(record->mConnection);
      return -1;
    }
  }
  output = StepRows(raw);
  return 0;
}

// The bind values of a shared query as texts: numbers in the raw number form, dates as ISO
// stamps, texts as they are; other kinds are left out.
std::vector<std::string> BindTexts(ParameterArray* args) {
  std::vector<std::string> texts;
  for (std::int32_t i = 2; i < args->Count(); ++i) {
    const ScriptValue& value = *(*args)[i];
    Str255 text;
    if (value.kind == kValueNumber) {
      texts.push_back(PStrToString(StartNumFormatter().FormatNumber(kRawNumberFormat, value.payload.number, text)));
    } else if (value.kind == kValueDate) {
      texts.push_back(PStrToString(FmtDtoP_Fixed(kDateStyleISOStamp, value.payload.date, text)));
    } else if (value.kind == kValueText) {
      texts.emplace_back(value.Text());
    }
  }
  return texts;
}

// Opens the shared database of name (prefix included) as a shared record; null after a
// logged failure.
std::unique_ptr<CSqliteConnection> OpenShared(const std::string& name, const SharedPrefix& prefix) {
  if (SharedOnServer("open")) {
    ServerReplyValues reply;
    const std::int64_t handle = SqlRequest("open", {{"filename", Hex(name)}}, reply) ? ReplyInt64(reply, "hdl") : 0;
    if (handle == 0) {
      LogMessage("[ERROR] the server could not open %s", name.c_str());
      return nullptr;
    }
    auto shared = std::make_unique<CSqliteConnection>(nullptr);
    shared->mServerHandle = handle;
    return shared;
  }
  std::string rest = name.substr(std::string(prefix.text).size());
  if (rest.size() > kSharedNameMax) rest.resize(kSharedNameMax);
  int code = SQLITE_OK;
  sqlite3* connection = nullptr;
  if (IsMemoryName(rest)) {
    connection = OpenConfined(rest.empty() ? kMemoryName : rest, kOpenMemoryFlags, code);
  } else {
    if (rest.size() > kSharedFileNameMax) rest.resize(kSharedFileNameMax);
    // One plain file name inside the folder: no separator and no parent step.
    CFileSpec spec;
    const bool plain = rest.find_first_of("/\\") == std::string::npos && rest != "." && rest != "..";
    if (!plain || !spec.SpecifyInMagicFolderC(prefix.folder, rest.c_str(), kMagicMayBeNew)) {
      LogMessage("[ERROR] could not resolve %s", rest.c_str());
      return nullptr;
    }
    connection = OpenConfined(spec.GetPathString(), kOpenFileFlags, code);
  }
  if (!connection) {
    LogMessage("[ERROR] sqlite3_open_v2 error %d", code);
    return nullptr;
  }
  return std::make_unique<CSqliteConnection>(connection);
}

}  // namespace

bool ReadSeparatorCommand(const std::string& command, std::string& column, std::string& row) {
  if (!StartsWith(command, kSeparatorCommand)) return false;
  const std::string rest = command.substr(sizeof kSeparatorCommand - 1, kSeparatorCommandMax);
  std::size_t at = 0;
  std::string* targets[] = {&column, &row};
  for (std::string* target : targets) {
    while (at < rest.size() && rest[at] == ' ') ++at;
    if (at >= rest.size()) break;
    const char quote = rest[at];
    if (quote == '"' || quote == '\'') {
      const std::size_t close = rest.find(quote, at + 1);
      const std::size_t end = close == std::string::npos ? rest.size() : close;
      *target = rest.substr(at + 1, end - at - 1);
      at = end + 1;
    } else {
      const std::size_t end = std::min(rest.find(' ', at), rest.size());
      *target = rest.substr(at, end - at);
      at = end;
    }
  }
  return true;
}

void IntrinsicSqlite3Open(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  std::string name;
  if (!CheckExactCount(parser, args, 1) || !TextArgument(parser, args, 0, name)) return;
  for (const SharedPrefix& prefix : kSharedPrefixes) {
    if (!StartsWith(name, prefix.text)) continue;
    // A shared file is a file too: refused to a script loaded without file access.
    if (!IsMemoryName(name.substr(std::string(prefix.text).size())) && !parser->MayAccessFiles())
      return ReportError(parser, kErrPrivilege);
    std::unique_ptr<CSqliteConnection> shared = OpenShared(name, prefix);
    if (!shared) return result->SetHandle(0);
    auto record = std::make_unique<CSqliteConnection>(nullptr);
    record->mShared = std::move(shared);
    return result->SetHandle(AddScriptHandle(kSqlite, parser, std::move(record)));
  }
  int code = SQLITE_OK;
  sqlite3* connection = nullptr;
  if (IsMemoryName(name)) {
    connection = OpenConfined(name.empty() ? kMemoryName : name, kOpenMemoryFlags, code);
  } else {
    std::string resolved;
    if (!parser->MayAccessFiles() || !IsScriptPathAllowed(QualifyScriptPath(name), &resolved))
      return ReportError(parser, kErrPrivilege);
    connection = OpenConfined(resolved, kOpenFileFlags, code);
  }
  if (!connection) return result->SetHandle(0);
  result->SetHandle(AddScriptHandle(kSqlite, parser, std::make_unique<CSqliteConnection>(connection)));
}

void IntrinsicSqlite3Exec(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  std::string query;
  if (!TextArgument(parser, args, 1, query)) return;
  auto* connection = HandleArgument<CSqliteConnection>(parser, args, 0, kSqlite);
  if (!connection) return;
  if (!connection->mConnection) {
    std::string output;
    if (ExecuteShared(connection->mShared.get(), query, BindTexts(args), output) != 0) {
      LogMessage("[ERROR] %s", output.c_str());
      return;
    }
    return result->SetText(output);
  }
  if (StartsWith(query, ".")) {
    ReadSeparatorCommand(query, connection->mColumnSeparator, connection->mRowSeparator);
    return result->SetText("");
  }
  if (args->Count() > 2) return ExecuteBound(parser, args, *connection, query, result);
  std::string output;
  if (!ExecuteText(*connection, query, output)) {
    LogMessage("[ERROR] sqlite error: %s", output.c_str());
    return;
  }
  result->SetText(output);
}

void IntrinsicSqlite3Close(CParser* parser, ParameterArray* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 1)) return;
  if (!HandleArgument<CSqliteConnection>(parser, args, 0, kSqlite)) return;
  RemoveScriptHandle(kSqlite, (*args)[0]->payload.scriptHandle);
}
