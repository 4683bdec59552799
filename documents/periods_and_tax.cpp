#include "documents/periods_and_tax.h"

#include "documents/global.h"
#include "records/tax_rate.h"

CPeriods* gPeriods = nullptr;
CTaxTab* gTaxTab = nullptr;

namespace {

// The tax table's view of the document settings in gGlobal. The country's tax name and
// locale code keep the tax table's defaults until localisation provides them.
class CGlobalTaxSettings : public MTaxDocumentSettings {
 public:
  char CountryLetter() override {
    const char letter = gGlobal->CountryLetter();
    return letter ? letter : 'N';
  }
  std::string Sublocale() override { return gGlobal->Text("documentSublocale"); }
  std::string PstSuspenseAccount() override { return gGlobal->Text("pstSuspenseAccount"); }
  void SetPstSuspenseAccount(const std::string& account) override {
    gGlobal->SetText("pstSuspenseAccount", account);
    gGlobal->WriteArea(kTextsArea);
  }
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
