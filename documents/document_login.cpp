#include "documents/document_login.h"

#include <openssl/crypto.h>

#include <cstring>
#include <string_view>

#include "documents/document_hooks.h"
#include "documents/document_session.h"
#include "documents/global.h"
#include "documents/global_preferences.h"
#include "documents/privileges.h"
#include "documents/sounds.h"
#include "foundation/app_flags.h"
#include "foundation/encodings.h"
#include "foundation/exceptions.h"
#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/password_utils.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "platform/credential_store.h"
#include "platform/settings_store.h"
#include "platform/startup_code.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "storage/session.h"
#include "storage/special_folders.h"
#include "storage/transaction_kinds.h"

Str255 gUserName = {0};
Str255 gUserInitials = {0};
bool gLoginReadOnly = false;
bool gSaveCredential = false;

namespace {

constexpr std::int16_t kLoginInitials = LoginFields::Initials;
constexpr std::int16_t kLoginName = LoginFields::Name;
constexpr std::int16_t kLoginPassword = LoginFields::Password;
constexpr std::int16_t kLoginSecurityLevel = LoginFields::SecurityLevel;
constexpr std::int16_t kLoginPrivileges = LoginFields::Privileges;
constexpr std::int16_t kLoginFlags = LoginFields::Flags;

constexpr std::int16_t kMasterUserFlags = std::int16_t(0x8000);

// The service under which a single document password is saved.
constexpr char kDocumentPasswordService[] = "Brantovale User";
constexpr char kNoDocumentName[] = "<no document is open>";

// A secret wiped from memory when it goes.
class Secret {
 public:
  Secret() = default;
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;
  ~Secret() { Wipe(); }
  void Set(const std::string& text) {
    Wipe();
    mText = text;
  }
  void Wipe() {
    if (!mText.empty()) OPENSSL_cleanse(mText.data(), mText.size());
    mText.clear();
  }
  const std::string& Text() const { return mText; }

