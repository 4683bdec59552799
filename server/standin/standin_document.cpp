/*
 * Answers the document operations of a client by running this program's own accounting, document
 * and record code. Answer picks a handler by op code; the handler decodes the request's text
 * fields, makes the call and returns the reply as lines. Operations it does not know go to the
 * selection peer, which also turns the selection numbers in requests into selections. The general
 * data server, the posting services and the lock exemption are shared by the whole program, so a
 * handler sets them for one call and then clears or restores them. Only the current job and the
 * open SQL databases are kept here between requests.
 */
#include "server/standin/standin_document.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "accounting/detail_lines.h"
#include "accounting/gst_cycle.h"
#include "accounting/gst_variables.h"
#include "accounting/new_period.h"
#include "accounting/order_processing.h"
#include "accounting/periods.h"
#include "accounting/posting_services.h"
#include "accounting/progressive_posting.h"
#include "accounting/reference_numbers.h"
#include "accounting/stocktake_journals.h"
#include "accounting/wip_journal.h"
#include "documents/document_hooks.h"
#include "documents/document_posting_services.h"
#include "documents/filter_menu_text.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "documents/picture_data.h"
#include "documents/picture_folder.h"
#include "documents/record_pictures.h"
#include "documents/transaction_attachments.h"
#include "foundation/base64.h"
#include "foundation/log.h"
#include "foundation/server_op_codes.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/transaction_services.h"
#include "reports/gst_return_report.h"
#include "reports/report_device.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/sqlite_builtins.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "server/server_document_peer_test_util.h"
#include "storage/file_system.h"

using wire_test::Hex;
using wire_test::Line;
using wire_test::PeerRequest;

namespace {

// A field that is absent or not a number reads as 0, so handlers cannot tell it from a real 0
// without Has.
int Int(const PeerRequest& r, const char* name) { return std::atoi(r.Get(name).c_str()); }
std::string Text(const PeerRequest& r, const char* name) { return HexToString(r.Get(name).c_str()); }
// Get marks an absent field with this text, so a field sent with an empty value still counts as
// present.
bool Has(const PeerRequest& r, const char* name) { return r.Get(name) != "<missing>"; }

// The general data as a save sends them to a server.
class CCapturedGeneralData : public MGeneralDataServer {
 public:
  bool IsServerDocument() override { return true; }
  void Request(std::int32_t, const GeneralDataItems& sent, std::map<std::string, std::string>*) override {
    // A further request would replace these items, so the capture holds what the last one sent.
    items = sent;
  }
  GeneralDataItems items;
};

// General data a client sends, handed to the reader as a server's answer.
class CSentGeneralData : public MGeneralDataServer {
 public:
  explicit CSentGeneralData(std::map<std::string, std::string> sent) : mSent(std::move(sent)) {}
  bool IsServerDocument() override { return true; }
  void Request(std::int32_t, const GeneralDataItems&, std::map<std::string, std::string>* reply) override {
    if (reply) *reply = mSent;
  }

 private:
  std::map<std::string, std::string> mSent;
};

// The posting services of the document with the user the client names as the one who
// posts.
class CServedPostingServices : public CDocumentPostingServices {
 public:
  explicit CServedPostingServices(std::string initials) : mInitials(std::move(initials)) {}
  std::string PostingUserInitials() override { return mInitials; }

 private:
  std::string mInitials;
};

// Installs services for a scope and puts the earlier ones back.
class StPostingServices {
 public:
  // The earlier services are noted before the new ones go in. The installed object is not owned
  // and must outlive this guard.
  explicit StPostingServices(MPostingServices* services) : mEarlier(&PostingServices()) { SetPostingServices(services); }
  ~StPostingServices() { SetPostingServices(mEarlier); }

 private:
  MPostingServices* mEarlier;
};

}  // namespace

