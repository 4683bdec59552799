#include "documents/periods_and_tax.h"

#include "documents/document_localisation.h"
#include "documents/global.h"
#include "foundation/spelling.h"
#include "records/tax_rate.h"

CPeriods* gPeriods = nullptr;
CTaxTab* gTaxTab = nullptr;

namespace {

// The tax table's view of the document settings in gGlobal and of the localisation the
// open applied (documents/document_localisation.h).
class CGlobalTaxSettings : public MTaxDocumentSettings {
 public:
  char CountryLetter() override {
    const char letter = gGlobal->CountryLetter();
    return letter ? letter : 'N';
  }
  std::string LocaleCode() override { return DocumentLocaleCode(); }
  std::string Sublocale() override { return gGlobal->Text("documentSublocale"); }
  std::string TaxName() override { return TaxLabel(); }
  std::string PstSuspenseAccount() override { return gGlobal->Text("pstSuspenseAccount"); }
  void SetPstSuspenseAccount(const std::string& account) override {
    gGlobal->SetText("pstSuspenseAccount", account);
    gGlobal->WriteArea(kTextsArea);
  }
  std::string ContraSuspenseAccount() override { return gGlobal->Text("contraSuspense"); }
  int GSTCycleMonths() override { return gGlobal->Char(kCharGSTCycleMonths); }
  bool GSTIncomeInvoiceBasis() override { return gGlobal->Boolean(kBooleanGSTIncomeInvoiceBasis); }
  bool GSTExpensesInvoiceBasis() override { return gGlobal->Boolean(kBooleanGSTExpensesInvoiceBasis); }
  std::string GstSuspenseAccount() override { return gGlobal->Text("gstSuspenseAccount"); }
  std::string QstSuspenseAccount() override { return gGlobal->Text("qstSuspenseAccount"); }
  std::string GSTLabel() override { return ::TaxName(); }
  std::string SecondaryTaxName() override { return SecondTaxName(); }
  std::string CompanyName() override { return gGlobal->Text("name"); }
  std::string BaseCurrency() override { return gGlobal->Text("baseCurrency"); }
};

CGlobalTaxSettings sTaxSettings;

}  // namespace

void CreatePeriodsAndTaxTab() {
  DisposePeriodsAndTaxTab();
  gPeriods = new CPeriods(gGlobal->Periods());
  InstallPeriods(gPeriods);
  gTaxTab = new CTaxTab;
  SetDocumentTaxTable(gTaxTab);
  SetTaxDocumentSettings(&sTaxSettings);
}

void DisposePeriodsAndTaxTab() {
  if (gTaxTab) {
    SetDocumentTaxTable(nullptr);
    SetTaxDocumentSettings(nullptr);
    gTaxTab->Dispose();
    gTaxTab = nullptr;
  }
  if (gPeriods) {
    InstallPeriods(nullptr);
    gPeriods->Dispose();
    gPeriods = nullptr;
  }
}
