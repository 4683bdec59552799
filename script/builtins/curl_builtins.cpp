/*
 * Lets scripts drive libcurl through handles, each paired with a state object that owns the easy
 * handle and what must live as long as it. Options are stored in that state or passed to libcurl,
 * by the kind a table gives them. A synchronous transfer runs on the calling thread and may call
 * script handlers. An asynchronous one runs on a worker, which queues its handle and result code;
 * RunCurlCompletions, on the main thread, then joins the worker, clears the busy mark and calls
 * the completion handler. The busy mark holds a handle to one transfer at a time.
 */
#include "script/builtins/curl_builtins.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/thread_annotations.h"
#include "platform/tsv_table.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/data/curl_infos_table.h"
#include "script/builtins/data/curl_options_table.h"
#include "script/builtins/file_builtins.h"
#include "script/builtins/script_handler_call.h"
#include "script/builtins/script_handles.h"
#include "script/builtins/script_sandbox.h"
#include "script/handler_callee.h"
#include "script/identifier.h"
#include "script/lexer_hooks.h"
#include "script/name_table.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "storage/text_file.h"
#include "web/http_request.h"

using script_builtins_data::kCurlOptionsTable;
using script_builtins_data::kCurlInfosTable;

namespace {

constexpr ScriptErrorCode kErrCurlBusy = 66;
constexpr ScriptHandleFamily kCurl = ScriptHandleFamily::kCurl;
constexpr std::size_t kHandlerNameMax = 63;
constexpr long kRevokeBestEffort = 8;
constexpr std::size_t kReadAbort = CURL_READFUNC_ABORT;

// These are libcurl's own numbers, a type base plus an index: 10001 is pointer option 1 and 20011
// is function option 11. Scripts pass them as plain numbers, and SetOption picks the slot to fill
// by comparing with them.
constexpr long kOptWriteData = 10001;
constexpr long kOptReadData = 10009;
constexpr long kOptHeaderData = 10029;
constexpr long kOptProgressData = 10057;
constexpr long kOptPrivate = 10103;
constexpr long kInfoPrivate = 1048597;
constexpr long kOptWriteFunction = 20011;
constexpr long kOptReadFunction = 20012;
constexpr long kOptProgressFunction = 20056;
constexpr long kOptHeaderFunction = 20079;
constexpr long kOptDebugFunction = 20094;

// Kinds of data/curl_options.tsv and data/curl_infos.tsv, looked up by number.
const std::map<long, std::string>& KindTable(const TsvTable& table, const char* numberColumn) {
  // Never freed: the callers keep the reference in a function static, so the map is built once and
  // stays valid until the process ends. Of two rows with the same number the later one counts.
  auto* kinds = new std::map<long, std::string>;
  const std::size_t number = table.Column(numberColumn);
  const std::size_t kind = table.Column("kind");
  for (std::size_t row = 0; row < table.rows; ++row)
    (*kinds)[std::strtol(table.Cell(row, number), nullptr, 10)] = table.Cell(row, kind);
  return *kinds;
}
// An option missing from the table gives an empty kind, which matches no branch of SetOption, so
// nothing is set and no error is raised.
std::string OptionKind(long option) {
  static const auto& kinds = KindTable(kCurlOptionsTable, "option");
  const auto found = kinds.find(option);
  return found == kinds.end() ? std::string() : found->second;
}
std::string InfoKind(long info) {
  static const auto& kinds = KindTable(kCurlInfosTable, "info");
  const auto found = kinds.find(info);
  return found == kinds.end() ? std::string() : found->second;
}

// Counts the script handlers now running inside libcurl callbacks. It can pass 1, because a
// handler may start a transfer on another handle whose callbacks run handlers in turn.
std::atomic<int> sCallbackDepth{0};

// The state kept beside each easy handle.
class CCurlExtraData : public MScriptHandleObject {
 public:
  CCurlExtraData(CURL* easy, CParser* context) : mEasy(easy), mContext(context) {}
  ~CCurlExtraData() override {
    // The order matters: the worker uses the easy handle and this object, so it is joined first;
    // the easy handle still points at the lists, so they are freed after it.
    if (mWorker.joinable()) mWorker.join();
    curl_easy_cleanup(mEasy);
    for (curl_slist* list : mLists) curl_slist_free_all(list);
  }
  CCurlExtraData(const CCurlExtraData&) = delete;
  CCurlExtraData& operator=(const CCurlExtraData&) = delete;
  bool Busy() const override { return mBusy; }

