#include "adminwin/server_upload.h"

#include <filesystem>
#include <string>

#include "accounting/ledger_posting_records.h"
#include "documents/document_backup.h"
#include "documents/document_login.h"
#include "documents/global.h"
#include "documents/recent_documents.h"
#include "foundation/exceptions.h"
#include "foundation/name_utils.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/login.h"
#include "records/owned_record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "server/cloud_gateway.h"
#include "server/connect_to_server.h"
#include "server/document_upload.h"
#include "server/server_client_state.h"
#include "storage/file_spec.h"
#include "storage/scratch_file.h"
#include "storage/session.h"
#include "storage/special_folders.h"
#include "storage/transaction_kinds.h"
#include "storage/x_data_file.h"

namespace {

using posting_records::ShortText;

DocumentSaver gDocumentSaver = nullptr;
// The scratch file's type: any ('????').
constexpr FourCharCode kAnyFileType = MakeFourCharCode("????");

// The current user's log-in record has a password.
bool CurrentUserHasPassword() {
  const std::string user = PStrToString(gUserName);
  if (user.empty()) return false;
  OwnedRecord login = NewRecordOnSelection(kLoginTable);
  CSelection* all = login->Selection();
  all->SelectAll();
  for (std::int32_t i = 0; i < all->Count(); ++i) {
    if (!login->LoadAt(i)) continue;
    if (ShortText(*login, LoginFields::Name) != user && ShortText(*login, LoginFields::Initials) != user) continue;
    if (!ShortText(*login, LoginFields::Password).empty()) return true;
  }
  return false;
}

// Through the cloud service the current user logs in with the cloud account: their one
// log-in record, locked, takes the account as its Email and the cloud flag. False when
// there is not exactly one such record, or it cannot be locked.
bool MarkCurrentUserForTheCloud() {
  const std::string user = PStrToString(gUserName);
  OwnedRecord login = NewRecordOnSelection(kLoginTable);
  CSelection* all = login->Selection();
  all->SelectAll();
  std::int32_t found = -1;
  for (std::int32_t i = 0; i < all->Count(); ++i) {
    if (!login->LoadAt(i) || ShortText(*login, LoginFields::Name) != user) continue;
    if (found >= 0) return false;
    found = i;
  }
  if (found < 0 || !login->LoadAt(found) || !login->LoadWithLock()) return false;
  StSessionTransaction transaction(kTransModifyRecord);
  Str255 email = {0};
  StringToPStr(CutUTF8(CloudSignInUser(), 255), email);
  login->SetField(LoginFields::Email, email);
  const auto flags = std::int16_t(std::uint16_t(RawValue<std::int16_t>(*login, LoginFields::Flags)) | kLoginCloudUserFlag);
  login->SetField(LoginFields::Flags, &flags);
  login->Write();
  all->UnlockCurrentRecord();
  return true;
}

// The uploaded document's log-in for the current user, registered with the cloud account.
bool ActivateAtTheCloud(const std::string& name) {
  if (CloudSignInUser().empty() || CloudSignInPassword().empty()) return false;
  CloudDocumentPlace place;
  place.host = gServerClient.host;
  place.folderUser = gServerClient.current.serverUser;
  place.folderPassword = gServerClient.cloudFolderPassword;
  place.document = name;
  place.company = gGlobal->Text("name");
  return CloudAddActiveLogin(CloudSignInUser(), CloudSignInPassword(), place, PStrToString(gUserName),
                             CurrentUserPassword());
}

// The document's name on the server: its file name made safe as one.
std::string ServerName() {
  std::string name = std::filesystem::path(DocumentFileSpec.GetPathString()).filename().string();
  Str255 safe = {0};
  StringToPStr(CutUTF8(name, 255), safe);
  SanitiseFileName(safe);
  return PStrToString(safe);
}

// The backup sent: a new scratch file "Upload" holding the document, its plug-ins and its
// pictures; empty when it could not be made (the backup reported why).
std::string MakeUploadArchive() {
  CXDataFile* scratch = MakeTempDataFile("Upload", kAnyFileType);
  if (!scratch) return "";
  const std::string path = scratch->GetPath();
  scratch->Close();
  scratch->Dispose();
  BackupContents contents;
  contents.withPlugins = true;
  contents.withPictures = true;
  CFileSpec destination;
  if (destination.SetPath(path.c_str()) && BackupDocument(&destination, contents, nullptr)) return path;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return "";
}

// The current user as the upload found them, put back however it ends, with the server
// connection closed.
class StUploadScope {
 public:
  StUploadScope() {
    PStrCopyMax(gUserName, mName, sizeof mName);
    PStrCopyMax(gUserInitials, mInitials, sizeof mInitials);
  }
  ~StUploadScope() {
    EndConnectOnlyLogIn();
    PStrCopyMax(mName, gUserName, sizeof gUserName);
    PStrCopyMax(mInitials, gUserInitials, sizeof gUserInitials);
    if (!mArchive.empty()) {
      std::error_code ignored;
      std::filesystem::remove(mArchive, ignored);
    }
  }
  StUploadScope(const StUploadScope&) = delete;
  StUploadScope& operator=(const StUploadScope&) = delete;
  std::string mArchive;