// The job a client started (op 83): an evaluation or a GST return, done at once and
// reported at the second poll so that the client polls as it does for a long job; a
// return's printout is the job's spooled output.
struct CStandInDocument::SJob {
  // Stays false until the work succeeds, so a job that was never run is reported as failed.
  bool ok = false;
  std::string result;
  // Size of the printout in bytes; 0 means there is none and leaves the spool lines out of the
  // reply.
  std::size_t spooled = 0;
  int polls = 0;
};
// The shared SQL databases the clients opened (op 117), by the handle the stand-in gave:
// files of the stand-in's own data folder, or in memory.
struct CStandInDocument::SSqlDatabases {
  struct SDatabase {
    sqlite3* connection = nullptr;
    // Separators for the output of queries without bound values; a dot command can change them for
    // this database alone.
    std::string column = "\t", row = "\n";
  };
  std::map<std::int64_t, SDatabase> open;
  // Starts at 1 because a handle of 0 tells the client that the open failed.
  std::int64_t next = 1;
  ~SSqlDatabases() {
    // Closes what clients left open, since nothing else holds these connections.
    for (auto& [handle, database] : open) sqlite3_close_v2(database.connection);
  }
};

CStandInDocument::CStandInDocument(wire_test::SelectionPeer& selections)
    : mSelections(selections), mSql(std::make_unique<SSqlDatabases>()) {}
// Defined here, where SJob and SSqlDatabases are complete types, because the owning pointers need
// that to delete them.
CStandInDocument::~CStandInDocument() = default;

// Gets the data by running a normal save against a capturing server, so the reply has the names
// and values a save would send, with no second list to maintain.
std::string CStandInDocument::GeneralDataReply() {
  CCapturedGeneralData capture;
  SetGeneralDataServer(&capture);
  SaveGeneralData(nullptr);
  // The capture is a local object; leaving it installed would leave a dangling pointer behind.
  SetGeneralDataServer(nullptr);
  std::string lines;
  for (const auto& [name, value] : capture.items) lines += Line(name, value);
  return lines;
}

// Works in the opposite direction to GeneralDataReply: the client's fields are offered to the
// loader as a server's answer, and what it loaded into the global document is then saved to the
// file system.
void CStandInDocument::TakeGeneralData(const PeerRequest& r) {
  std::map<std::string, std::string> sent;
  // The request's own control fields are not general data and are left out. If a name occurs
  // twice, the first value stays.
  for (const auto& [name, value] : r.pairs)
    if (name != "op_code" && name != "op_cnt" && name != "#idle") sent.emplace(name, value);
  CSentGeneralData server(std::move(sent));
  SetGeneralDataServer(&server);
  const OSErr read = LoadGeneralData(*gGlobal, nullptr);
  // Must come before the save: this server drops what it is sent, so a save made while it is
  // installed would be lost.
  SetGeneralDataServer(nullptr);
  if (read == noErr) SaveGeneralData(gFileSys);
}