  CURL* mEasy;
  CParser* mContext;                 // the run-time context that made the handle
  ScriptHandle mHandle = 0;
  // libcurl keeps the pointer to a list and does not copy it, so the lists made by SetOption stay
  // here until the handle goes, even when a later one has replaced them.
  std::vector<curl_slist*> mLists;
  std::mutex mTextLock;              // the collected texts, written by a worker
  std::string mBody;
  std::string mHeaders;
  std::string mPrivate;
  std::string mWriteHandler, mReadHandler, mProgressHandler, mHeaderHandler, mDebugHandler;
  // Script handles, not pointers: the file is looked up at each callback, so one closed in the
  // meantime is noticed instead of used. 0 means none.
  ScriptHandle mWriteTarget = 0, mReadSource = 0, mProgressData = 0, mHeaderTarget = 0;
  // The call of the completion handler found when the transfer began, by its name: the
  // script may have been unloaded or replaced before the transfer ends.
  ScriptValue mCompletion;
  // Set from the start of a transfer until it has returned; for an asynchronous one until
  // RunCurlCompletions has joined the worker, which is later than the end of the transfer itself.
  std::atomic<bool> mBusy{false};
  char mError[CURL_ERROR_SIZE] = {};
  std::thread mWorker;
  // While a synchronous transfer runs: where its callbacks find and run script handlers.
  CParser* mCallbackParser = nullptr;
  CNameTable* mCallbackNames = nullptr;

