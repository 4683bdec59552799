// Settings outside the script: GetAppPreference and SetAppPreference (the program's global
// preferences by name; the mail password and the safe folders stay out of their reach),
// CopyUserSettings (one user's saved settings to another, on a server document only),
// GetReplyTo (the reply-to address of e-mail) and GetTaxRate (a tax code's rate at a date).
// Registered from data/intrinsics/preference.tsv. Main thread.
#include <string>

#include "accounting/tax_calculation.h"
#include "accounting/tax_table.h"
#include "documents/document_hooks.h"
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
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"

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

void IntrinsicCopyUserSettings(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  // Settings are copied between users of a server document only.
  if (LocalDocumentIsOpen() || !DocumentHooks().IsServerClient() || !parser->MayUseDocument())
    return ReportError(parser, kErrNoContext);
  if (!CheckExactCount(parser, args, 2)) return;
  std::string source, destination;
  if (!TextArgument(parser, args, 0, source) || !TextArgument(parser, args, 1, destination)) return;
  // The server client does not carry users' settings yet: nothing is copied, and the
  // destination keeps its own.
  LogMessage("[ERROR] CopyUserSettings: users' settings cannot be reached on this server connection");
  result->SetNumber(0);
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