// True means the reply is complete, even if empty; false leaves the request to the caller. The
// default case passes on the selection peer's own verdict.
bool CStandInDocument::Answer(const PeerRequest& r, std::string& reply) {
  const int op = Int(r, "op_code");
  switch (op) {
    case kServerOpReadGeneralData:
      reply = GeneralDataReply();
      return true;
    case kServerOpWriteGeneralData:
      TakeGeneralData(r);
      reply.clear();
      return true;
    case kServerOpNextReferenceNumber:
    case kServerOpAskReferenceNumber:
    case kServerOpSetReferenceSequence:
      reply = ReferenceNumber(r, op);
      return true;
    case kServerOpGetSharedVariable:
      if (r.Get("name") == "guid") return false;  // the peer's own
      reply = SharedVariable(r, false);
      return true;
    case kServerOpSetSharedVariable:
      reply = SharedVariable(r, true);
      return true;
    case kServerOpPostSlice:
      reply = Posting(r);
      return true;
    case kServerOpStampTaxCycle:
      reply = Stamp(r);
      return true;
    case kServerOpStocktake:
      reply = Stocktake(r);
      return true;
    case kServerOpStockFigures:
      reply = StockFigures(r);
      return true;
    case kServerOpJobWorkInProgress:
      reply = Line("seq", std::to_string(CreateWIPJournal(std::int16_t(Int(r, "per")))));
      return true;
    case kServerOpOpenNewPeriod:
      MovePeriodBalances();
      reply.clear();
      return true;
    case kServerOpOpenNewYear:
      ZeroProfitAndLossLedgers(std::int16_t(Int(r, "period")));
      reply.clear();
      return true;
    case kServerOpPeriodOpeningStep: {
      // The recurring transactions the new period made due, as the document's own run.
      const std::int32_t code = DocumentHooks().CreateRecurringTrans();
      // A negative result is turned into a count by dropping the sign and dividing by 1024: -3072
      // is reported as 3, -500 as 0.
      reply = Line("num", std::to_string(code >= 0 ? code : -code / 1024));
      return true;
    }
    case kServerOpCheckOrders: {
      // A number that names no held selection counts as 0 orders instead of failing the request.
      CSelection* orders = mSelections.HeldSelection(std::uint32_t(Int(r, "toProcess")));
      reply = Line("count", std::to_string(orders ? CountPartialOrders(*orders) : 0));
      return true;
    }
    case kServerOpStartJob:
    case kServerOpWaitForJob:
      reply = Job(r, op);
      return true;
    case kServerOpSQL:
      reply = Sql(r);
      return true;
    case kServerOpFetchPicture:
    case kServerOpStorePicture:
      reply = Picture(r, op);
      return true;
    case kServerOpPopupMenuTexts:
      // The filter menu of a list's view, made from the copy's filters.
      reply = Line("menu_filt", Hex(MakeFilterMenuText(std::int16_t(Int(r, "filenum")), std::int16_t(Int(r, "tabset")),
                                                       std::int16_t(Int(r, "tab")))));
      return true;
    default:
      return mSelections.Answer(r, reply);
  }
}

// Serves three operations with one set of fields. The ask operation hands a number back and
// answers 1 or 0, the set operation answers nothing, and the remaining one allocates a number and
// returns it in hex.
std::string CStandInDocument::ReferenceNumber(const PeerRequest& r, int op) {
  const std::uint16_t which = std::uint16_t(Int(r, "which"));
  const std::string bank = Text(r, "bank");
  if (op == kServerOpAskReferenceNumber) return Line("ok", GiveBackReferenceNumber(which, Text(r, "number"), bank) ? "1" : "0");
  if (op == kServerOpSetReferenceSequence) {
    SetReferenceSequence(which, Text(r, "number"), bank);
    return "";
  }
  std::string number;
  AllocateReferenceNumber(which, number, bank);
  return Line("number", Hex(number));
}

std::string CStandInDocument::SharedVariable(const PeerRequest& r, bool set) {
  const std::string name = r.Get("name");
  ReferenceGlobals& globals = ReferenceServices().Globals();
  if (!set) {
    // A name that matches none of those below is answered with 0.
    std::int32_t value = 0;
    if (name == "gstCycle") value = globals.gstCycleNum;
    if (name == "gstCycleEndDate") value = globals.gstCycleEndDate;
    if (name == "aging") value = globals.agingCycle;
    if (name == "stocktake") value = gGlobal->Boolean(kBooleanStocktakeModeActive) ? 1 : 0;
    return Line("value", std::to_string(value));
  }
  SetSharedVariable(name, Int(r, "value"));
  return "";
}

// Values are cut to the width of their field: 70000 for aging is stored as 4464. The stocktake
// mode is a flag of the global document, the others are fields of the reference globals. The
// global area is written after each call, whatever the name.
void CStandInDocument::SetSharedVariable(const std::string& name, std::int32_t value) {
  ReferenceGlobals& globals = ReferenceServices().Globals();
  if (name == "gstCycle") globals.gstCycleNum = std::int16_t(value);
  if (name == "gstCycleEndDate") globals.gstCycleEndDate = value;
  if (name == "aging") globals.agingCycle = std::uint16_t(value);
  if (name == "stocktake") gGlobal->SetBoolean(kBooleanStocktakeModeActive, value != 0);
  ReferenceServices().WriteGlobalArea(0);
}

