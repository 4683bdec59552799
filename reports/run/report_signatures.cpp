#include "reports/run/report_signatures.h"

#include <cstdlib>
#include <vector>

#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/privileges.h"
#include "foundation/blob_list.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/privileges.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "reports/report_file.h"
#include "server/document_identity.h"
#include "storage/x_data_file.h"

namespace {

constexpr FourCharCode kSignatureType = MakeFourCharCode("Priv");
constexpr std::int16_t kCheckPrivilegeControl = 10;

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

bool IsSignedForUser(CXDataFile& file, bool* forThisUser, bool quiet) {
  if (forThisUser) *forThisUser = false;
  // Without users, or for a user who may use unsigned files, every file passes.
  if (CheckPrivilege(kSigningPrivilege, true)) {
    if (forThisUser) *forThisUser = true;
    return true;
  }
  if (!file.IsOpenWithResources() || file.ReadResourceMap(file.GetFileType()) != noErr) return false;
  const std::uint32_t checksum = file.ResourceChecksum();
  const std::string everyone = EveryoneSignatureIdentity(checksum);
  const std::string mine = MakeSignatureIdentity("", checksum);
  const std::vector<std::string> entries = SignatureEntries(file);
  for (const std::string& entry : entries) {
    if (entry == everyone) return true;
    if (entry == mine) {
      if (forThisUser) *forThisUser = true;
      return true;
    }
  }
  const std::string role = RoleSigningName();
  if (!role.empty()) {
    const std::string roleIdentity = MakeSignatureIdentity(role, checksum);
    for (const std::string& entry : entries) {
      if (SameIgnoringCase(entry, roleIdentity)) {
        if (forThisUser) *forThisUser = true;
        return true;
      }
    }
  }
  CheckPrivilege(kSigningPrivilege, quiet);
  return false;
}

bool IsPathSignedForUser(const std::string& path, bool* forThisUser, bool quiet) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  return IsSignedForUser(*file, forThisUser, quiet);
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
  const std::uint32_t checksum = file->ResourceChecksum();
  const std::string document = DocumentIdentity();
  for (const std::string& entry : SignatureEntries(*file)) {
    std::string user, guid;
    long number = 0;
    if (!ParseSignatureIdentity(entry, user, guid, number) || guid != document) continue;
    if (entry != MakeSignatureIdentity(user, checksum)) {
      LogMessage("[ERROR] signed for %s but checksum invalid", user.c_str());
      continue;
    }
    list += user + "\n";
  }
  return list;
}

bool AddSignature(const std::string& path, const std::string& user) {
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  const FourCharCode type = file->GetFileType();
  if (!file->IsOpenWithResources() || file->ReadResourceMap(type) != noErr || !file->resourceMap) return false;
  const std::uint32_t checksum = file->ResourceChecksum();
  const std::string identity = user == "@" ? EveryoneSignatureIdentity(checksum) : MakeSignatureIdentity(user, checksum);
  const std::int16_t slot = std::int16_t(SignatureEntries(*file).size());
  Str255 entry = {0};
  StringToPStr(identity, entry);
  file->PutPStringResource(kSignatureType, slot, entry);
  return file->WriteResourceMap(type) == noErr;
}