 private:
  Str255 mName = {0}, mInitials = {0};
};

}  // namespace

void InstallDocumentSaver(DocumentSaver save) { gDocumentSaver = save; }

bool UploadDocumentToServer() {
  if (!CurrentUserHasPassword()) {
    DoAlert("Please give yourself a password", "Networked documents should be password protected", 0, nullptr, nullptr,
            nullptr, nullptr, 0);
    return false;
  }
  if (!gDocumentSaver) return false;
  StUploadScope scope;
  try {
    ConnectToServer(nullptr, true);
    if (!gServerClient.connected) return false;
    // The books and the log-in go to the server only over a secure connection.
    if (!gServerClient.useTLS) {
      DoAlert("Could not upload file", "The document is sent only over a secure (SSL) connection. Please use the SSL option.",
              0, nullptr, nullptr, nullptr, nullptr, 0);
      return false;
    }
    if (gServerClient.cloud && !MarkCurrentUserForTheCloud()) {
      DoAlert("Could not upload file", "Your log-in record could not be given the Brantovale Now account.", 0, nullptr,
              nullptr, nullptr, nullptr, 0);
      return false;
    }
    {
      StSessionTransaction transaction(kTransPasswordSettings);
      gGlobal->SetBoolean(kBooleanMultiUserPasswords, true);
      gGlobal->WriteArea(kGeneralBlockArea);
    }
    if (!gDocumentSaver()) return false;
    scope.mArchive = MakeUploadArchive();
    if (scope.mArchive.empty()) return false;
    DocumentUpload upload;
    upload.archivePath = scope.mArchive;
    upload.name = ServerName();
    upload.serverUser = gServerClient.current.serverUser;
    upload.passwordDigest = gServerClient.passwordDigest;
    if (SendDocumentToServer(upload) != EUploadOutcome::kUploaded) return false;
    if (gServerClient.cloud) {
      if (!ActivateAtTheCloud(upload.name)) return true;
      DoAlert("Document uploaded and activated",
              "Please close the local document and archive it. You can log in to the server document using your "
              "Brantovale Now login",
              1, nullptr, nullptr, nullptr, nullptr, 0);
      RemoveRecentDocument(DocumentFileSpec.GetPathString());
      return true;
    }
  } catch (const Exception& failure) {
    // A cancelled log-in, or a connection that failed and said so.
    if (!failure.Message().empty() && failure.Code() != 0)
      DoAlert("Could not upload file", failure.Message().c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0);
    return false;
  }
  DoAlert("Document uploaded", "Please close the local document and archive it. Then you can log in to the server document.",
          1, nullptr, nullptr, nullptr, nullptr, 0);
  return true;
}