// Posts one slice of a held selection. Nothing is remembered here between slices: index, held and
// inlocked come in with the request and go back in the reply, and the client sends them again to
// continue.
std::string CStandInDocument::Posting(const PeerRequest& r) {
  CSelection* selection = mSelections.HeldSelection(std::uint32_t(Int(r, "post_sel")));
  // Without the selection nothing is posted and the index goes back unchanged, so the client's
  // position is kept.
  if (!selection) return Line("numPosted", "0") + Line("index", r.Get("index"));
  std::int32_t position = Int(r, "index");
  std::uint32_t held = std::uint32_t(Int(r, "held"));
  std::uint32_t locked = std::uint32_t(Int(r, "inlocked"));
  // The poster is the session's user when the books have users, as a local posting names
  // the one logged in; the request's "#postedby" is the client's word only.
  CServedPostingServices services(TransactionServices().HasUserLogIns() && sessionInitials ? sessionInitials() : "");
  // Declared after services, so it is destroyed first and the earlier services are back before
  // this object goes.
  const StPostingServices poster(&services);
  CPeriods* periods = CPeriods::Installed();
  // The exemption belongs to the installed periods and not to this request, so the present setting
  // is noted here and put back after the slice. No periods may be installed at all.
  const bool exempt = periods && periods->LockExempt();
  if (periods) periods->SetLockExempt(Int(r, "#allowLocked") != 0);
  PostingMessages messages;
  const std::int32_t posted = PostTransactions_Progressive(*selection, position, held, locked, Int(r, "cancelSeq"),
                                                           Int(r, "timeout"), messages);
  if (periods) periods->SetLockExempt(exempt);
  std::string reply = Line("numPosted", std::to_string(posted)) + Line("inlocked", std::to_string(locked)) +
                      Line("held", std::to_string(held)) + Line("index", std::to_string(position));
  if (messages.empty()) return reply;
  // The slice's message is its last one, a length-prefixed string of at most 255 bytes.
  const std::string text = messages.back().text.substr(0, 255);
  return reply + Line("message", Hex(text)) + Line("alert", std::to_string(messages.back().kind));
}

// A start does the whole work before it returns and leaves the outcome in mJob; the later waits
// only report it. The reply to a start is empty even when the work failed, so the client learns of
// a failure by polling.
std::string CStandInDocument::Job(const PeerRequest& r, int op) {
  if (op == kServerOpStartJob) {
    // Replaces a job that was never collected. It has to exist before RunGSTReportFile, which
    // writes the printout's size into it.
    mJob = std::make_unique<SJob>();
    // Reports and forms run through the stand-in only as evaluations and GST returns.
    if (r.Get("type") == "HREP" && Has(r, "#__source_sel")) {
      mJob->ok = RunGSTReportFile(r);
      return "";
    }
    // Other kinds of job are not run: the job stays with ok false, and the client hears of it when
    // it polls.
    if (Int(r, "#evaluate") != 1) return "";
    // The client's variables arrive as fields whose names begin with '#'. The sign is dropped, so
    // "#rate" becomes the variable "rate"; a lone '#' and the control fields are skipped.
    CNameTable variables(gNameTable, "evaluate");
    for (const auto& [name, value] : r.pairs)
      if (name.size() > 1 && name[0] == '#' && name != "#evaluate" && name != "#dateorder" && name != "#datesep" &&
          name != "#idle")
        variables.Insert(NewVariableWithText(name.substr(1).c_str(), HexToString(value.c_str())));
    CParser evaluator;
    ScriptValue value;
    evaluator.ParseExpression(Text(r, "expr").c_str(), value, &variables);
    // An expression fails if it yields an error or a value that cannot be turned into text.
    mJob->ok = !value.IsError() && ArgumentToText(&evaluator, value);
    // The text is copied before Clear releases the value.
    if (mJob->ok) mJob->result = std::string(value.Text());
    value.Clear();
    variables.DisposeItems();  // the table holds the variables but does not own them
    return "";
  }
  // With no job the answer is "done" and not ok, which ends the client's polling.
  if (!mJob) return Line("done", "1") + Line("ok", "0");
  // A client that cancelled ends the job; one that waits hears of it at its second poll.
  if (Int(r, "wait") == 0 || ++mJob->polls >= 2) {
    std::string reply =
        Line("done", "1") + Line("ok", mJob->ok && Int(r, "wait") != 0 ? "1" : "0") + Line("result", Hex(mJob->result));
    if (mJob->spooled) reply += Line("spooled_file", "spool/gst") + Line("spooled_size", std::to_string(mJob->spooled));
    // The result can be collected once; a further poll is answered as if no job had been started.
    mJob.reset();
    return reply;
  }
  return Line("done", "0");
}

