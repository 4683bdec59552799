#include "reports/run/report_signatures.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "documents/document_login.h"
#include "documents/document_signing_key.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/blob_list.h"
#include "foundation/digest.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/password_utils.h"
#include "foundation/pstring.h"
#include "foundation/signed_content.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/privileges.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/report_file.h"
#include "server/document_identity.h"
#include "storage/plugin_folders.h"
#include "storage/x_data_file.h"

namespace {

constexpr FourCharCode kSignatureType = MakeFourCharCode("Priv");
constexpr std::int16_t kCheckPrivilegeControl = 10;
constexpr char kKeyedMark[] = "k1:";

// A server document's is the server's, so that every client signs alike.
std::string DocumentIdentity() { return DocumentGuidText(); }

// The signature entries in id order.
std::vector<std::string> SignatureEntries(CXDataFile& file) {
  std::vector<std::string> entries;
  for (std::int16_t id = 0; file.GetResource(kSignatureType, id); ++id) {
    Str255 entry = {0};
    file.GetPStringResource(kSignatureType, id, entry);
    entries.push_back(PStrToString(entry));
  }
  return entries;
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The one log-in record whose field holds text, or null when there is not exactly one.
Owned<CRecord> OnlyLogin(std::int16_t field, const std::string& text) {
  Owned<CRecord> record(NewRecordForTable(kLoginTable));
  if (!record) return nullptr;
  record->AttachSelection(NewSelection(kLoginTable));
  record->ownsSelection = 1;
  const std::vector<unsigned char> value = StoredTextValue(kLoginTable, field, text);
  if (record->Selection()->Search(kSearchNew, field, kRelationEqual, std::intptr_t(value.data())) != noErr ||
      record->Selection()->Count() != 1 || !record->LoadAt(0))
    return nullptr;
  return record;
}

// The signing name of the logged-in user's role: the log-in record of the user names its
// role (by the role's initials), whose name signs for it; "" when any step finds nothing.
std::string RoleSigningName() {
  const std::string user = PStrToString(gUserName);
  Owned<CRecord> login = OnlyLogin(LoginFields::Initials, user);
  if (!login) login = OnlyLogin(LoginFields::Name, user);
  if (!login) return "";
  const std::string role = login->GetFieldString(LoginFields::Role);
  if (role.empty()) return "";
  Owned<CRecord> roleRecord = OnlyLogin(LoginFields::Initials, role);
  return roleRecord ? roleRecord->GetFieldString(LoginFields::Name) : std::string();
}


// The file's signed content; its map must be read.
std::string SignedContentOf(CXDataFile& file) {
  return file.resourceMap ? SignedContent(*file.resourceMap) : std::string();
}

// What the entries of one file are checked against.
struct SignedFile {
  std::string content;         // the keyed form's message tail
  std::uint32_t checksum = 0;  // the older form's number
  std::string key;             // the document's; "" while it has none
  std::string document;
};

SignedFile SignedFileOf(CXDataFile& file) {
  SignedFile signedFile;
  signedFile.checksum = file.ResourceChecksum();  // reads the map when it is not read yet
  signedFile.content = SignedContentOf(file);
  signedFile.key = DocumentSigningKey(false);
  signedFile.document = DocumentIdentity();
  return signedFile;
}

std::string KeyedEntry(const std::string& user, const std::string& guid, const std::string& key,
                       const std::string& content) {
  const std::string head = user + "\t" + guid + "\t";
  return head + kKeyedMark + HMACHex(head + content, key, "sha256");
}

// How an entry stands for this document.
enum class EntryState { kValid, kOtherDocument, kStale, kUnkeyed };

// Checks the entry; user receives the name it signs for ("@": everyone). A keyed entry is
// recomputed with the document's key; an older (numeric) one counts only while the
// document has no key.
EntryState CheckEntry(const SignedFile& signedFile, const std::string& entry, std::string& user) {
  std::string guid;
  long number = 0;
  if (!ParseSignatureIdentity(entry, user, guid, number)) return EntryState::kOtherDocument;
  const bool everyone = user == "@" && guid == "@";
  if (!everyone && guid != signedFile.document) return EntryState::kOtherDocument;
  const std::string mark = entry.substr(user.size() + guid.size() + 2, sizeof kKeyedMark - 1);
  if (mark == kKeyedMark) {
    if (signedFile.key.empty()) return EntryState::kStale;
    return ConstantTimeEqual(entry, KeyedEntry(user, guid, signedFile.key, signedFile.content)) ? EntryState::kValid
                                                                                                 : EntryState::kStale;
  }
  if (!signedFile.key.empty()) return EntryState::kUnkeyed;
  const std::string expected = user + "\t" + guid + "\t" + std::to_string(signedFile.checksum);
  return entry == expected ? EntryState::kValid : EntryState::kStale;
}

// The users the entries validly sign for; an older entry after the key exists is logged.
std::vector<std::string> ValidUsers(CXDataFile& file, bool logStale) {
  const SignedFile signedFile = SignedFileOf(file);
  std::vector<std::string> users;
  for (const std::string& entry : SignatureEntries(file)) {
    std::string user;
    switch (CheckEntry(signedFile, entry, user)) {
      case EntryState::kValid: users.push_back(user); break;
      case EntryState::kUnkeyed: LogMessage("[ERROR] unkeyed signature ignored"); break;
      case EntryState::kStale:
        if (logStale && user != "@") LogMessage("[ERROR] signed for %s but checksum invalid", user.c_str());
        break;
      case EntryState::kOtherDocument: break;
    }
  }
  return users;
}

// A file of the custom plug-in folders with its entries still valid in the older form.
struct OlderSigned {
  std::string path;
  std::vector<std::pair<std::string, std::string>> signers;  // user, guid
};

// Every file of the custom plug-in folders holding older entries that are valid now (the
// document has no key yet).
std::vector<OlderSigned> OlderSignedFiles() {
  std::vector<OlderSigned> found;
  const std::string root = PlugInFolderSpec(PlugInFolder::CustomRoot).GetPathString();
  std::error_code error;
  if (root.empty() || !std::filesystem::is_directory(root, error)) return found;
  for (auto walk = std::filesystem::recursive_directory_iterator(root, error);
       !error && walk != std::filesystem::recursive_directory_iterator(); walk.increment(error)) {
    if (!walk->is_regular_file(error)) continue;
    const std::string path = walk->path().string();
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    if (!file->IsOpenWithResources() || file->ReadResourceMap(file->GetFileType()) != noErr) continue;
    const SignedFile signedFile = SignedFileOf(*file);
    OlderSigned older{path, {}};
    for (const std::string& entry : SignatureEntries(*file)) {
      std::string user, guid;
      long number = 0;
      if (CheckEntry(signedFile, entry, user) != EntryState::kValid) continue;
      ParseSignatureIdentity(entry, user, guid, number);
      older.signers.emplace_back(user, guid);
    }
    if (!older.signers.empty()) found.push_back(std::move(older));
  }
  return found;
}

// Appends the keyed form of each older signer; the older entries stay (refused from now
// on while the key exists, and a copy of the file in a document without a key keeps them).
void ResignInKeyedForm(const OlderSigned& older, const std::string& key) {
  Owned<CXDataFile> file(new CXDataFile(older.path.c_str()));
  const FourCharCode type = file->GetFileType();
  if (!file->IsOpenWithResources() || file->ReadResourceMap(type) != noErr || !file->resourceMap) return;
  const std::string content = SignedContentOf(*file);
  std::int16_t slot = std::int16_t(SignatureEntries(*file).size());
  for (const auto& [user, guid] : older.signers) {
    Str255 entry = {0};
    StringToPStr(KeyedEntry(user, guid, key, content), entry);
    file->PutPStringResource(kSignatureType, slot++, entry);
  }
  if (file->WriteResourceMap(type) != noErr) LogMessage("[ERROR] could not re-sign %s", older.path.c_str());
}

}  // namespace

std::string MakeSignatureIdentity(const std::string& user, std::uint32_t checksum) {
  const std::string name = user.empty() ? PStrToString(gUserName) : user;
  return name + "\t" + DocumentIdentity() + "\t" + std::to_string(checksum);
}

std::string EveryoneSignatureIdentity(std::uint32_t checksum) { return "@\t@\t" + std::to_string(checksum); }

bool ParseSignatureIdentity(const std::string& identity, std::string& user, std::string& guid, long& number) {
  const std::size_t first = identity.find('\t');
  const std::size_t second = first == std::string::npos ? first : identity.find('\t', first + 1);
  if (second == std::string::npos) {
    user.clear();
    guid.clear();
    return false;
  }
  user = identity.substr(0, first);
  guid = identity.substr(first + 1, second - first - 1);
  number = std::strtol(identity.c_str() + second + 1, nullptr, 10);
  return true;
}

std::string SigningKeyForSigning(bool quiet) {
  if (!CheckPrivilege(kSigningPrivilege, quiet)) return {};
  std::string key = DocumentSigningKey(false);
  if (!key.empty()) return key;
  // The older entries are judged before the key exists, then carried over under it.
  const std::vector<OlderSigned> older = OlderSignedFiles();
  key = DocumentSigningKey(true);
  if (key.empty()) {
    LogMessage("[ERROR] the document has no signing key");
    return key;
  }
  for (const OlderSigned& file : older) ResignInKeyedForm(file, key);
  return key;
}

std::string MakeSignatureEntry(CXDataFile& file, const std::string& user, const std::string& key) {
  if (user == "@") return KeyedEntry("@", "@", key, SignedContentOf(file));
  const std::string name = user.empty() ? PStrToString(gUserName) : user;
  return KeyedEntry(name, DocumentIdentity(), key, SignedContentOf(file));
}

bool IsSignedForUser(CXDataFile& file, bool* forThisUser, bool quiet) {
  if (forThisUser) *forThisUser = false;
  // Without users, or for a user who may use unsigned files, every file passes.
  if (CheckPrivilege(kSigningPrivilege, true)) {
    if (forThisUser) *forThisUser = true;
    return true;
  }
  if (!file.IsOpenWithResources() || file.ReadResourceMap(file.GetFileType()) != noErr) return false;
  const std::vector<std::string> users = ValidUsers(file, false);
  const std::string me = PStrToString(gUserName);
  bool everyone = false;
  for (const std::string& user : users) {
    if (user == me) {
      if (forThisUser) *forThisUser = true;
      return true;
    }
    everyone = everyone || user == "@";
  }
  if (everyone) return true;
  const std::string role = RoleSigningName();
  for (const std::string& user : users) {
    if (!role.empty() && SameIgnoringCase(user, role)) {
      if (forThisUser) *forThisUser = true;
      return true;
    }
  }
  CheckPrivilege(kSigningPrivilege, quiet);
  return false;
}

bool IsPathSignedForUser(const std::string& path, bool* forThisUser, bool quiet) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  return IsSignedForUser(*file, forThisUser, quiet);
}

