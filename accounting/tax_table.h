// CTaxTab, the document's tax table: every TaxRate record of the open document read into
// one ordered list that posting, reports and the windows consult for codes, rates, control
// accounts and the totals of the last GST/VAT return; changes are written back as a whole.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/dates.h"
#include "foundation/list.h"
#include "foundation/types.h"
#include "records/tax_rate.h"

class CSelection;

// Code types of the TaxRate field Type.
enum ETaxCodeType : std::int16_t {
  kTaxUntyped = 0,    // written by older versions; typed when the table loads
  kTaxGST = 1,        // the country's value-added tax
  kTaxSecondary = 2,  // a secondary sales tax (PST)
  kTaxComposite = 3,  // the sum or compound of the codes in Combination
  kTaxReversed = 4,   // no tax on the transaction; the buyer self-accounts at ReversedRate
};

// The document settings the tax table reads. The defaults are neutral (country 'N', no
// region, tax name "GST", no PST account); the document layer installs its own.
class MTaxDocumentSettings {
 public:
  virtual ~MTaxDocumentSettings() = default;
  // The country letter, one of "NAGUSFRMHCZTVXPIEc".
  virtual char CountryLetter() { return 'N'; }
  // The locale code: the letter, or the letter, '-' and the region ("C-QC").
  virtual std::string LocaleCode() { return std::string(1, CountryLetter()); }
  // The region code (documentSublocale), such as "QC"; empty when none.
  virtual std::string Sublocale() { return {}; }
  // "GST", "VAT", "HST" or "Tax".
  virtual std::string TaxName() { return "GST"; }
  // The account code of pstSuspenseAccount; empty when none.
  virtual std::string PstSuspenseAccount() { return {}; }
  virtual void SetPstSuspenseAccount(const std::string&) {}
  // The account code of contraSuspense, where overpayment notes are carried; empty when none.
  virtual std::string ContraSuspenseAccount() { return {}; }
  // The tax cycle: months in a cycle, and whether income and expenses are reported on the
  // invoice basis (else the payments basis).
  virtual int GSTCycleMonths() { return 2; }
  virtual bool GSTIncomeInvoiceBasis() { return true; }
  virtual bool GSTExpensesInvoiceBasis() { return true; }
  // The holding accounts of the GST journal (gstSuspenseAccount, qstSuspenseAccount).
  virtual std::string GstSuspenseAccount() { return {}; }
  virtual std::string QstSuspenseAccount() { return {}; }
  // The first tax's label ("GST", "VAT") and the secondary tax's ("PST", "QST"; empty
  // when the document has none).
  virtual std::string GSTLabel() { return TaxName(); }
  virtual std::string SecondaryTaxName() { return {}; }
  virtual std::string CompanyName() { return {}; }
  virtual std::string BaseCurrency() { return {}; }
  // The country type: the index of the country letter in "NAGUSFRMHCZTVXPIEc".
  int CountryType();
};
MTaxDocumentSettings& TaxDocumentSettings();
void SetTaxDocumentSettings(MTaxDocumentSettings* settings);  // null restores the defaults

// True when the loaded table has both a GST (type 1) and a composite (type 3) code: simple
// codes then rate with their legacy combine rate. Set by CTaxTab::Load.
extern bool CombinedTaxInUse;

// The tax table. Entries are CTaxRate records owned by the list, in TaxRate order by
// TaxCode; lookups compare codes without regard to ASCII letter case and scan from the
// last entry, so with duplicate codes the later entry wins. Main thread.
class CTaxTab : public CXList, public MTaxTable {
 public:
  CTaxTab();
  ~CTaxTab() override;
  // Disposes the entries and their selection with the list.
  void Dispose() override;
  // Sets the changed flag, then a copy of the table with a copy of every entry.
  CObject* Clone() override;

  // Empties the list and reads every TaxRate record into it, typing a table written by an
  // older version (and saving it then). Sets CombinedTaxInUse. True; a listed record that
  // cannot be read throws Exception(kDamagedFileErr) with the list left empty.
  bool Load();
  // When the changed flag is set, rewrites the TaxRate table from the list in one database
  // transaction of kind 27 ("Change Tax Rates"). The flag stays set.
  void Save();

  std::int32_t EntryCount() const { return Count(); }
  // The entry at a 1-based position; null outside the list.
  CTaxRate* EntryAt(std::int32_t position) const;
  // A new entry, blank but for its cleared buffer, bound to the table's selection and
  // appended; sets the changed flag. The caller fills its fields.
  CTaxRate* AppendNewEntry();

  bool Changed() const { return mChanged; }
  void SetChanged(bool changed = true) { mChanged = changed; }