  bool HasHandler() const {
    return !mWriteHandler.empty() || !mReadHandler.empty() || !mProgressHandler.empty() ||
           !mHeaderHandler.empty() || !mDebugHandler.empty();
  }
};

// Ended asynchronous transfers waiting for the main thread.
struct Completion {
  ScriptHandle handle;
  CURLcode code;
};
CMutex sQueueLock;
std::condition_variable sQueueSignal;
std::deque<Completion> sCompletions GUARDED_BY(sQueueLock);
int sRunning = 0;  // asynchronous transfers started and not yet completed (main thread)

// Puts the queue and the counters back to their starting values. The lock is needed because a
// worker may be adding its completion at that moment.
const ProcessStateReset kResetCurl([] {
  const CMutexLock hold(sQueueLock);
  sCompletions.clear();
  sRunning = 0;
  sCallbackDepth = 0;
});

// Runs a script handler named name with args; false when name is no handler.
bool CallHandler(CParser* parser, CNameTable* names, const std::string& name, std::vector<ScriptValue>& args,
                 ScriptValue& result) {
  ++sCallbackDepth;
  const bool called = CallScriptHandlerByName(parser, names, name, args, result);
  --sCallbackDepth;
  return called;
}

ScriptValue TextValue(const char* bytes, std::size_t count) {
  ScriptValue value;
  value.SetText(std::string_view(bytes, count));
  return value;
}
ScriptValue NumberValue(double number) {
  ScriptValue value;
  value.SetNumber(number);
  return value;
}
ScriptValue HandleValue(ScriptHandle handle) {
  ScriptValue value;
  value.SetHandle(handle);
  return value;
}

// The handler's result as a number (a value that does not convert counts as 0).
double ResultNumber(const ScriptValue& result) {
  if (result.kind == kValueNumber) return result.payload.number;
  if (result.IsText()) return std::atof(std::string(result.Text()).c_str());
  return 0;
}

CScriptFile* TargetFile(ScriptHandle target) {
  ScriptValue value = HandleValue(target);
  return FindScriptHandleObject<CScriptFile>(ScriptHandleFamily::kFile, value);
}

// Write and header callbacks: handler, file target, or the collected text.
std::size_t Deliver(CCurlExtraData* state, char* bytes, std::size_t n, const std::string& handler,
                    ScriptHandle target, std::string CCurlExtraData::*collected, const char* fileMessage) {
  if (!handler.empty()) {
    std::vector<ScriptValue> args;
    args.push_back(TextValue(bytes, n));
    args.push_back(HandleValue(target));
    ScriptValue result;
    const bool called = CallHandler(state->mCallbackParser, state->mCallbackNames, handler, args, result);
    // libcurl takes a count other than n as a failure and ends the transfer, so a handler stops it
    // by answering 0. A name that is no handler counts as 1: the bytes are dropped and the
    // transfer goes on.
    const double answer = called ? ResultNumber(result) : 1;
    result.Clear();
    return answer == 0 ? 0 : n;
  }
  if (target) {
    CScriptFile* file = TargetFile(target);
    if (!file) {
      LogMessage("[ERROR] bad file handle");
      return 0;
    }
    if (const OSErr error = file->File()->WriteSome(bytes, static_cast<std::uint32_t>(n)))
      LogMessage(fileMessage, error);
    return n;
  }
  // Held for the append alone. The handler branch above runs without it, because a handler may
  // call IntrinsicCurlGetOpt, which takes the same non-recursive lock.
  std::lock_guard<std::mutex> hold(state->mTextLock);
  (state->*collected).append(bytes, n);
  return n;
}

std::size_t WriteCallback(char* bytes, std::size_t size, std::size_t count, void* data) {
  auto* state = static_cast<CCurlExtraData*>(data);
  return Deliver(state, bytes, size * count, state->mWriteHandler, state->mWriteTarget, &CCurlExtraData::mBody,
                 "[ERROR] file error writing data in curl callback (%d)");
}

std::size_t HeaderCallback(char* bytes, std::size_t size, std::size_t count, void* data) {
  auto* state = static_cast<CCurlExtraData*>(data);
  return Deliver(state, bytes, size * count, state->mHeaderHandler, state->mHeaderTarget, &CCurlExtraData::mHeaders,
                 "[ERROR] file error writing header in curl callback (%d)");
}

std::size_t ReadCallback(char* buffer, std::size_t size, std::size_t count, void* data) {
  auto* state = static_cast<CCurlExtraData*>(data);
  const std::size_t room = size * count;
  if (!state->mReadHandler.empty()) {
    std::vector<ScriptValue> args;
    args.push_back(NumberValue(static_cast<double>(room)));
    args.push_back(HandleValue(state->mReadSource));
    ScriptValue result;
    CallHandler(state->mCallbackParser, state->mCallbackNames, state->mReadHandler, args, result);
    // A result that is neither text nor a number of 0 or more leaves this value in place and
    // aborts the upload.
    std::size_t answer = kReadAbort;
    if (result.IsText()) {
      const std::string_view text = result.Text();
      // Text is cut to the room libcurl offers and its tail is not kept for the next call, so the
      // handler must stay within the count it was given. Empty text gives 0, which libcurl reads
      // as the end of the upload.
      answer = std::min(room, text.size());
      std::memcpy(buffer, text.data(), answer);
    } else if (result.kind == kValueNumber && result.payload.number >= 0) {
      answer = static_cast<std::size_t>(result.payload.number);
      // A count past the room becomes an abort: with room 16384, an answer of 20000 aborts.
      // libcurl's own abort and pause codes pass through unchanged.
      if (answer > room && answer != kReadAbort && answer != CURL_READFUNC_PAUSE) answer = kReadAbort;
    }
    result.Clear();
    return answer;
  }
  CScriptFile* file = TargetFile(state->mReadSource);
  if (!file) {
    LogMessage("[ERROR] bad file handle");
    return kReadAbort;
  }
  std::uint32_t length = 0;
  std::uint32_t mark = 0;
  file->File()->GetEOF(&length);
  file->File()->GetMark(&mark);
  // The unsigned subtraction would wrap if the mark stood past the end, hence the test. With
  // length 100, mark 90 and room 64 this gives 10; once the mark has reached 100 it gives 0, which
  // ends the upload.
  const std::size_t n = std::min<std::size_t>(room, length > mark ? length - mark : 0);
  if (n == 0) return 0;
  if (const OSErr error = file->File()->ReadSome(buffer, static_cast<std::uint32_t>(n)))
    LogMessage("[ERROR] file error reading data in curl callback (%d)", error);
  return n;
}

int DebugCallback(CURL*, curl_infotype type, char* bytes, std::size_t length, void* data) {
  // The bytes come without a terminating zero, so they are copied by length. The trim below also
  // takes trailing zero bytes, because strchr finds the terminator of its set too.
  std::string text(bytes, length);
  while (!text.empty() && std::strchr("\r\n\t ", text.back())) text.pop_back();
  auto* state = static_cast<CCurlExtraData*>(data);
  // state is null when no debug handler is set, because SetUpTransfer then passes a null pointer;
  // the messages go to the log instead.
  if (state && !state->mDebugHandler.empty()) {
    std::vector<ScriptValue> args;
    args.push_back(TextValue(text.data(), text.size()));
    args.push_back(NumberValue(type));
    ScriptValue result;
    CallHandler(state->mCallbackParser, state->mCallbackNames, state->mDebugHandler, args, result);
    result.Clear();
    return 0;
  }
  // In the order of libcurl's types from CURLINFO_HEADER_IN to CURLINFO_DATA_OUT, so the index is
  // the type less the first one. The TLS data types lie past the end and are not logged.
  static const char* const kDirections[] = {"<= Recv header", "=> Send header", "<= Recv data", "=> Send data"};
  if (type == CURLINFO_TEXT) LogMessage("== Info: %s", text.c_str());
  if (type >= CURLINFO_HEADER_IN && type <= CURLINFO_DATA_OUT)
    LogMessage("%s: %s", kDirections[type - CURLINFO_HEADER_IN], text.c_str());
  return 0;
}

// The state of the first argument, after the count check; null after an error.
CCurlExtraData* CurlArgument(CParser* parser, ParameterArray* args, std::int32_t least, std::int32_t most,
                             bool refuseBusy) {
  if (!CheckArgumentCount(parser, args, least, most)) return nullptr;
  auto* state = HandleArgument<CCurlExtraData>(parser, args, 0, kCurl);
  // Callers that pass false for refuseBusy either may read during a transfer or test the mark
  // themselves later.
  if (state && refuseBusy && state->mBusy) {
    ReportError(parser, kErrCurlBusy);
    return nullptr;
  }
  return state;
}

// The options a transfer needs, set afresh before each (the script's own values of these
// options are replaced).
void SetUpTransfer(CCurlExtraData* state, bool async) {
  CURL* easy = state->mEasy;
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, state);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteCallback);
  curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, DebugCallback);
  curl_easy_setopt(easy, CURLOPT_DEBUGDATA, state->mDebugHandler.empty() ? nullptr : state);
  curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, kRevokeBestEffort);
  if (!state->mReadHandler.empty() || state->mReadSource) {
    curl_easy_setopt(easy, CURLOPT_READDATA, state);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, ReadCallback);
  }
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, state);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, HeaderCallback);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state->mError);
  // Without this libcurl may use signals for name lookup timeouts, which does not go together with
  // transfers on several threads.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  if (async) {
    // A stalled host must not keep the handle busy for ever.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Less than 1 byte a second for kStallSeconds ends the transfer, so the worker returns and its
    // completion is queued.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  }
  // Applied again here, after the script has set its options, so that the limit made in
  // IntrinsicCurlInit holds when the transfer starts.
  RestrictToNetworkProtocols(easy);
  // An empty buffer tells LogTransferError that libcurl left no text of its own; otherwise an old
  // message would be logged for a new failure.
  state->mError[0] = 0;
  std::lock_guard<std::mutex> hold(state->mTextLock);
  state->mBody.clear();
}

