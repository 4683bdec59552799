// The built-ins that reach outside the document's records: a script's secrets in the
// credential store (StoreSecretInKeychain, GetSecretFromKeychain), unloading a package
// (UnloadPackage), the activity log's memo entries (LogMemoImmutable), a simulated slow
// network (_PigMode) and the document-global switch SetDocumentGlobal with its diagnostic
// twin _foo. Each script has secrets of its own: the target is the account, "@" and
// "Brantovale-<script>-<domain>". A damaged credential store is reported naming its file
// and left as it is. Registered from data/intrinsics/credential.tsv. Main thread.
#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "accounting/reference_numbers.h"
#include "documents/document_hooks.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "foundation/app_flags.h"
#include "foundation/request_delay.h"
#include "foundation/dates.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/credential_store.h"
#include "platform/settings_store.h"
#include "platform/ui_port.h"
#include "records/log_record.h"
#include "records/table_lookup.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/script_application.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"

namespace {

constexpr std::size_t kMemoTextMax = 32;
constexpr std::int32_t kPigModeMax = 1000;
constexpr std::uint32_t kPostedBit = 0x80000000u;

// Shared with the other secrets' callers: the damage names the store, never the secret.
void ReportCredentialStore(int error) {
  if (error == kSettingsDamaged) {
    LogMessage("[ERROR] the credential store %s is damaged and was left as it is", CredentialsFilePath().c_str());
  } else if (error != 0 && error != kCredentialNotFound) {
    LogMessage("[ERROR] the credential store %s could not be used (%d)", CredentialsFilePath().c_str(), error);
  }
}

std::string SecretTarget(CParser* parser, const std::string& domain, const std::string& user) {
  return CredentialTarget(user, "Brantovale-" + PStrToString(parser->ScriptName()) + "-" + domain);
}

bool RefusedNow(CParser* parser) {
  if (!gNoSideEffects) return false;
  parser->SetError(kErrNotNow);
  return true;
}

// The table numbers and "_posted" of a comma-separated list as the server's notice mask.
std::uint32_t NotifyChangesMask(const std::string& list) {
  std::uint32_t mask = 0;
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(start, end - start);
    item.erase(0, item.find_first_not_of(' '));
    if (item == "_posted") {
      mask |= kPostedBit;
    } else if (!item.empty()) {
      Str255 name;
      StringToPStr(item, name);
      const std::int16_t table = FindTableByName(name);
      if (table >= 0) mask |= 1u << (table % 32);
    }
    start = end + 1;
  }
  return mask;
}

// "notifyChanges" on a server document, for a user who may script.
void SetNotifyChanges(const std::string& list) {
  if (!DocumentHooks().IsServerClient()) return;
  if (gGlobal->Boolean(kBooleanMultiUserPasswords) && !CheckPrivilege(kScriptingPrivilege, true)) return;
  const std::uint32_t mask = NotifyChangesMask(list.substr(0, 255));
  LogMessage("setting notifyChanges to 0x%x", mask);
  SetSharedVariable("notifyChanges", std::int32_t(mask));
}

// The diagnostic numbers: each needs the Scripting privilege or the debug mode, and each
// use is logged, for they can lock a server, quit or open the log.
bool DiagnosticAllowed(double number) {
  const bool allowed = IsDebugMode() || CheckPrivilege(kScriptingPrivilege, true);
  LogMessage("%s_foo %.0f", allowed ? "" : "[ERROR] refused ", number);
  return allowed;
}

void RunDiagnosticNumber(double number, ScriptValue* result) {
  if (number == 9035544572.0) {
    // The modifier keys are recorded for the next diagnostic command.
    static int keys = 0;
    keys = 0;
    if (!HeadlessFlag) {
      if (CurrentUIPort().KeyIsDown(kKeyShift)) keys |= 1;
      if (CurrentUIPort().KeyIsDown(kKeyControl)) keys |= 2 | 8;
    }
    return;
  }
  if (number != 8288557047.0) result->SetNumber(0);
  const bool known = number == 7 || number == 8288557047.0 || number == 6365148133.0 || number == 7908644668.0 ||
                     number == 3862252784.0;
  if (!known || !DiagnosticAllowed(number)) return;
  if (number == 7) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 1000; ++i) (void)std::chrono::steady_clock::now();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    LogMessage("1000 x GetPrecisionTime() = %f ms", spent.count());
  } else if (number == 7908644668.0) {
    EnterDebugMode();
  }
  // The log in a text editor, a locked server behind an alert and quitting the program
  // belong to the windowed program; a run without windows does nothing for them.
}

}  // namespace

