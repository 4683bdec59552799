#include "script/builtins/privilege_builtins.h"

#include <openssl/crypto.h>

#include <cctype>
#include <string>

#include "foundation/object.h"
#include "foundation/password_utils.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/login.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/builtin_args.h"
#include "script/script_value.h"

namespace {

// The number of the privilege named by the first argument; false after an error.
bool NamedPrivilege(CParser* parser, ParameterArray* parameters, std::int16_t& number) {
  if (!CheckExactCount(parser, parameters, 1)) return false;
  std::string name;
  if (!TextArgument(parser, parameters, 0, name)) return false;
  number = PrivilegeNumberForName(name);
  return true;
}

// User names and passwords are compared within this many bytes.
constexpr std::size_t kAuthenticateTextMax = 32;

// The argument as text cut to kAuthenticateTextMax bytes on a character boundary.
bool ShortTextArgument(CParser* parser, ParameterArray* parameters, std::int32_t index, std::string& out) {
  if (!TextArgument(parser, parameters, index, out)) return false;
  if (out.size() > kAuthenticateTextMax) {
    const std::size_t kept = UTF8CutLength(reinterpret_cast<const unsigned char*>(out.data()), kAuthenticateTextMax);
    OPENSSL_cleanse(out.data() + kept, out.size() - kept);
    out.resize(kept);
  }
  return true;
}

// Selects the log-in records whose field equals text; whether any was found.
bool FindLogins(CSelection& logins, std::int16_t field, const std::string& text) {
  const auto value = StoredTextValue(kLoginTable, field, text);
  return logins.Search(kSearchNew, field, kRelationEqual, std::intptr_t(value.data())) == noErr &&
         logins.Count() > 0;
}

// A password wiped from memory when it goes.
struct WipedText {
  std::string text;
  ~WipedText() { OPENSSL_cleanse(text.data(), text.size()); }
};

}  // namespace

void IntrinsicAllowed(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  std::int16_t number = -1;
  if (NamedPrivilege(parser, parameters, number)) result->SetNumber(RecordPrivilegeCheck(number, true) ? 1 : 0);
}

void IntrinsicGetPrivilegeByName(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  std::int16_t number = -1;
  if (NamedPrivilege(parser, parameters, number)) result->SetNumber(number);
}

void IntrinsicAuthenticate(CParser* parser, ParameterArray* parameters, ScriptValue* result) {
  result->SetNumber(0);
  if (!RequireDocument(parser) || !CheckArgumentCount(parser, parameters, 2)) return;
  std::string userName;
  WipedText password;
  if (!ShortTextArgument(parser, parameters, 0, userName) ||
      !ShortTextArgument(parser, parameters, 1, password.text)) {
    return;
  }
  std::int16_t privilege = 0;
  const bool privilegeAsked = parameters->Count() > 2;
  if (privilegeAsked) {
    std::string name;
    if (!TextArgument(parser, parameters, 2, name)) return;
    privilege = PrivilegeNumberForName(name);
  }

  OwnedRecord record = NewRecordOnSelection(kLoginTable);
  CSelection& logins = *record->Selection();
  if (!FindLogins(logins, LoginFields::Name, userName) && !FindLogins(logins, LoginFields::Initials, userName)) return;
  if (!record->LoadAt(0)) return;
  Str255 stored = {0};
  record->CRecord::GetShortFieldText(LoginFields::Password, stored, 255);
  // The stored hash is lower-case hexadecimal; compared in constant time, and an empty
  // password never matches.
  std::string hash = PStrToString(stored);
  for (char& c : hash) c = char(std::tolower(static_cast<unsigned char>(c)));
  const bool matches = LoginPasswordMatches(hash, password.text);
  if (!matches) return;
  if (privilegeAsked) {
    // A name that matches no privilege is held by no one, the master user included.
    auto* login = dynamic_cast<CLogin*>(record.get());
    if (privilege < kWriteAccessPrivilege || !login || !login->HoldsPrivilege(privilege)) return;
  }
  result->SetNumber(1);
}