// A GST report file run for a client, as this program runs one headless: the return of
// the current cycle over the client's named selection, printed as text, its figures left
// in the GST report records for the client to finalise with.
bool CStandInDocument::RunGSTReportFile(const PeerRequest& r) {
  // The source is looked up by name, unlike the numbered held selections of the other handlers,
  // and must be a selection of transactions.
  CSelection* source = mSelections.NamedSelection(Text(r, "#__source_sel"));
  if (!source || source->TableNumber() != kTransactionTable) {
    LogMessage("[ERROR] bad __source_sel");
    return false;
  }
  CReport report;
  report.Setup("GST Report", nullptr, nullptr);
  std::string text;
  report.textResult = &text;
  SGSTReturn computed;
  // Returns before the figures are stored, so a failed report leaves the GST report records as
  // they were.
  if (!GSTReport(report, {kReportTextInMemory, 0}, *source, CurrentGSTReturnSettings(), computed)) return false;
  StoreGSTVariables(&computed.main, computed.total, computed.anomaly);
  mJob->spooled = text.size();
  if (spoolOutput) spoolOutput(text);
  return true;
}

// Takes one step on a shared database: open gives a handle, close ends it, and anything else runs
// the query. The result code goes back in "res" and the rows or the error text in "output".
std::string CStandInDocument::Sql(const PeerRequest& r) {
  const std::string step = r.Get("sqlop");
  if (step == "open") {
    std::string name = Text(r, "filename");
    // "shared:stock.db" splits into the kind "shared" and the name "stock.db". Without a colon the
    // name is empty and the database lives in memory.
    const std::size_t colon = name.find(':');
    const std::string kind = name.substr(0, colon);
    name = colon == std::string::npos ? std::string() : name.substr(colon + 1);
    std::string path = ":memory:";
    // Joined to the folder, such a name could lead out of it, so it is refused with handle 0
    // before a path is made.
    if (name.find_first_of("/\\") != std::string::npos || name == "..") return Line("hdl", "0");
    // A second colon keeps the database in memory: "shared::memory:" leaves the name ":memory:",
    // which is not used as a file name.
    if (!name.empty() && name.find(':') == std::string::npos) {
      const char* data = std::getenv("XDG_DATA_HOME");
      const std::filesystem::path folder =
          std::filesystem::path(data ? data : ".") / (kind == "shared-private" ? "server-sqlite-private" : "server-sqlite");
      // SQLite creates a missing file but not a missing folder.
      std::filesystem::create_directories(folder);
      path = (folder / name).string();
    }
    SSqlDatabases::SDatabase database;
    if (sqlite3_open_v2(path.c_str(), &database.connection, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      // SQLite usually hands out a connection even when the open fails, and it must still be
      // closed.
      sqlite3_close_v2(database.connection);
      return Line("hdl", "0");
    }
    const std::int64_t handle = mSql->next++;
    mSql->open[handle] = database;
    return Line("hdl", std::to_string(handle));
  }
  const auto found = mSql->open.find(std::atoll(r.Get("hdl").c_str()));
  // Only an exec reports an unknown handle, with -1 and a message; other steps, such as a second
  // close, get an empty reply.
  if (found == mSql->open.end()) return step == "exec" ? Line("output", Hex("no such database")) + Line("res", "-1") : "";
  SSqlDatabases::SDatabase& database = found->second;
  if (step == "close") {
    sqlite3_close_v2(database.connection);
    mSql->open.erase(found);
    return "";
  }
  const std::string query = Text(r, "query");
  // Lines that begin with a dot are shell commands and not SQL, so they never reach SQLite. Only
  // the separator command is understood, and others give -1.
  if (!query.empty() && query[0] == '.') {
    const bool known = ReadSeparatorCommand(query, database.column, database.row);
    return Line("output", "") + Line("res", known ? "0" : "-1");
  }
  std::string output;
  int code = SQLITE_OK;
  if (Has(r, "#bind")) {
    sqlite3_stmt* statement = nullptr;
    code = sqlite3_prepare_v3(database.connection, query.c_str(), -1, 0, &statement, nullptr);
    // Fields count from 0 and SQLite parameters from 1, so "#_0" fills the first placeholder. The
    // loop stops at the first failure, which also keeps the statement from being stepped.
    for (int i = 0; code == SQLITE_OK && i < Int(r, "#bind"); ++i) {
      const std::string value = Text(r, ("#_" + std::to_string(i)).c_str());
      // SQLITE_TRANSIENT makes SQLite take its own copy, needed because value is gone after this
      // pass.
      code = sqlite3_bind_text(statement, i + 1, value.data(), int(value.size()), SQLITE_TRANSIENT);
    }
    while (code == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        if (c) output += '\t';
        // A NULL column adds nothing, but its tab is already written, so the columns keep their
        // places.
        if (const unsigned char* text = sqlite3_column_text(statement, c)) output += reinterpret_cast<const char*>(text);
      }
      output += '\n';
    }
    if (code != SQLITE_OK) output = sqlite3_errmsg(database.connection);
    sqlite3_finalize(statement);
  } else {
    // The callback is a plain C function pointer and cannot capture, so the separators and the
    // collected text travel through its context argument.
    struct SRows {
      SSqlDatabases::SDatabase* database;
      std::string text;
    } rows{&database, {}};
    char* message = nullptr;
    code = sqlite3_exec(
        database.connection, query.c_str(),
        [](void* context, int columns, char** values, char**) {
          auto* rows = static_cast<SRows*>(context);
          for (int c = 0; c < columns; ++c) {
            if (values[c]) rows->text += values[c];
            // With the default separators a row of a and b becomes "a", tab, "b", newline: the
            // column separator stands between values, the row separator after the last.
            rows->text += c + 1 < columns ? rows->database->column : rows->database->row;
          }
          return 0;
        },
        &rows, &message);
    // An error message replaces the rows collected before it. SQLite allocated the message, so it
    // is released with sqlite3_free, which accepts null.
    output = message ? message : rows.text;
    sqlite3_free(message);
  }
  return Line("output", Hex(output)) + Line("res", std::to_string(code));
}