void IntrinsicStoreSecretInKeychain(CParser* parser, IntrinsicArgs* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 3)) return;
  std::string domain, user, secret;
  if (!TextArgument(parser, args, 0, domain) || !TextArgument(parser, args, 1, user) ||
      !TextArgument(parser, args, 2, secret))
    return;
  CCredentialStore store(CredentialsFilePath());
  ReportCredentialStore(store.StoreCredential(SecretTarget(parser, domain, user), secret));
}

void IntrinsicGetSecretFromKeychain(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 2)) return;
  std::string domain, user;
  if (!TextArgument(parser, args, 0, domain) || !TextArgument(parser, args, 1, user)) return;
  CCredentialStore store(CredentialsFilePath());
  std::string secret;
  ReportCredentialStore(store.ReadCredential(SecretTarget(parser, domain, user), &secret));
  result->SetText(secret);
}

void IntrinsicUnloadPackage(CParser* parser, IntrinsicArgs* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string path;
  if (!TextArgument(parser, args, 0, path)) return;
  if (parser->ScriptName()[0] != 0) ScriptApplication().UnloadPackage(path);
}

void IntrinsicLogMemoImmutable(CParser* parser, IntrinsicArgs* args, ScriptValue*) {
  if (!RequireDocument(parser)) return;
  if (!CheckArgumentCount(parser, args, 1)) return;
  Str255 texts[3] = {{0}, {0}, {0}};
  for (std::int32_t i = 0; i < 3 && i < args->Count(); ++i) {
    std::string text;
    if (!TextArgument(parser, args, i, text)) return;
    CToPStr(text.c_str(), texts[i], kMemoTextMax);
  }
  // The log writer cuts each text to 15 bytes and says whether the document keeps a log.
  if (gLog) gLog->AddEntry(MakeFourCharCode("Memo"), texts[0], texts[1], texts[2]);
}

void IntrinsicPigMode(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (RefusedNow(parser) || !CheckExactCount(parser, args, 1)) return;
  double milliseconds = 0;
  if (!NumberArgument(parser, args, 0, milliseconds)) return;
  if (milliseconds >= 0 && milliseconds < kPigModeMax + 1) DelayRequests(std::int32_t(milliseconds));
  MarkNetworkSlow(RequestDelay >= 2);
  result->SetText("pig mode is " + std::to_string(RequestDelay) + " milliseconds" + (RequestDelay == 0 ? " (off)" : ""));
}

void IntrinsicSetDocumentGlobal(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (RefusedNow(parser)) return;
  result->SetNumber(0);
  const std::int32_t count = args->Count();
  if (count == 0) return;
  ScriptValue& first = *(*args)[0];
  if (first.kind == kValueNumber) {
    const double number = first.payload.number;
    result->Clear();
    RunDiagnosticNumber(number, result);
    return;
  }
  std::string command;
  if (!first.IsText() || !TextArgument(parser, args, 0, command)) return;
  if (command == "dbmod" && count == 3 && (*args)[1]->IsText() && (*args)[2]->IsText()) {
    std::string when, text;
    if (!TextArgument(parser, args, 1, when) || !TextArgument(parser, args, 2, text)) return;
    LogMessage("%s %s %s", command.c_str(), when.c_str(), text.c_str());
    Str255 whenText;
    StringToPStr(when, whenText);
    const Date1904 date = ParseDateByFormat(-12, whenText);
    result->SetText(ScriptApplication().DatabaseModified(date, text));
    return;
  }
  if (command == "notifyChanges" && count == 2 && (*args)[1]->IsText()) {
    std::string list;
    if (!TextArgument(parser, args, 1, list)) return;
    SetNotifyChanges(list);
    result->Clear();
    return;
  }
  // How large imports of a server document go: 1 to the server, 2 never, 0 by the link.
  if (command == "serverImport" && count == 2) {
    double setting = 0;
    if (NumberArgument(parser, args, 1, setting))
      result->SetNumber(std::exchange(gServerImportUpload, std::int16_t(setting)));
    return;
  }
  if (command == "dump_scripts") {
    if (DiagnosticAllowed(0)) ScriptApplication().DumpLoadedScripts(count > 1);
    return;
  }
}
