#include "shell/command_line_app.h"

#include <poll.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <exception>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "admin/tech_support_lock.h"
#include "documents/document_hooks.h"
#include "documents/document_login.h"
#include "documents/document_open.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/new_document.h"
#include "documents/old_document_conversion.h"
#include "documents/sample_document.h"
#include "foundation/app_flags.h"
#include "foundation/dates.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "script/builtins/script_sandbox.h"
#include "script/compiler/script_name_tables.h"
#include "script/compiler/script_runtime.h"
#include "script/compiler/standalone_script.h"
#include "script/parser.h"
#include "scriptide/packages/script_loader.h"
#include "records/record_services.h"
#include "server/keep_alive.h"
#include "server/server_client_state.h"
#include "server/server_document.h"
#include "storage/file_spec_io.h"
#include "shell/command_stream.h"
#include "shell/command_table.h"
#include "shell/default_font_name.h"
#include "shell/program_version.h"
#include "storage/block_file.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/plugin_folders.h"
#include "storage/release_thread.h"
#include "storage/session.h"

CShellApp* gShellApp = nullptr;

namespace {

volatile sig_atomic_t sInterrupted = 0;
// The application object sets and clears gShellApp itself; a run interrupted in a test
// leaves no flag behind.
const ProcessStateReset kResetShellRun([] {
  gShellApp = nullptr;
  sInterrupted = 0;
});

// Ctrl+C: the command in progress finishes, then the loop closes the document and ends.
void OnInterrupt(int) { sInterrupted = 1; }

// Overwrites a secret's bytes before the text is emptied.
void WipeText(std::string& text) {
  for (char& c : text) c = 0;
  text.clear();
}

// The document that -N opens, made on first use: in the program's data folder.
std::string FirstUseDocumentPath() { return ProgramDataFolder() + "Brantovale.brantovale"; }

// The text of a text preference of the block (the report font 'rNam', ...).
std::string PreferenceText(const PreferencesBlock& block, const char (&key)[5]) {
  const PrefKeyInfo* info = FindPrefKey(MakeFourCharCode(key));
  if (!info || info->type != PrefType::kText) return {};
  return block.Text(std::size_t(info->offset), std::size_t(info->size));
}

// The machine's system and release; a failure ends the run.
void InspectSystem() {
  utsname system;
  if (uname(&system) != 0) FailUnrecoverable("Could not get OS version", "CShellApp::InspectSystem", __LINE__);
}

}  // namespace

bool ShellInterrupted() { return sInterrupted != 0; }

CShellApp::CShellApp(const LaunchOptions& options, std::FILE* in, std::FILE* out, std::FILE* err)
    : options(options),
      mIn(in),
      mReplies(std::make_unique<CommandReplies>(ReplyFormFor(options.XMLReplyFlag, options.HeaderReplyFlag), out,
                                                err)) {
  gShellApp = this;
}

CShellApp::~CShellApp() {
  WipeText(options.LoginText);
  WipeText(ServerPassword);
  WipeText(DocumentPassword);
  if (gShellApp == this) gShellApp = nullptr;
}

void CShellApp::IApplication() {
  SetHeadlessFlag(true);
  if (options.QuietFlag) SetQuietFlag(true);
  // The interactive shell's answers carry no log lines: they go to the log, and to standard
  // error as well only with -v.
  if (options.interactive && options.VerboseLevel == 0) SetLogLinesEchoed(false);
  // -d and -D keep scripts off the network and out of files outside their sandbox; -D
  // still lets SandboxedPOST through.
  SetNoRemoteMode(options.DebugFlag, options.DebugFlag2);
  // On a support machine (the technical-support lock passes) -D also lets scripts change
  // the fields posting keeps, so support staff can reproduce a damaged document.
  if (options.DebugFlag2 && RequireTechSupportAuth()) SetSupportDebugMode(true);
  InspectSystem();
  StartNumFormatter();
  std::srand(static_cast<unsigned>(getpid()) + static_cast<unsigned>(std::clock()));
  mRunning = true;
  if (!gParser) MakeParser();
  // The global script tables, with the command-line substitutes of the window built-ins;
  // Ctrl+C stops a running script.
  InitScriptNameTables();
  SetScriptStopRequest(&ShellInterrupted);
  // The program's preferences: the presets, the document globals' defaults, then what the
  // settings file holds (the defaults of every preference on a first run).
  PreferencesBlock preferences = PreferencesOf(*gGlobal);
  SetPreferenceDefaults(preferences);
  gGlobal->SetDefaults();
  LoadGlobalPreferences(preferences);
  SetDefaultFontName(PreferenceText(preferences, "rNam"));
  DocumentHooks().ApplyLocalisation();
  if (!QuietFlag && options.CommandQueue.empty()) {
    std::string banner = std::string("Brantovale ") + ProgramVersionNumber() +
                         " interactive mode. Type 'quit' or ctrl-Z to exit.\n";
    mReplies->WriteRaw(banner);
  }
  // A URL belongs to the run that opened it; this run starts with none.
  preferences.StringAt(kPrefLastURLOffset).clear();
}