std::string CStandInDocument::Picture(const PeerRequest& r, int op) {
  const std::string type = r.Get("type");
  const bool transaction = type == "transaction";
  // Transactions are named by their sequence number in plain decimal, products and other records
  // by a key sent in hex.
  const std::string key = transaction ? r.Get("seq") : Text(r, type == "product" ? "prodcode" : "key");
  const std::int32_t sequence = transaction ? std::int32_t(std::atol(key.c_str())) : 0;
  const std::string_view kind = type == "product" ? kProductPictureKind : kUserPictureKind;
  if (op == kServerOpFetchPicture) {
    if (Has(r, "#pathOnly")) {
      CFileSpec spec;
      const bool found = transaction ? TransactionImageFileName(sequence, spec)
                         : type == "product" ? FindPictureFile(key, spec)
                                             : FindUserPictureFile(key, spec);
      return found ? Line("#imagepath", spec.GetPathString()) : "";
    }
    std::string data;
    const bool found = transaction ? GetTransactionImage(sequence, data)
                       : type == "product" ? GetProductImage(key, data)
                                           : GetUserImage(key, data);
    return found ? Line("#imagedata", Hex(data)) : "";
  }
  const std::string data = HexToString(r.Get("imagedata").c_str());
  // Storing without a picture means deleting: either the flag is 0 or no bytes came with it.
  if (Int(r, "have_image") == 0 || data.empty()) {
    if (transaction) {
      DeleteTransactionImages(sequence);
    } else {
      DeletePictureFilesOfKind(key, kind);
    }
    return "";
  }
  if (!transaction) {
    StorePictureData(key, data, kind);
    return "";
  }
  // The client's extension comes first, then the one judged from the data, and "jpg" if neither
  // gives any.
  std::string extension = Has(r, "file_ext") ? r.Get("file_ext") : PictureDataExtension(data);
  ReplacePictureFileOf(PictureFolderKind::kTransactions, key, extension.empty() ? "jpg" : extension, data);
  return "";
}