void LogTransferError(CURLcode code, const char* buffer, const std::string& before) {
  const std::string last = GetLastMessage();
  // A last message that differs from the one before the transfer was logged while it ran, and is
  // appended: "bad file handle" from a callback then stands beside the CURL error it led to.
  const std::string tail = last != before ? "\n\n" + last : std::string();
  LogMessage("[ERROR] CURL error %d: %s%s", static_cast<int>(code), buffer[0] ? buffer : curl_easy_strerror(code),
             tail.c_str());
}

// Runs on its own thread. state outlives it because the destructor joins the worker before freeing
// anything. It queues the handle and not the pointer, so the main thread can look the state up
// again. The push must stay after the last use of state, for it reports the transfer as ended.
void Worker(CCurlExtraData* state, ScriptHandle handle) {
  const std::string before = GetLastMessage();
  const CURLcode code = curl_easy_perform(state->mEasy);
  if (code != CURLE_OK) LogTransferError(code, state->mError, before);
  {
    const CMutexLock hold(sQueueLock);
    sCompletions.push_back({handle, code});
  }
  sQueueSignal.notify_all();
}

// Curl_SetOpt by the option's kind.
void SetOption(CParser* parser, ParameterArray* args, CCurlExtraData* state, long option) {
  const std::string kind = OptionKind(option);
  CURL* easy = state->mEasy;
  ScriptValue& value = *(*args)[2];
  if (kind == "integer" || kind == "large" || kind == "onoff") {
    std::int32_t truncated = 0;
    if (!TruncatedArgument(parser, args, 2, truncated)) return;
    const long whole = truncated;
    // curl_easy_setopt is variadic and reads its argument by the option's type, so a large option
    // must get a curl_off_t and the others a long. An on/off option gets 0 or 1: a 5 from the
    // script becomes 1.
    if (kind == "large") curl_easy_setopt(easy, static_cast<CURLoption>(option), static_cast<curl_off_t>(whole));
    else curl_easy_setopt(easy, static_cast<CURLoption>(option), kind == "onoff" ? long(whole != 0) : whole);
    return;
  }
  if (kind == "postfields" && value.kind == kValueHandle && value.payload.scriptHandle == 0) {
    // A null handle as the value takes the request body away; the cast makes the variadic argument
    // a char pointer.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, static_cast<const char*>(nullptr));
    return;
  }
  if (kind == "text" || kind == "path" || kind == "postfields" || kind == "private") {
    std::string text;
    if (!TextArgument(parser, args, 2, text)) return;
    if (kind == "private") {
      // Kept here and not given to libcurl; IntrinsicCurlGetOpt and IntrinsicCurlGetInfo answer
      // from this copy.
      state->mPrivate = text;
      return;
    }
    if (kind == "path") {
      // A local file libcurl would read or write must be one the script may use.
      std::string resolved;
      if (!IsScriptPathAllowed(QualifyScriptPath(text), &resolved)) return ReportError(parser, kErrPrivilege);
      // libcurl gets the resolved path, which the check has filled in, and not the text the script
      // gave.
      text = resolved;
    }
    // libcurl copies the text of string options but keeps just the pointer for CURLOPT_POSTFIELDS.
    // The local text ends with this block, so the copying option is used for a body.
    const long target = kind == "postfields" ? long(CURLOPT_COPYPOSTFIELDS) : option;
    curl_easy_setopt(easy, static_cast<CURLoption>(target), text.c_str());
    return;
  }
  if (kind == "list") {
    if (value.kind != kValueArray) return ReportError(parser, kErrTypeConversion);
    curl_slist* list = nullptr;
    CAssociativeArray* array = value.payload.array;
    // Elements are looked up by number key from 1 to Count, and those missing or without text are
    // skipped. An empty array leaves list null, which clears the option.
    for (std::int32_t i = 1; array && i <= array->Count(); ++i) {
      ScriptValue key = NumberValue(i);
      Str255 keyText;
      key.SortKey(keyText);
      CIdentifier* element = CNameTable::Lookup(array, keyText, 1);
      if (element && element->mValue.IsText() && element->mValue.payload.handle) {
        const std::string text(element->mValue.Text());
        list = curl_slist_append(list, text.c_str());
      }
    }
    state->mLists.push_back(list);
    curl_easy_setopt(easy, static_cast<CURLoption>(option), list);
    return;
  }
  if (kind == "refused") return ReportError(parser, kErrTypeConversion);
  if (kind == "data") {
    // A data option other than the three named lands in mProgressData. The handle is turned into a
    // file in the callbacks, not here.
    ScriptHandle* slot = option == kOptWriteData    ? &state->mWriteTarget
                         : option == kOptReadData   ? &state->mReadSource
                         : option == kOptHeaderData ? &state->mHeaderTarget
                                                    : &state->mProgressData;
    *slot = value.payload.bits;
    return;
  }
  if (kind == "handler") {
    std::string name;
    if (!TextArgument(parser, args, 2, name)) return;
    // The cut allows at most 63 bytes. An empty name removes the handler, since the callbacks test
    // the slot with empty().
    name.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(name.data()), std::min(name.size(), kHandlerNameMax)));
    std::string* slot = option == kOptWriteFunction  ? &state->mWriteHandler
                        : option == kOptReadFunction ? &state->mReadHandler
                        : option == kOptProgressFunction ? &state->mProgressHandler
                        : option == kOptHeaderFunction   ? &state->mHeaderHandler
                                                         : &state->mDebugHandler;
    *slot = name;
  }
}

}  // namespace