void CShellApp::Startup() {
  // Scripts that run in this run find their plug-ins (the script host and the autoload
  // scripts come with the script services).
  if (options.HeadlessScriptsFlag || !HeadlessFlag) {
    SetUpPlugInFolders();
    // The Autoload folder's "Preload_" packages, each in a host of its own.
    LoadAutoloadScripts();
  }
  if (options.sampleDocument) {
    // The sample link: the data folder's copy of the sample, made on first use, opened here.
    mReplies->ForgetLastLogMessage();
    CurrentCommand = "open";
    OpenSampleDocument({}, [this](const std::string& path) {
      OpenDocument(path);
      return DocumentIsOpen();
    });
    ReplyOpened();
    CurrentCommand.clear();
    return;
  }
  if (options.firstUseDocument) {
    const std::string path = FirstUseDocumentPath();
    std::error_code ignored;
    if (!std::filesystem::exists(path, ignored)) NewDocument(path);
    options.FileArguments.push_front(path);
  }
  while (!options.FileArguments.empty()) {
    const std::string argument = options.FileArguments.front();
    options.FileArguments.pop_front();
    mReplies->ForgetLastLogMessage();
    CurrentCommand = "open";
    if (argument.find("brantovale://") != std::string::npos) {
      OpenURL(argument);
      if (DocumentIsOpen()) {
        ReplySucceeded("Connection succeeded");
      } else {
        Reply(false, "Connection failed", "");
      }
      break;
    }
    if (options.CommandQueue.size() == 1 && options.ReadOnlyOpenFlag) {
      std::string word = options.CommandQueue.front();
      AssociativeList scratch;
      ParseCommandParameters(word, scratch);
      if (word == "backup" || word == "diagnose") skipLogIn = true;
      if (word == "backup") skipCacheSizing = true;
    }
    CFileSpec spec;
    spec.SetPath(argument.c_str());
    // A text file runs as a standalone script as a script file does, and neither is a
    // document whose open failed.
    const FourCharCode type = spec.GetFileType();
    const bool isScript = type == MakeFourCharCode("BVsl") || type == MakeFourCharCode("TEXT");
    OpenDocument(argument);
    if (isScript) continue;
    ReplyOpened();
    break;
  }
  CurrentCommand.clear();
}

void CShellApp::Run() {
  struct sigaction action = {};
  struct sigaction previous = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a read waiting for input returns at once
  sigaction(SIGINT, &action, &previous);

  if (!options.CommandQueue.empty()) options.CommandQueue.push_back("quit");
  while (mRunning && !ShellInterrupted()) {
    if (std::feof(mIn)) break;
    std::string line;
    if (options.CommandQueue.empty()) {
      WaitForInput();
      char* buffer = nullptr;
      std::size_t capacity = 0;
      ssize_t length = getline(&buffer, &capacity, mIn);
      if (length >= 0) line.assign(buffer, std::size_t(length));
      std::free(buffer);
      if (length < 0) break;
      if (!line.empty() && line.back() == '\n') line.pop_back();
    } else {
      line = options.CommandQueue.front();
      options.CommandQueue.pop_front();
    }
    if (!DoCommandLine(line)) break;
    CloseLogFileIfIdle(0);
  }
  EndOfLoop();
  if (ShellInterrupted()) mExitStatus = 130;
  sigaction(SIGINT, &previous, nullptr);
}

bool CShellApp::InputBuffered() const {
  return mIn->_IO_read_ptr < mIn->_IO_read_end;
}

void CShellApp::WaitForInput() {
  // While a server connection is open its keep-alive timer runs between command lines.
  while (IsConnectedToServer() && !InputBuffered() && !ShellInterrupted()) {
    pollfd ready = {fileno(mIn), POLLIN, 0};
    const int result = poll(&ready, 1, KeepAliveTimerMilliseconds());
    if (result != 0) return;
    KeepAliveTimerFired();
  }
}