std::string CStandInDocument::Stamp(const PeerRequest& r) {
  // If the selection is not held, nothing is stamped, and the client gets the same empty reply.
  if (CSelection* selection = mSelections.HeldSelection(std::uint32_t(Int(r, "stamp_sel"))))
    StampGSTCycle(*selection, Int(r, "stampPhase"), std::int16_t(Int(r, "cycle")));
  return "";
}

std::string CStandInDocument::Stocktake(const PeerRequest& r) {
  if (r.Get("what") == "start") {
    SnapshotStocktake();
    return "";
  }
  CSelection* items = mSelections.HeldSelection(std::uint32_t(Int(r, "fin_sel")));
  // The commit takes this as its start and the reply returns it as "endindex", from which the
  // client asks for the next batch.
  std::int32_t index = Int(r, "startindex");
  if (!items) return Line("jnlines", "0") + Line("endindex", std::to_string(index));
  SStocktakeCommit commit;
  // Read as unsigned and not with Int, which cannot hold values above 2,147,483,647.
  commit.date = Date1904(std::strtoul(r.Get("date").c_str(), nullptr, 10));
  commit.period = std::int16_t(Int(r, "period"));
  commit.adjustmentAccount = Text(r, "acct");
  // One batch: the journals the commit makes from the index on.
  const std::int32_t lines = CreateStocktakeJournals(commit, *items, index);
  return Line("jnlines", std::to_string(lines)) + Line("endindex", std::to_string(index));
}

// Without an "id" the answer is the product's effective stock alone. With one, the stock is worked
// out together with the committed, on-order and transfer amounts, using the held selection of that
// number. An unknown product or selection gives 0.
std::string CStandInDocument::StockFigures(const PeerRequest& r) {
  OwnedRecord product = FindRecordByText(kProductTable, ProductFields::Code, Text(r, "prod"));
  if (!product) return Line("effSOH", "0");
  auto& item = static_cast<CProduct&>(*product);
  char text[64];
  const auto number = [&text](double value) {
    // Seventeen significant digits let the client read back exactly the same double; 0.1 is sent
    // as 0.10000000000000001. The buffer is shared, so each call returns its own copy.
    std::snprintf(text, sizeof text, "%.17g", value);
    return std::string(text);
  };
  if (!Has(r, "id")) return Line("effSOH", number(CProduct::EffectiveStockOnHand(&item)));
  CSelection* lines = mSelections.HeldSelection(std::uint32_t(Int(r, "id")));
  if (!lines) return Line("effSOH", "0") + Line("num_selected", "0");
  double committed = 0, onOrder = 0, transfers = 0;
  const double stock = item.OrderAwareStock(&committed, &onOrder, &transfers, lines, Int(r, "historic") != 0,
                                            Int(r, "incl_unposted") != 0);
  // The count is taken after the calculation, which was given this selection to work with.
  return Line("num_selected", std::to_string(lines->Count())) + Line("effSOH", number(stock)) +
         Line("effSOHcommitted", number(committed)) + Line("effSOHcommittedonorder", number(onOrder)) +
         Line("onxfer", number(transfers));
}