  // ---- MTaxTable ----
  // The entry of the code; null when absent or for an empty code.
  CTaxRate* FindRate(ConstStr255Param code) override;
  // True when the table is empty; false for an empty code; else whether the code exists.
  bool HasCode(ConstStr255Param code) override;
  // The effective rate of the code on the date as a fraction; 0 for an unknown code.
  // Composite codes add or compound their components; a component naming its composite
  // (directly or through other composites) is logged and counts nothing.
  double RateForCode(ConstStr255Param code, Date1904 date) override;
  // IsSecondComponent; CombinedTaxInUse; the document's country letter.
  bool IsSecondPartOfCombined(ConstStr255Param code) override { return IsSecondComponent(code); }
  bool LegacyCombinedTax() override { return CombinedTaxInUse; }
  char CountryLetter() override { return TaxDocumentSettings().CountryLetter(); }

  // The PaidAccount / RecAccount of the code into out; a composite code answers for its
  // first component (its second when the first is "WET" in an Australian document); an
  // unknown code gives "".
  StringPtr GetPaidAccount(ConstStr255Param code, StringPtr out);
  StringPtr GetRecAccount(ConstStr255Param code, StringPtr out);
  // Whether any entry names the account as PaidAccount or RecAccount.
  bool IsTaxAccount(ConstStr255Param accountCode);

  // The totals of the last return for the code (ignored for an unknown code); set the
  // changed flag.
  void SetReceivedTotals(ConstStr255Param code, double gst, double net, double pst);
  void SetPaidTotals(ConstStr255Param code, double gst, double net, double pst);
  void SetReportCycle(ConstStr255Param code, std::int16_t start, std::int16_t end, Date1904 date);
  // Zeroes the six totals of every entry; the changed flag is left alone.
  void ClearTotals();
  // Adds to the code's transient amount (not stored); false for an unknown code.
  bool AddToCodeTotal(ConstStr255Param code, double amount);
  // The code's transient amount; 0 for an unknown code.
  double CodeTotal(ConstStr255Param code);
  // Every code's transient amount back to 0.
  void ClearCodeTotals() { mTransient.clear(); }

  // The popup items, one per entry in list order: the code, or with a separator the code,
  // the separator and RateName. skipSpecial leaves out codes beginning '*' and All tax
  // codes (Rate1 +infinity).
  std::vector<std::string> FillTaxPopup(const std::string& separator, bool skipSpecial);

  // The type-1 second component of a composite code; null otherwise.
  CTaxRate* GSTComponentOf(ConstStr255Param code);
  // The type-1 "WET" entry when the code is a composite whose first component is "WET" in
  // an Australian document; null otherwise.
  CTaxRate* WETComponentOf(ConstStr255Param code);
  // A type-1 code that is the second component of some composite.
  bool IsSecondComponent(ConstStr255Param code);
  // A code named among the components of some composite (type 3) entry.
  bool IsComponent(ConstStr255Param code);
  // A code named in any entry's Combination, whatever the entry's type.
  bool IsUsedInCombination(ConstStr255Param code);
  // A code beginning '*', or a known code of type 4: lines carrying it bear no tax.
  bool IsStarOrKind4Code(ConstStr255Param code);

  // The code itself when it is not in the table, else the code followed by the smallest of
  // 1..98 that gives a free code. All taken is a broken invariant.
  StringPtr MakeUniqueTaxCode(ConstStr255Param code, StringPtr out);
  // The last simple code other than "*" whose combined rate on the date is within 0.0001
  // of rate (a fraction) into out; "" when none.
  StringPtr FindCodeWithRate(double rate, Date1904 date, StringPtr out);
  // The latest date before date on which a code's rate changes; 0 when none does.
  Date1904 LatestRateChangeBefore(Date1904 date) const;

 private:
  CSelection* Selection();
  void DisposeEntries();
  double RateOf(ConstStr255Param code, Date1904 date, std::vector<std::string>& open);
  // A composite's first (or second) component code; "" when there is none.
  std::string Component(CTaxRate& entry, int index);
  StringPtr ControlAccount(ConstStr255Param code, std::int16_t field, StringPtr out, int depth);
  void SetTotals(ConstStr255Param code, std::int16_t gstField, std::int16_t netField, std::int16_t pstField,
                 double gst, double net, double pst);
  void UpgradeUntypedCodes();
  // A secondary code's legacy combine rates moved into its plain rates.
  static void MoveCombineRates(CTaxRate& entry);
  // Makes the PST suspense account (and its ledgers) a tax-received liability when it
  // exists with a blank System and no Group; false (nothing changed) otherwise.
  static bool MakePstAccountReceived(const std::string& code);

  CSelection* mSelection = nullptr;  // owned; every entry is bound to it
  bool mChanged = false;
  std::unordered_map<const CTaxRate*, double> mTransient;
};

// Adds the standard codes of the document's locale to the table ("*" for every locale) and
// sets its changed flag: what a new document starts with.
void CreateStandardTaxRates(CTaxTab& table);