void CShellApp::EndOfLoop() {
  if (mEndsProcess) NoteProcessEnding();
  if (DocumentIsOpen()) CloseDocument(true);
  if (gGlobalPrefs) SaveGlobalPreferences();  // a failed save reports itself
}

bool CShellApp::DoCommandLine(std::string line) {
  CurrentCommand = std::move(line);
  mReplies->ForgetLastLogMessage();
  const auto start = std::chrono::steady_clock::now();
  AssociativeList parameters;
  const bool logged = options.VerboseLevel != 0 || options.DebugFlag;
  if (!ParseCommandParameters(CurrentCommand, parameters, options.ConvertParamsFlag)) {
    Reply(false, "malformed command", "");
  } else {
    if (logged) LogMessage("Cmd: %s %s", CurrentCommand.c_str(), ParameterListLogText(parameters).c_str());
    const char savedOrder = ApplyPerCommandOptions(parameters);
    bool goOn = true;
    try {
      goOn = Dispatch(parameters);
    } catch (const SessionJournalFailure& failure) {
      // The journal could not keep the command's work: the command failed, the document is
      // whole, and later commands are refused the same way until the journal is written.
      Reply(false, failure.Message(), "");
    } catch (const std::exception& failure) {
      // A failure the command could not survive (a write error while the document closes,
      // say) is its reply, and ends the run; the document's working copy and journal stay
      // for the next open to replay.
      const char* reason = failure.what();
      LogMessage("[FAIL] %s", reason ? reason : "");
      Reply(false, reason && *reason ? reason : "failed", "");
      mExitStatus = 1;
      goOn = false;
    }
    if (!goOn) {
      CurrentCommand.clear();
      return false;
    }
    RestoreDateOrder(savedOrder);
  }
  if (logged) {
    const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
    LogMessage("cmd: %s time: %0.3fms", CurrentCommand.c_str(), elapsed.count());
  }
  CurrentCommand.clear();
  return true;
}

bool CShellApp::Dispatch(const AssociativeList& parameters) {
  const ShellCommand* command = nullptr;
  switch (DisposeOfCommand(CurrentCommand, DocumentIsOpen(), &command)) {
    case CommandDisposition::kRun: return RunCommand(*command, parameters);
    case CommandDisposition::kNoWord: break;
    case CommandDisposition::kNotAvailable:
      LogMessage("[INFO] the command %s is not available in this version", CurrentCommand.c_str());
      Reply(false, "Unknown command", "");
      break;
    case CommandDisposition::kUnknown: Reply(false, "Unknown command", ""); break;
    case CommandDisposition::kNeedsDocument: Reply(false, "no document open", ""); break;
  }
  return true;
}

bool CShellApp::RunCommand(const ShellCommand& command, const AssociativeList& parameters) {
  if (command.damage != CommandDamage::kReply) return (this->*command.handler)(parameters);
  // A command that only reads answers damage it meets in the document as its error, as an
  // expression does, and the stream goes on.
  bool goOn = true;
  std::string damage;
  if (!RunFailingOnDamage([&] { goOn = (this->*command.handler)(parameters); }, damage)) {
    LogMessage("[ERROR] %s: %s", std::string(command.word).c_str(), damage.c_str());
    Reply(false, damage, "");
  }
  return goOn;
}

void CShellApp::Shutdown() {
  mReplies->CloseCommandStream();
  CloseLogFileIfIdle(2);
}

bool CShellApp::DocumentIsOpen() const { return IsDocumentOpen(); }

std::deque<std::string> CShellApp::TakeScriptArguments() {
  std::deque<std::string> arguments;
  while (!options.FileArguments.empty()) {
    const std::string& next = options.FileArguments.front();
    if (next.size() > 8 && next.find(".rororudu") != std::string::npos) break;
    arguments.push_back(next);
    options.FileArguments.pop_front();
  }
  return arguments;
}