 private:
  std::string mText;
};

// Credentials handed over before the open, each used once.
struct HandedOver {
  bool present = false;
  std::string userName;
  Secret password;
  void Set(const std::string& name, const std::string& secret) {
    present = true;
    userName = name;
    password.Set(secret);
  }
  void Clear() {
    present = false;
    userName.clear();
    password.Wipe();
  }
};
HandedOver sCommandLine;
HandedOver sDocumentLink;
HandedOver sDocumentPassword;  // userName unused
// The password as typed, kept while a single-password document is converted.
Secret sEnteredPassword;
// The current user's password as typed at the log-in (or set since), kept for the run.
Secret sUserPassword;

LoginWindowRoutine sLoginWindow = nullptr;
PasswordWindowRoutine sPasswordWindow = nullptr;
UserLoggedInRoutine sUserLoggedIn = nullptr;
const ProcessStateReset kResetLogin([] {
  ResetLoginState();
  sCommandLine.Clear();
  sDocumentLink.Clear();
  sDocumentPassword.Clear();
  sLoginWindow = nullptr;
  sPasswordWindow = nullptr;
  sUserLoggedIn = nullptr;
});

std::string PString(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

std::string FieldText(CRecord& record, std::int16_t field) {
  Str255 text = {0};
  return PString(record.ShortFieldText(field, text));
}

void SetFieldText(CRecord& record, std::int16_t field, std::string_view text) {
  Str255 bytes = {0};
  StringToPStr(text, bytes);
  record.SetField(field, bytes);
}

void SetFieldValue(CRecord& record, std::int16_t field, std::int16_t value) { record.SetField(field, &value); }

// Reports a credential store that could not be used (never the secret).
void ReportCredentialStore(int error) {
  if (error == kSettingsDamaged) {
    LogMessage("[ERROR] the credential store %s is damaged and was left as it is", CredentialsFilePath().c_str());
  } else if (error != 0 && error != kCredentialNotFound) {
    LogMessage("[ERROR] the credential store could not be used (%d)", error);
  }
}

void SaveCredential(const std::string& userPart, const std::string& place, const std::string& password) {
  CCredentialStore store(CredentialsFilePath());
  ReportCredentialStore(store.StoreCredential(CredentialTarget(userPart, place), password));
}

// Ends the open: the user has been told, or no one can be asked.
[[noreturn]] void RefuseOpen() {
  sEnteredPassword.Wipe();
  throw Exception(0, "log-in refused");
}

void Tell(const char* message, const std::string& detail) {
  DoAlert(message, detail.c_str(), 0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}

// The name the windows show and the credential store keys by: the document's file name.
std::string DocumentDisplayName() {
  if (!gFileSys) return kNoDocumentName;
  const std::string name = DocumentFileSpec.GetNameString();
  return name.empty() ? kNoDocumentName : name;
}

bool SameName(const std::string& a, const std::string& b) {
  Str255 left = {0};
  Str255 right = {0};
  StringToPStr(a, left);
  StringToPStr(b, right);
  return PStrCompare(left, right) == 0;
}

CRecord* LoginRecord() { return TableRecord(kLoginTable); }
CSelection* LoginSelection() { return TableSelection(kLoginTable); }

std::int32_t SelectAllLogins() {
  CSelection* logins = LoginSelection();
  if (!logins) return 0;
  logins->SelectAll();
  return logins->Count();
}

// The preference preferredUserName: the name the log-in window proposes next time.
void SetPreferredUserName(const std::string& name) {
  const PrefKeyInfo* key = FindPrefKey(MakeFourCharCode("User"));
  if (!key || key->offset < 0 || key->size < 1) return;
  unsigned char* slot = gGlobal->Preferences() + key->offset;
  Str255 text = {0};
  StringToPStr(name, text);
  const std::size_t length = text[0] < key->size - 1 ? text[0] : std::size_t(key->size - 1);
  std::memset(slot, 0, std::size_t(key->size));
  slot[0] = std::uint8_t(UTF8CutLength(text + 1, length));
  std::memcpy(slot + 1, text + 1, slot[0]);
}

// Privilege 0 (Write Access) taken away for a user who asked for read-only access.
void ApplyReadOnlyChoice() {
  if (gLoginReadOnly && CurrentPrivileges && CurrentPrivileges->Test(0)) CurrentPrivileges->Clear(0);
}

// ---- Named users ----

// The user name and password from the first source that has them; false when the user
// cancelled or nobody can be asked (after saying so in a headless run).
bool NamedUserCredentials(const std::string& documentName, LoginWindowResult& result) {
  if (sDocumentLink.present) {
    result.userName = sDocumentLink.userName;
    result.password = sDocumentLink.password.Text();
    sDocumentLink.Clear();
    return true;
  }
  if (sCommandLine.present) {
    result.userName = sCommandLine.userName;
    result.password = sCommandLine.password.Text();
    sCommandLine.Clear();
    return true;
  }
  if (HeadlessFlag || !sLoginWindow) {
    LogMessage("[ERROR] user:pass required");
    return false;
  }
  if (!sLoginWindow(documentName, result)) return false;
  if (result.saveCredential) {
    SaveCredential(result.userName, documentName, result.password);
  }
  return true;
}

std::int16_t LoginNamedUser() {
  const std::string documentName = DocumentDisplayName();
  LoginWindowResult entered;
  const bool given = NamedUserCredentials(documentName, entered);
  Secret password;
  password.Set(entered.password);
  OPENSSL_cleanse(entered.password.data(), entered.password.size());
  if (!given) RefuseOpen();
  gLoginReadOnly = entered.readOnly;
  gSaveCredential = entered.saveCredential;

  CRecord* login = LoginRecord();
  const std::int32_t count = SelectAllLogins();
  for (std::int32_t index = 0; index < count; ++index) {
    if (!login->LoadAt(index)) continue;
    if (!SameName(FieldText(*login, kLoginName), entered.userName) &&
        !SameName(FieldText(*login, kLoginInitials), entered.userName)) {
      continue;
    }
    // The first record of the name decides.
    if (!LoginPasswordMatches(FieldText(*login, kLoginPassword), password.Text())) break;
    MakeCurrentUser(FieldText(*login, kLoginName), FieldText(*login, kLoginInitials),
                    FieldText(*login, kLoginPrivileges),
                    RawValue<std::int16_t>(*login, kLoginFlags) < 0 ? kMasterSecurityLevel
                                                                    : RawValue<std::int16_t>(*login, kLoginSecurityLevel));
    sUserPassword.Set(password.Text());
    ApplyReadOnlyChoice();
    PlaySoundEffect(kConnectedSound);
    if (sUserLoggedIn && !sUserLoggedIn()) {
      // Nothing of the refused user stays in force.
      gUserName[0] = 0;
      CurrentPrivileges->RemoveAll();
      CurrentSecurityLevel = kNoLoginSecurityLevel;
      RefuseOpen();
    }
    return CurrentSecurityLevel;
  }
  Tell("Login failed", "Incorrect or unknown user name or password");
  RefuseOpen();
}

// ---- Single document password ----

bool DocumentPasswordMatches(const std::string& password) {
  return ConstantTimeEqual(DocumentPasswordDigest(password), gGlobal->Text("password_hash"));
}

}  // namespace

void MakeCurrentUser(const std::string& name, const std::string& initials, const std::string& privileges,
                     std::int16_t securityLevel) {
  SetCurrentPrivileges(privileges);
  SetCurrentSecurityLevel(securityLevel);
  StringToPStr(initials, gUserInitials);
  StringToPStr(name, gUserName);
}

void MakeAdminUserRecord(CRecord& login, const std::string& password) {
  login.Clear();
  SetFieldText(login, kLoginPrivileges, kAllPrivilegesText);
  SetFieldText(login, kLoginName, "Admin");
  SetFieldText(login, kLoginInitials, "adm");
  SetFieldText(login, kLoginPassword, password.empty() ? std::string() : HashPasswordMD5Hex(password));
  SetFieldValue(login, kLoginFlags, kMasterUserFlags);
  const OSErr error = login.Write();
  if (error != noErr) throw Exception(error, "The administrator could not be written");
  StringToPStr("Admin", gUserName);
  StringToPStr("adm", gUserInitials);
  GrantAllPrivileges();
}

namespace {

// The document becomes a named-user document whose first user has the password typed.
void ConvertToNamedUsers() {
  {
    StSessionTransaction transaction(kTransPasswordSettings);
    gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
    CRecord* login = LoginRecord();
    if (SelectAllLogins() > 0) {
      GrantAllPrivileges();
      LoginSelection()->GoToFirst();
      StLockedRecord lock(*login);
      StringToPStr(FieldText(*login, kLoginInitials), gUserInitials);
      StringToPStr(FieldText(*login, kLoginName), gUserName);
      SetPreferredUserName(FieldText(*login, kLoginName));
      SetFieldText(*login, kLoginPassword, HashPasswordMD5Hex(sEnteredPassword.Text()));
      login->WriteUnlockAndEnd();
    } else {
      MakeAdminUserRecord(*login, sEnteredPassword.Text());
      SetPreferredUserName("Admin");
    }
    gGlobal->WriteArea(kGeneralBlockArea);
  }
  sEnteredPassword.Wipe();
  GrantAllPrivileges();
  // After the grant, so that a read-only choice holds.
  ApplyReadOnlyChoice();
  const std::string name = PString(gUserName);
  Tell("Multi-user password protection has been activated",
       "User \"" + name +
           "\" now has the password you just entered. You will need to enter this username when you log in in "
           "future");
}

// A typed password from the command line's docpass= or the password window; false for
// Cancel (or nobody to ask).
bool TypedDocumentPassword(const std::string& documentName, LoginWindowResult& result) {
  if (sDocumentPassword.present) {
    result.password = sDocumentPassword.password.Text();
    sDocumentPassword.Clear();
    return true;
  }
  if (HeadlessFlag || !sPasswordWindow) {
    LogMessage("[ERROR] document password required");
    return false;
  }
  if (!sPasswordWindow(documentName, result)) return false;
  if (result.saveCredential) {
    SaveCredential(kDocumentPasswordService, documentName, result.password);
  }
  return true;
}

std::int16_t LoginSinglePassword() {
  if (gGlobal->Text("password_hash").empty()) return CurrentSecurityLevel;
  const std::string documentName = DocumentDisplayName();

  // A saved password first; one that no longer matches falls through to asking.
  {
    Secret saved;
    std::string secret;
    const int read = CCredentialStore(CredentialsFilePath())
                         .ReadCredential(CredentialTarget(kDocumentPasswordService, documentName), &secret);
    ReportCredentialStore(read);
    if (read == 0) {
      saved.Set(secret);
      OPENSSL_cleanse(secret.data(), secret.size());
      if (DocumentPasswordMatches(saved.Text())) {
        sEnteredPassword.Set(saved.Text());
        ConvertToNamedUsers();
        return CurrentSecurityLevel;
      }
    }
  }

  LoginWindowResult entered;
  const bool given = TypedDocumentPassword(documentName, entered);
  sEnteredPassword.Set(entered.password);
  OPENSSL_cleanse(entered.password.data(), entered.password.size());
  if (!given) RefuseOpen();
  gLoginReadOnly = entered.readOnly;
  gSaveCredential = entered.saveCredential;
  if (!DocumentPasswordMatches(sEnteredPassword.Text())) {
    Tell("The password you supplied was incorrect. The document cannot be opened.", "");
    RefuseOpen();
  }
  ConvertToNamedUsers();
  return CurrentSecurityLevel;
}

}  // namespace

void ResetLoginState() {
  gUserName[0] = 0;
  gUserInitials[0] = 0;
  gLoginReadOnly = false;
  gSaveCredential = false;
  ResetPrivilegeState();
  sEnteredPassword.Wipe();
  sUserPassword.Wipe();
}

void KeepCurrentUserPassword(const std::string& password) { sUserPassword.Set(password); }
const std::string& CurrentUserPassword() { return sUserPassword.Text(); }

std::string LocalLoginStatus(const std::string& name) {
  return gUserName[0] != 0 && name == PString(gUserName) ? "You are logged in as this user" : "";
}

// ---- Credentials ----

void SetLoginCredentials(const std::string& userName, const std::string& password) {
  sCommandLine.Set(userName, password);
}

void SetDocumentPasswordCredential(const std::string& password) { sDocumentPassword.Set("", password); }

void SetDocumentLinkCredentials(const std::string& userName, const std::string& password) {
  sDocumentLink.Set(userName, password);
}

void ClearLoginCredentials() {
  sCommandLine.Clear();
  sDocumentLink.Clear();
  sDocumentPassword.Clear();
}

void SetLoginWindowRoutine(LoginWindowRoutine routine) { sLoginWindow = routine; }

bool RunLoginWindow(const std::string& documentName, LoginWindowResult& result) {
  return !HeadlessFlag && sLoginWindow && sLoginWindow(documentName, result);
}
BV_STARTUP_CODE void SetPasswordWindowRoutine(PasswordWindowRoutine routine) { sPasswordWindow = routine; }
BV_STARTUP_CODE void SetUserLoggedInRoutine(UserLoggedInRoutine routine) { sUserLoggedIn = routine; }

// ---- Password forms ----

std::string DocumentPasswordDigest(const std::string& password) {
  Str255 scrambled = {0};
  StringToPStr(password, scrambled);
  PStrToUpper(scrambled);
  ScramblePassword(scrambled);
  std::string digest = PString(scrambled);
  OPENSSL_cleanse(scrambled, sizeof scrambled);
  return digest;
}

// ---- The log-in ----

std::int16_t LoginToDocument() {
  gUserInitials[0] = 0;
  if (SelectAllLogins() == 0) gGlobal->SetBoolean(kBooleanMultiUserPasswords, false);
  CurrentSecurityLevel = kNoLoginSecurityLevel;
  if (gGlobal->Boolean(kBooleanMultiUserPasswords)) return LoginNamedUser();
  return LoginSinglePassword();
}
