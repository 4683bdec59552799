// CCompanyForm: the Company Details window (FORM 27791 "F_COMPANY"), opened by Show >
// Company Details (12510) and by the new-document assistant. It edits the company block of
// the document globals - name, postal and delivery addresses, numbers, e-mail and web
// addresses, the two registration numbers under labels that follow the document's country,
// and the remittance message - and opens the Company Logo window. Renaming the company
// renames the document's pictures folder; when that folder cannot be renamed the old name
// is kept and the user is told. On a server document the window holds a single-user
// operation while it is open. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

constexpr std::int16_t kCompanyDetailsForm = 27791;

class CCompanyForm : public CForm {
 public:
  void Dispose() override;
  bool Before(void* parameter) override;
  void ItemHit(std::int16_t item) override;
  void After() override;

 private:
  bool mSingleUser = false;
  // The logo was changed in the logo window: a server document sends it on OK.
  bool mLogoChanged = false;
};

// The labels of the registration numbers for a country type: the tax number's and the
// company number's ("" for "keep the layout's text" is not used: the layout's texts are
// given as defaults), and whether the company number is hidden.
struct RegistrationLabels {
  std::string tax, company;
  bool hideCompany = false;
};
RegistrationLabels RegistrationLabelsFor(int countryType, const std::string& layoutTax,
                                         const std::string& layoutCompany);

// Renames the pictures folder of the open local document from the old company name's to
// the new one's; true when there was nothing to rename or it was renamed.
bool RenamePicturesFolder(const std::string& oldName, const std::string& newName);

// Runs the window modally; true when OK stored the details. A run without windows answers
// false.
bool RunCompanyDetails();