void CShellApp::OpenDocument(const std::string& path) {
  CFileSpec spec;
  if (!spec.SetPath(path.c_str())) {
    LogMessage("[ERROR] can't open file type");
    return;
  }
  const FourCharCode type = spec.GetFileType();
  if (type == MakeFourCharCode("BVD8")) {
    OpenDocumentOptions open;
    open.frontEnd = DocumentFrontEnd::kCommandLine;
    open.readOnly = options.ReadOnlyOpenFlag;
    open.sizeCacheByFile = !skipCacheSizing;
    open.skipLogin = skipLogIn;
    if (!skipLogIn) {
      // -u "name:password" (or login=) first, else the open command's user= and pass=.
      if (options.hasLoginText) {
        const std::size_t colon = options.LoginText.find(':');
        SetLoginCredentials(options.LoginText.substr(0, colon),
                            colon == std::string::npos ? std::string() : options.LoginText.substr(colon + 1));
      } else if (!ServerUserName.empty() || !ServerPassword.empty()) {
        SetLoginCredentials(ServerUserName, ServerPassword);
      }
    }
    ::OpenDocument(spec.GetPathString().c_str(), open);
    ClearLoginCredentials();
    // The -u user applies to one local open only.
    WipeText(options.LoginText);
    options.hasLoginText = false;
    skipLogIn = skipCacheSizing = false;
    return;
  }
  if (type == MakeFourCharCode("BVgz") || type == MakeFourCharCode("bvgz")) {
    LogMessage("[ERROR] restoring backups not implemented");
    return;
  }
  if (type == MakeFourCharCode("BVsl") || type == MakeFourCharCode("TEXT")) {
    std::deque<std::string> arguments = TakeScriptArguments();
    if (!RunStandaloneScript(spec.GetNameString(), ReadFileToString(spec), arguments)) {
      // A script that does not compile fails the run; its error goes to standard error
      // (the log echoes it there itself unless the run is quiet).
      mExitStatus = 1;
      if (QuietFlag) mReplies->WriteRawError(GetLastMessage() + "\n");
    }
    return;
  }
  if (CanOpenFileType(type)) {
    ConvertAndOpen(spec.GetPathString(), type);
    return;
  }
  LogMessage("[ERROR] can't open file type");
}

void CShellApp::ConvertAndOpen(const std::string& oldPath, FourCharCode type) {
  if (DocumentIsOpen()) CloseDocument(true);
  const std::string newPath = TransmogrifyDocument(oldPath, type);
  if (newPath.empty()) {
    openFailure = "File conversion failed";
    return;
  }
  OpenDocument(newPath);
}

void CShellApp::ReplyOpened() {
  if (DocumentIsOpen()) {
    ReplySucceeded("Open succeeded");
  } else {
    Reply(false, openFailure.empty() ? "Open failed" : openFailure, "");
  }
  openFailure.clear();
}

void CShellApp::NewDocument(const std::string& path) {
  if (path.empty()) return;
  // No assistant asks for the year end here: the financial year is the calendar year,
  // the last one ended, with periods opened up to today.
  const Date1904 today = DateToday();
  const Date1904 yearEnd = MakeDate(31, 12, DateYear(today) - 1);
  CFileSpec spec;
  spec.SetPath(path.c_str());
  const OSErr error = CreateDocumentFile(spec, yearEnd, today);
  if (error != noErr) {
    LogMessage("[ERROR] could not make the new document %s (%d)", path.c_str(), int(error));
  }
}

bool CShellApp::CloseDocument(bool) {
  WipeText(ServerUserName);
  WipeText(ServerPassword);
  WipeText(DocumentUserName);
  WipeText(DocumentPassword);
  if (!DocumentIsOpen()) return true;
  if (!LocalDocumentIsOpen()) {
    CloseServerDocument();
    return true;
  }
  return ::CloseDocument(true);
}

std::int16_t CShellApp::OpenURL(const std::string& url) {
  if (DocumentIsOpen()) CloseDocument(false);
  if (DocumentIsOpen()) return -128;
  try {
    OpenServerDocument(url, {ServerUserName, ServerPassword, DocumentUserName, DocumentPassword});
    lastConnectError.clear();
    return 0;
  } catch (const Exception& failure) {
    lastConnectError = failure.Message().empty() ? "Connection failed" : failure.Message();
    const std::int32_t code = failure.Code();
    return (code & 0xFFFF) == 0 ? std::int16_t(-1) : std::int16_t(code);
  }
}

bool CShellApp::CanOpenFileType(FourCharCode type) {
  return type == MakeFourCharCode("BVD7") || type == MakeFourCharCode("BVD6") || type == MakeFourCharCode("BVA5") ||
         type == MakeFourCharCode("BVgz");
}

void CShellApp::Reply(bool success, const std::string& error, const std::string& result) {
  mReplies->Reply(CurrentCommand, success, error, result);
}

void CShellApp::ReplyWithFile(const std::string& path) { mReplies->ReplyWithFile(CurrentCommand, path); }

void CShellApp::ReplySucceeded(const std::string& text) {
  if (options.VerboseLevel != 0) {
    Reply(true, "", text);
  } else if (mReplies->Form() != ReplyForm::kPlain) {
    Reply(true, "", "");
  }
}
