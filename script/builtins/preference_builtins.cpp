// Settings outside the script: GetAppPreference and SetAppPreference (the program's global
// preferences by name; the mail password and the safe folders stay out of their reach),
// CopyUserSettings (one user's saved settings to another, on a server document only),
// GetReplyTo (the reply-to address of e-mail) and GetTaxRate (a tax code's rate at a date).
// Registered from data/intrinsics/preference.tsv. Main thread.
#include <cctype>
#include <string>

#include "accounting/tax_calculation.h"
#include "accounting/tax_table.h"
#include "documents/document_hooks.h"
#include "documents/document_login.h"
#include "documents/document_open.h"
#include "documents/global_preferences.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/log_record.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "records/transaction_services.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "server/server_client_state.h"
#include "server/user_settings.h"

namespace {

constexpr std::size_t kTaxCodeMax = 32;
constexpr std::size_t kReplyToMax = 63;
constexpr std::int64_t kNoReplyToFlag = 4;

}  // namespace

void IntrinsicGetAppPreference(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string name;
  if (!TextArgument(parser, args, 0, name)) return;
  GetAppPreference(CutText(name, 255), result);
}

void IntrinsicSetAppPreference(CParser* parser, IntrinsicArgs* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 2)) return;
  std::string name;
  if (!TextArgument(parser, args, 0, name)) return;
  SetAppPreference(CutText(name, 255), *(*args)[1]);
}

namespace {

constexpr std::size_t kUserNameMax = 32;

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The logged-in user: the empty name, or (with users) the user's initials or name.
bool IsLoggedInUser(const std::string& name) {
  if (name.empty()) return true;
  if (!TransactionServices().HasUserLogIns()) return false;
  return SameIgnoringAsciiCase(name, PStrToString(gUserInitials)) || SameIgnoringAsciiCase(name, PStrToString(gUserName));
}

// A user of the document's users table with those initials.
bool UserExists(const std::string& initials) {
  OwnedRecord login = NewRecordOnSelection(kLoginTable);
  Str255 key;
  CToPStr(initials.c_str(), key, 255);
  return login->Selection()->Search(kSearchNew, LoginFields::Initials, kRelationEqual, std::intptr_t(key)) == noErr &&
         login->Selection()->Count() > 0;
}

}  // namespace

void IntrinsicCopyUserSettings(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  // Settings are copied between users of a server document only.
  if (LocalDocumentIsOpen() || !IsConnectedToServer() || !IsServerClient() || !parser->MayUseDocument())
    return ReportError(parser, kErrNoContext);
  result->SetNumber(1);
  if (!CheckExactCount(parser, args, 2)) return;
  std::string source, destination;
  if (!TextArgument(parser, args, 0, source) || !TextArgument(parser, args, 1, destination)) return;
  source = CutText(source, kUserNameMax);
  destination = CutText(destination, kUserNameMax);
  const bool fromMe = IsLoggedInUser(source), toMe = IsLoggedInUser(destination);
  if (!fromMe && !UserExists(source)) {
    LogMessage("[ERROR] CopyUserSettings: source user does not exist");
    return result->SetNumber(0);
  }
  if (!toMe && !UserExists(destination)) {
    LogMessage("[ERROR] CopyUserSettings: destination user does not exist");
    return result->SetNumber(0);
  }
  const std::string settings = fromMe ? UserSettingsBlobText() : FetchUserSettingsBlob(source);
  // A source the server keeps nothing for copies nothing: the destination keeps its own.
  if (settings.empty()) {
    LogMessage("[ERROR] CopyUserSettings: no settings of %s to copy", source.c_str());
    return result->SetNumber(0);
  }
  const bool copied = toMe ? ApplyUserSettingsBlob(settings) : StoreUserSettingsBlob(destination, settings);
  if (!copied) result->SetNumber(0);
}

void IntrinsicGetReplyTo(CParser*, IntrinsicArgs*, ScriptValue* result) {
  ScriptValue preference;
  GetAppPreference("replyTo", &preference);
  std::string address = preference.IsText() ? CutText(std::string(preference.Text()), kReplyToMax) : std::string();
  preference.Clear();
  // The logged-in user's own address wins, unless the user's flags keep it out of mail.
  const std::string initials = LocalDocumentIsOpen() ? LogDocument().UserInitials() : std::string();
  if (!initials.empty()) {
    OwnedRecord login = NewRecordOnSelection(kLoginTable);
    Str255 key;
    CToPStr(initials.c_str(), key, 255);
    CSelection* selection = login->Selection();
    if (selection->Search(kSearchNew, LoginFields::Initials, kRelationEqual, std::intptr_t(key)) == noErr &&
        selection->Count() == 1) {
      selection->GoToFirst();
      Str255 email;
      if (login->ReadCurrent() == noErr && (std::int64_t(login->GetNumber(LoginFields::Flags)) & kNoReplyToFlag) == 0) {
        login->GetFieldText(LoginFields::Email, email);
        if (email[0] != 0) address = PStrToString(email);
      }
    }
  }
  result->SetText(address);
}

void IntrinsicGetTaxRate(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!LocalDocumentIsOpen() && !DocumentHooks().IsServerClient()) return ReportError(parser, kErrNoContext);
  if (!CheckArgumentCount(parser, args, 2)) return;
  if ((*args)[1]->kind != kValueDate) return ReportError(parser, kErrDateRequired);
  std::string code;
  if (!TextArgument(parser, args, 0, code)) return;
  std::int32_t reversed = 0;
  if (args->Count() > 2 && !TruncatedArgument(parser, args, 2, reversed)) return;
  auto* table = dynamic_cast<CTaxTab*>(&DocumentTaxTable());
  if (!table) {
    LogMessage("[ERROR] no tax tab");
    return result->SetNumber(0);
  }
  Str255 key;
  CToPStr(CutText(code, kTaxCodeMax).c_str(), key, kTaxCodeMax);
  const Date1904 date = Date1904((*args)[1]->payload.date);
  result->SetNumber(reversed == 1 ? ReversedRateForCode(*table, key, date) : table->RateForCode(key, date));
}