void IntrinsicCurlInit(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (gNoRemoteMode) return ReportError(parser, kErrPrivilege);
  InitWebClient();
  CURL* easy = curl_easy_init();
  if (!easy) return ReportError(parser, kErrFunctionParameter);
  auto state = std::make_unique<CCurlExtraData>(easy, parser);
  RestrictToNetworkProtocols(easy);
  ApplyTrustedCAFile(easy);
  if (args->Count() > 0 && (*args)[0]->IsText()) {
    const std::string url((*args)[0]->Text());
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  }
  // The handle table takes over the state, so a plain pointer is kept to store the handle number,
  // which a worker later queues.
  CCurlExtraData* raw = state.get();
  raw->mHandle = AddScriptHandle(kCurl, parser, std::move(state));
  result->SetHandle(raw->mHandle);
}

void IntrinsicCurlSetOpt(CParser* parser, ParameterArray* args, ScriptValue*) {
  CCurlExtraData* state = CurlArgument(parser, args, 3, 3, false);
  double option = 0;
  if (!state || !NumberArgument(parser, args, 1, option)) return;
  // Tested after the option number has converted, so a bad number reports its own error even while
  // a transfer runs. Options must not change while a worker is using the easy handle.
  if (state->mBusy) return ReportError(parser, kErrCurlBusy);
  SetOption(parser, args, state, static_cast<long>(option));
}

