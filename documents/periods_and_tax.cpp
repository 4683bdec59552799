/*
 * Creates and disposes the open document's periods and tax table, and connects the tax code to the
 * settings kept in gGlobal. Two static adapters answer the tax code's questions by reading gGlobal
 * at each call, so they hold no copies of its settings. CreatePeriodsAndTaxTab registers the new
 * objects and the adapters with their users, and DisposePeriodsAndTaxTab withdraws them again.
 * gGlobal must be set before the tab is created and while the adapters are in use.
 */
#include "documents/periods_and_tax.h"

#include "accounting/gst_finalise.h"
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
  // A zero letter, meaning no country is set, is reported as 'N'.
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
  // The :: is needed: a plain TaxName() would find the member above and return TaxLabel() instead.
  std::string GSTLabel() override { return ::TaxName(); }
  std::string SecondaryTaxName() override { return SecondTaxName(); }
  std::string CompanyName() override { return gGlobal->Text("name"); }
  std::string BaseCurrency() override { return gGlobal->Text("baseCurrency"); }
};

CGlobalTaxSettings sTaxSettings;

// What the Finalise GST window keeps: the holding accounts in the globals' texts, the
// journal box while the document is open (the globals have no slot of their own for it).
class CGlobalFinaliseSettings : public MGSTFinaliseSettings {
 public:
  void SetGstSuspenseAccount(const std::string& account) override { SetText("gstSuspenseAccount", account); }
  void SetQstSuspenseAccount(const std::string& account) override { SetText("qstSuspenseAccount", account); }
  bool JournalRemembered() override { return mJournal; }
  void SetJournalRemembered(bool on) override { mJournal = on; }
  void Reset() { mJournal = false; }

 private:
  static void SetText(const char* name, const std::string& value) {
    // An unchanged account returns here, which spares a write of the whole texts area.
    if (gGlobal->Text(name) == value) return;
    gGlobal->SetText(name, value);
    gGlobal->WriteArea(kTextsArea);
  }
  bool mJournal = false;
};

CGlobalFinaliseSettings sFinaliseSettings;

}  // namespace

void CreatePeriodsAndTaxTab() {
  DisposePeriodsAndTaxTab();
  gPeriods = new CPeriods(gGlobal->Periods());
  InstallPeriods(gPeriods);
  gTaxTab = new CTaxTab;
  SetDocumentTaxTable(gTaxTab);
  SetTaxDocumentSettings(&sTaxSettings);
  // The adapter is static and outlives a document, so the journal flag of the previous one has to
  // be dropped here.
  sFinaliseSettings.Reset();
  SetGSTFinaliseSettings(&sFinaliseSettings);
}

void DisposePeriodsAndTaxTab() {
  // Each pointer is tested and then set to null, so a second call, or one before any create, does
  // nothing. Registrations are withdrawn before Dispose, so that the tax code isn't left holding a
  // pointer to a disposed table. The periods go last, the reverse of the order of creation.
  if (gTaxTab) {
    SetDocumentTaxTable(nullptr);
    SetTaxDocumentSettings(nullptr);
    SetGSTFinaliseSettings(nullptr);
    gTaxTab->Dispose();
    gTaxTab = nullptr;
  }
  if (gPeriods) {
    InstallPeriods(nullptr);
    gPeriods->Dispose();
    gPeriods = nullptr;
  }
}
