/*
 * Fills the Company Details form from gGlobal and stores it back, with kCompanyDetailFieldsTable
 * pairing each item with its slot and size limit in both directions. Before tries to begin a
 * single-user operation and disables OK and the logo button when that fails or the document is
 * read-only; Dispose ends the operation. After settles the company name before storing the fields,
 * because a failed folder rename brings the old name back. A server document is loaded afresh
 * before the changes go in and saved afterwards, while a local one writes its company block.
 */
#include "recwin/company_details_window.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

#include "accounting/shared_locks.h"
#include "dialogs/picture_logo_window.h"
#include "documents/document_hooks.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "platform/tsv_table.h"
#include "platform/ui_port.h"
#include "recwin/data/company_detail_fields_table.h"
#include "recwin/data/company_registration_labels_table.h"
#include "server/document_files.h"
#include "storage/plugin_folders.h"
#include "ui/framework/framework_layer.h"
#include "ui/framework/item_help.h"
#include "ui/framework/modal_forms.h"

using recwin_data::kCompanyDetailFieldsTable;
using recwin_data::kCompanyRegistrationLabelsTable;

namespace {

enum : std::int16_t { B_OK = 4, E_COMPANY = 5, T_TAX = 21, B_LOGO = 29, T_ACN = 31, E_ACN = 32 };

template <class Visit>
void ForEachField(Visit visit) {
  const TsvTable& t = kCompanyDetailFieldsTable;
  for (std::size_t row = 0; row < t.rows; ++row)
    visit(std::int16_t(std::atoi(t.Cell(row, 0))), std::string(t.Cell(row, 1)), std::atoi(t.Cell(row, 2)));
}

// The limit counts bytes, and the cut steps back over UTF-8 continuation bytes so that no
// character is split: "abé" is four bytes, and a limit of 3 gives "ab".
std::string Cut(std::string text, int limit) {
  if (int(text.size()) <= limit) return text;
  std::size_t end = std::size_t(limit);
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

}  // namespace

// The first row for the country type wins, and "=" in it takes the layout's own text. A type
// without a row gets the fixed labels at the end, not the layout's.
RegistrationLabels RegistrationLabelsFor(int countryType, const std::string& layoutTax,
                                         const std::string& layoutCompany) {
  const TsvTable& t = kCompanyRegistrationLabelsTable;
  for (std::size_t row = 0; row < t.rows; ++row) {
    if (std::atoi(t.Cell(row, 0)) != countryType) continue;
    const std::string tax = t.Cell(row, 1), company = t.Cell(row, 2);
    return {tax == "=" ? layoutTax : tax, company == "=" ? layoutCompany : company, std::atoi(t.Cell(row, 3)) != 0};
  }
  return {"GST#", "Co.Reg#", false};
}

bool RenamePicturesFolder(const std::string& oldName, const std::string& newName) {
  // The folder's path follows the document's company name, so the old path has to be read before
  // the name is set.
  CFileSpec old = PlugInFolderSpec(PlugInFolder::Pictures);
  if (old.IsEmpty() || !old.Exists(kFolderKind)) {
    SetDocumentCompanyName(newName);
    SetUpPlugInFolders();
    return true;
  }
  SetDocumentCompanyName(newName);
  SetUpPlugInFolders();
  const CFileSpec renamed = PlugInFolderSpec(PlugInFolder::Pictures);
  // Different names can share one folder, as a slash in the name becomes a hyphen in the path;
  // then there is nothing to move.
  if (renamed.IsEmpty() || renamed.GetPathString() == old.GetPathString()) return true;
  if (std::rename(old.GetPathString().c_str(), renamed.GetPathString().c_str()) != 0) {
    LogMessage("[ERROR] error renaming pictures folder %d", errno);
    // Puts the old name back so that the folder paths lead to the pictures again, which have not
    // moved.
    SetDocumentCompanyName(oldName);
    SetUpPlugInFolders();
    return false;
  }
  SetUpPlugInFolders();
  return true;
}

void CCompanyForm::Dispose() {
  // Ends only an operation that Before began, and clearing the flag keeps a second call from
  // ending it twice.
  if (mSingleUser) EndSingleUserOperation();
  mSingleUser = false;
  CForm::Dispose();
}

bool CCompanyForm::Before(void* parameter) {
  mSingleUser = BeginSingleUserOperation(false, true);
  if (!mSingleUser) {
    if (!HeadlessFlag)
      ShowCoachTip("Saving changes requires single user mode (i.e. you must be the only user logged in)", 0);
    DisableItem(B_OK);
    DisableItem(B_LOGO);
  }
  if (DocumentHooks().IsReadOnly()) {
    DisableItem(B_OK);
    DisableItem(B_LOGO);
  }
  ForEachField([&](std::int16_t item, const std::string& slot, int) { SetTextString(item, gGlobal->Text(slot)); });
  // The label items still hold the layout's texts here, which serve as defaults, so they must be
  // read before the two lines below replace them.
  const RegistrationLabels labels =
      RegistrationLabelsFor(CountryTypeOfLetter(gGlobal->CountryLetter()), GetTextString(T_TAX), GetTextString(T_ACN));
  SetTextString(T_TAX, labels.tax);
  SetTextString(T_ACN, labels.company);
  if (labels.hideCompany) HideItem(E_ACN);
  return CForm::Before(parameter);
}

void CCompanyForm::ItemHit(std::int16_t item) {
  CForm::ItemHit(item);
  if (item == B_LOGO && EditCompanyLogo()) modified = mLogoChanged = true;
}

void CCompanyForm::After() {
  // Both print switches are read before a server document's data is loaded into gGlobal and set
  // again below, so the load cannot undo them.
  const bool printLogo = gGlobal->Boolean(kBooleanPrintLogo), printAddress = gGlobal->Boolean(kBooleanPrintAddress);
  const bool server = DocumentHooks().IsServerClient();
  if (server) LoadGeneralData(*gGlobal, nullptr);
  const std::string oldName = gGlobal->Text("name");
  std::string newName = Cut(GetTextString(E_COMPANY), 79);
  if (!server && strcasecmp(oldName.c_str(), newName.c_str()) != 0 && !RenamePicturesFolder(oldName, newName)) {
    // The pictures stay where they are found: the document keeps its old name.
    newName = oldName;
    SetTextString(E_COMPANY, oldName);
    DoAlert("The company name was not changed",
            "Its pictures folder could not be renamed. The other details have been saved.", 0, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
  }
  // The name comes from newName, not from the item, since it may have been put back to the old one
  // above.
  ForEachField([&](std::int16_t item, const std::string& slot, int limit) {
    gGlobal->SetText(slot, item == E_COMPANY ? newName : Cut(GetTextString(item), limit));
  });
  gGlobal->SetBoolean(kBooleanPrintLogo, printLogo);
  gGlobal->SetBoolean(kBooleanPrintAddress, printAddress);
  SetDocumentCompanyName(newName);
  // The logo is sent only if it was changed in this window, and a read-only local document writes
  // nothing.
  if (server) {
    SaveGeneralData(nullptr);
    if (mLogoChanged) UploadLogoToServer();
  } else if (!DocumentHooks().IsReadOnly()) gGlobal->WriteArea(kCompanyBlockArea);
  CForm::After();
}

bool RunCompanyDetails() {
  if (HeadlessFlag || !gWindowSystem || !gGlobal) return false;
  return RunModalForm(new CCompanyForm, kCompanyDetailsForm, nullptr, nullptr);
}
