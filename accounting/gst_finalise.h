// The Finalise GST window's rules without the window: after a return of the current cycle
// has printed, the user chooses Finalise or Don't Finalise, whether a journal clears the GST
// control accounts into a holding account (and, in Quebec or with Australia's WET, a second
// holding account), and whether the country's guide form prints. CGSTFinaliseState holds the
// items' states and answers the window's result (SGSTFinaliseChoice); ApplyGSTFinalise writes
// what the document remembers. A window draws it; headless callers drive it directly.
// Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "accounting/gst_cycle.h"

// Items of FORM F_GSTFINAL that change.
enum : std::int16_t {
  kGSTFinaliseRadio = 5,
  kGSTDontFinaliseRadio = 6,
  kGSTJournalBox = 8,
  kGSTJournalHelp = 9,
  kGSTHoldingName = 10,
  kGSTHoldingAccount = 11,
  kGSTFinaliseOK = 12,
  kGSTGuideBox = 13,
  kGSTGuideHelp = 14,
  kGSTSecondLabel = 15,
  kGSTSecondName = 16,
  kGSTSecondAccount = 17,
};

// What the window keeps in the document: the holding accounts of the GST journal
// (gstSuspenseAccount, qstSuspenseAccount; read through MTaxDocumentSettings) and the journal
// box as it was left at the last Finalise. The document layer installs its own at open; the
// default keeps nothing.
class MGSTFinaliseSettings {
 public:
  virtual ~MGSTFinaliseSettings() = default;
  virtual void SetGstSuspenseAccount(const std::string&) {}
  virtual void SetQstSuspenseAccount(const std::string&) {}
  virtual bool JournalRemembered() { return false; }
  virtual void SetJournalRemembered(bool) {}
};
MGSTFinaliseSettings& GSTFinaliseSettings();
void SetGSTFinaliseSettings(MGSTFinaliseSettings* settings);  // null restores the default

// What the document gives the window when it opens.
struct SGSTFinaliseSetup {
  std::string gstAccount;          // gstSuspenseAccount
  std::string qstAccount;          // qstSuspenseAccount
  bool quebec = false;             // documentSublocale "QC"
  bool wet = false;                // an Australian document with a "WET" code
  bool combinedTax = false;        // CombinedTaxInUse
  bool guide = false;              // the country has a guide and its report file exists
  bool rememberedJournal = false;  // the journal box as it was left at the last Finalise
};

// The setup of the open document; guideExists answers whether a report file of that name
// is in the reports folder.
SGSTFinaliseSetup CurrentGSTFinaliseSetup(const std::function<bool(const std::string&)>& guideExists);

// How many ledgers the code names: the account's own ledger when the code has no "-",
// else the ledger of that account-department code.
int LedgersNamed(const std::string& code);

class CGSTFinaliseState {
 public:
  // Opens with Don't Finalise chosen and the document's holding accounts.
  explicit CGSTFinaliseState(const SGSTFinaliseSetup& setup);

  // Items 5 and 6.
  void ChooseFinalise(bool finalise);
  // Item 8 (refused while Don't Finalise is chosen), item 13.
  void SetJournal(bool on);
  void SetGuide(bool on);
  // Items 11 and 17.
  void SetAccount(std::int16_t item, const std::string& code);

  bool Shown(std::int16_t item) const;
  bool Enabled(std::int16_t item) const;
  bool Finalise() const { return mFinalise; }
  bool Journal() const { return mJournal; }
  const std::string& Account(std::int16_t item) const;
  // "Finalise" or "Don’t Finalise".
  std::string OKTitle() const;
  // Item 15: "and QST holding account:" or "and WET holding account:"; empty when hidden.
  std::string SecondLabel() const;
  // OK needs no account while the journal box is off; otherwise each holding account the
  // user can edit must name exactly one ledger.
  bool OKEnabled(const std::function<int(const std::string&)>& ledgersNamed = LedgersNamed) const;
  SGSTFinaliseChoice Choice() const;

 private:
  bool SecondShown() const { return mSetup.quebec || mSetup.wet; }
  bool SecondEditable() const { return mSetup.wet || mSetup.combinedTax; }

  SGSTFinaliseSetup mSetup;
  bool mFinalise = false;
  bool mJournal = false;
  bool mGuide = false;
  std::string mAccount;
  std::string mSecondAccount;
};

// The window's After: the choice, and what the document keeps - the holding accounts (the
// first cut to 13 bytes) and, on Finalise, the journal box.
SGSTFinaliseChoice ApplyGSTFinalise(const CGSTFinaliseState& state);