std::vector<std::string> SignedUsersOf(CXDataFile& file, bool logStale) {
  std::vector<std::string> users;
  for (std::string& user : ValidUsers(file, logStale)) {
    if (user != "@") users.push_back(std::move(user));
  }
  return users;
}

std::string GetAllSignatures(const std::string& path, bool privileges) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  if (!file->IsOpenWithResources()) {
    LogMessage("[ERROR] GetAllSignatures: not a blob file");
    return "";
  }
  if (file->ReadResourceMap(file->GetFileType()) != noErr || !file->resourceMap) {
    LogMessage("[ERROR] GetAllSignatures: could not read file");
    return "";
  }
  std::string list;
  if (privileges) {
    for (const CCustomControl& control : ReadCustomControls(*file->resourceMap)) {
      if (control.controlKind != kCheckPrivilegeControl) continue;
      list += PrivilegeName(std::int16_t(std::atoi(control.items.c_str()))) + "\n";
    }
    return list;
  }
  for (const std::string& user : SignedUsersOf(*file, true)) list += user + "\n";
  return list;
}

bool AddSignature(const std::string& path, const std::string& user) {
  const std::string key = SigningKeyForSigning(false);
  if (key.empty()) return false;
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  const FourCharCode type = file->GetFileType();
  if (!file->IsOpenWithResources() || file->ReadResourceMap(type) != noErr || !file->resourceMap) return false;
  const std::int16_t slot = std::int16_t(SignatureEntries(*file).size());
  Str255 entry = {0};
  StringToPStr(MakeSignatureEntry(*file, user, key), entry);
  file->PutPStringResource(kSignatureType, slot, entry);
  return file->WriteResourceMap(type) == noErr;
}