void IntrinsicCurlGetOpt(CParser* parser, ParameterArray* args, ScriptValue* result) {
  CCurlExtraData* state = CurlArgument(parser, args, 2, 2, false);
  double number = 0;
  if (!state || !NumberArgument(parser, args, 1, number)) return;
  const auto option = static_cast<long>(number);
  result->SetHandle(0);
  // This call is allowed during a transfer, so a script can look at the text gathered so far; the
  // lock keeps a worker from appending meanwhile.
  std::lock_guard<std::mutex> hold(state->mTextLock);
  if (option == kOptWriteData) {
    if (state->mWriteTarget) result->SetHandle(state->mWriteTarget);
    else result->SetText(state->mBody);
  } else if (option == kOptHeaderData) {
    if (state->mHeaderTarget) result->SetHandle(state->mHeaderTarget);
    else result->SetText(state->mHeaders);
  } else if (option == kOptReadData) {
    result->SetHandle(state->mReadSource);
  } else if (option == kOptProgressData) {
    result->SetHandle(state->mProgressData);
  } else if (option == kOptPrivate || option == kInfoPrivate) {
    result->SetText(state->mPrivate);
  }
}

void IntrinsicCurlExec(CParser* parser, ParameterArray* args, ScriptValue* result) {
  CCurlExtraData* state = CurlArgument(parser, args, 1, 1, true);
  if (!state) return;
  SetUpTransfer(state, false);
  const std::string before = GetLastMessage();
  state->mCallbackParser = parser;
  state->mCallbackNames = parser->mNames;
  // While this is set, a handler called from the transfer gets error 66 if it sets options on,
  // runs or closes the same handle, which curl_easy_perform is still using.
  state->mBusy = true;
  const CURLcode code = curl_easy_perform(state->mEasy);
  state->mBusy = false;
  state->mCallbackParser = nullptr;
  state->mCallbackNames = nullptr;
  if (code != CURLE_OK) LogTransferError(code, state->mError, before);
  // With a write handler or target the body went elsewhere, so the code is the answer. Otherwise
  // the collected text is returned even after a failure, and the error stands in the log alone.
  if (!state->mWriteHandler.empty() || state->mWriteTarget) return result->SetNumber(code);
  std::lock_guard<std::mutex> hold(state->mTextLock);
  result->SetText(state->mBody);
}

void IntrinsicCurlAsyncExec(CParser* parser, ParameterArray* args, ScriptValue*) {
  CCurlExtraData* state = CurlArgument(parser, args, 2, 2, true);
  if (!state) return;
  // The worker would have to run these handlers, while the parser and names they need are set for
  // synchronous transfers alone.
  if (state->HasHandler()) {
    LogMessage("[ERROR] cannot use custom callbacks with async curl request");
    return ReportError(parser, kErrCurlBusy);
  }
  // Script files belong to the main thread: a worker must not write or read them.
  if (state->mWriteTarget || state->mHeaderTarget || state->mReadSource) {
    LogMessage("[ERROR] cannot use file targets with async curl request");
    return ReportError(parser, kErrCurlBusy);
  }
  std::string name;
  if (!TextArgument(parser, args, 1, name)) return;
  name.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(name.data()), std::min(name.size(), kHandlerNameMax)));
  Str255 pname;
  CToPStr(name.c_str(), pname, 255);
  CIdentifier* handler = parser->mNames ? CNameTable::Lookup(parser->mNames, pname, kWholeChain) : nullptr;
  // A name that is no handler leaves this empty; the transfer still runs, and its end calls
  // nothing.
  state->mCompletion = handler && handler->mValue.kind == kValueHandler ? MakeHandlerCallee(handler, true) : ScriptValue();
  SetUpTransfer(state, true);
  // Assigning to a thread that is still joinable would terminate the program.
  if (state->mWorker.joinable()) state->mWorker.join();
  state->mBusy = true;
  ++sRunning;
  state->mWorker = std::thread(Worker, state, state->mHandle);
}

void IntrinsicCurlGetInfo(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 2)) return;
  // A null first argument asks for libcurl's version; the second is then not looked at.
  if ((*args)[0]->payload.bits == 0) return result->SetText(curl_version_info(CURLVERSION_NOW)->version);
  CCurlExtraData* state = CurlArgument(parser, args, 2, kAnyArgumentCount, true);
  double number = 0;
  if (!state || !NumberArgument(parser, args, 1, number)) return;
  const auto info = static_cast<long>(number);
  // curl_easy_getinfo writes through the pointer by the info's own type, so each branch passes a
  // variable of the type its kind stands for; a wrong kind in the table would corrupt memory. An
  // unknown kind leaves the result as handle 0.
  const std::string kind = InfoKind(info);
  const auto which = static_cast<CURLINFO>(info);
  result->SetHandle(0);
  if (kind == "text") {
    const char* text = nullptr;
    if (curl_easy_getinfo(state->mEasy, which, &text) == CURLE_OK && text) result->SetText(text);
  } else if (kind == "private") {
    result->SetText(state->mPrivate);
  } else if (kind == "long") {
    long value = 0;
    if (curl_easy_getinfo(state->mEasy, which, &value) == CURLE_OK) result->SetNumber(static_cast<double>(value));
  } else if (kind == "double") {
    double value = 0;
    if (curl_easy_getinfo(state->mEasy, which, &value) == CURLE_OK) result->SetNumber(value);
  } else if (kind == "certinfo") {
    // The chain belongs to the easy handle and is not freed here. Each entry of each certificate
    // becomes one line of the result.
    curl_certinfo* chain = nullptr;
    std::string text;
    if (curl_easy_getinfo(state->mEasy, CURLINFO_CERTINFO, &chain) == CURLE_OK && chain)
      for (int i = 0; i < chain->num_of_certs; ++i)
        for (curl_slist* entry = chain->certinfo[i]; entry; entry = entry->next) text += std::string(entry->data) + "\n";
    result->SetText(text);
  } else if (kind == "tlsbackend") {
    curl_tlssessioninfo* session = nullptr;
    if (curl_easy_getinfo(state->mEasy, CURLINFO_TLS_SSL_PTR, &session) == CURLE_OK && session) {
      LogMessage("curl backend: %d", static_cast<int>(session->backend));
      result->SetNumber(session->backend);
    }
  }
}

void IntrinsicCurlStrError(CParser*, ParameterArray* args, ScriptValue* result) {
  int code = 0;
  // A missing argument, or one that is no number, is read as code 0, whose text says there was no
  // error.
  if (args->Count() > 0 && (*args)[0]->kind == kValueNumber) code = static_cast<int>((*args)[0]->payload.number);
  result->SetText(curl_easy_strerror(static_cast<CURLcode>(code)));
}

void IntrinsicCurlClose(CParser* parser, ParameterArray* args, ScriptValue*) {
  // Removal is refused on a busy handle, because this call may come from a handler running inside
  // that handle's own transfer.
  if (CurlArgument(parser, args, 1, 1, true)) RemoveScriptHandle(kCurl, (*args)[0]->payload.scriptHandle);
}

int RunCurlCompletions() {
  std::deque<Completion> ready;
  {
    const CMutexLock hold(sQueueLock);
    // Taken out in one swap so that handlers run without the lock. Completions queued by workers
    // meanwhile wait for the next call.
    ready.swap(sCompletions);
  }
  int ran = 0;
  for (const Completion& done : ready) {
    // Counted down before the lookup, so a transfer whose handle has gone does not keep sRunning
    // above 0.
    --sRunning;
    ScriptValue probe = HandleValue(done.handle);
    auto* state = FindScriptHandleObject<CCurlExtraData>(kCurl, probe);
    if (!state) continue;
    // The worker has queued its completion and has little left but to return, so the join is
    // short. The busy mark goes after it and before the handler, which may then start the handle
    // again.
    if (state->mWorker.joinable()) state->mWorker.join();
    state->mBusy = false;
    // Its script unloaded while the transfer ran: nothing may call into it.
    if (!ScriptHandleOwnerOf(kCurl, done.handle)) {
      RemoveScriptHandle(kCurl, done.handle);
      continue;
    }
    if (state->mCompletion.kind != kValueHandler || !gCompiledHandlerRoutine) continue;
    std::string body;
    std::string headers;
    {
      std::lock_guard<std::mutex> hold(state->mTextLock);
      // Copied under the lock, which is let go before the call, because the handler may ask for
      // the same text and would wait for ever.
      body = state->mBody;
      headers = state->mHeaders;
    }
    std::vector<ScriptValue> callArgs;
    callArgs.push_back(NumberValue(done.code));
    callArgs.push_back(HandleValue(done.handle));
    callArgs.push_back(TextValue(body.data(), body.size()));
    callArgs.push_back(TextValue(headers.data(), headers.size()));
    ParameterArray parameters;
    for (ScriptValue& arg : callArgs) parameters.values.push_back(&arg);
    // Taken before the call: the handler may close the handle or start it with another completion,
    // so state must not be used once it has run.
    const ScriptValue callee = state->mCompletion.Bits();  // a descriptor owns nothing: a byte copy
    ScriptValue result;
    result.SetNumber(1);
    try {
      state->mContext->CallFunction(callee, &parameters, &result);
    } catch (...) {
      // The handler's run has logged its error; the queue goes on.
    }
    result.Clear();
    for (ScriptValue& arg : callArgs) arg.Clear();
    ++ran;
  }
  return ran;
}

bool WaitForCurlTransfers(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Called before the lock is taken, because it locks the same mutex itself and its handlers may
    // start more transfers.
    RunCurlCompletions();
    CMutexLock hold(sQueueLock);
    if (sRunning <= 0) return true;
    while (sCompletions.empty())
      if (sQueueSignal.wait_until(hold.Held(), deadline) == std::cv_status::timeout) return !sCompletions.empty();
  }
}

bool CurlTransfersRunning() {
  const CMutexLock hold(sQueueLock);
  // Stays true after a worker has ended, until RunCurlCompletions has taken up its completion.
  return sRunning > 0;
}

// Above 0, a script handler is running inside a libcurl callback, with curl_easy_perform still on
// the stack.
int CurlCallbackDepth() { return sCallbackDepth; }
