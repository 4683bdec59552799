// CXPreferences: the Document Preferences window (FORM 14626 "F_PREFS_BASE"). It edits the
// settings of the open document - data entry, reference-number sequences, start-up options,
// credit terms, tax basis and cycle, prompt-payment discounts, colour and payment-method
// names, jobs, localisation and currency - on a copy of the document's general data, and
// on OK writes the copy back, journals it and applies it at once: the reference sequences,
// the rounding mode, the tax settings and the localisation the engine reads are the new ones
// from then on. Opened with a starting tab the user cannot switch tabs. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "ui/framework/form.h"

class CGlobal;
class CLabelsList;

constexpr std::int16_t kDocumentPreferencesForm = 14626;
constexpr std::int16_t kDocumentPreferencesTabs = 9;

// ---- The mappings between stored settings and what the window shows ----
// The tab a stored last tab opens: below 2 gives 1, 9 or above gives 9.
std::int16_t StartingDocumentPreferencesTab(std::int32_t stored);
// The digits popup ("Any;(-;3;4;5;6;7;8;9") entry of a stored digits byte (digits less 2;
// 0 any): 1..7 show their number of digits, anything else "Any". And back: entries 1 and 2
// store 0, 3..9 store entry - 2.
std::int16_t DigitsPopupEntry(std::int8_t stored);
std::uint8_t DigitsFromPopupEntry(std::int16_t entry);
// A reference number re-formatted to the digits of a popup entry (entries 3..9; others
// leave it alone), at most 11 characters.
std::string ReformatReferenceNumber(const std::string& text, std::int16_t entry);
// Default debtor terms: n >= 0 within n days, -d day d of the following month.
struct TermsShown {
  bool dayOfMonth = false;
  std::int32_t number = 0;
};
TermsShown ShowTerms(std::int16_t stored);
std::int16_t StoreTerms(bool dayOfMonth, std::int32_t number);
// The tax cycle's radio item for a number of months (1, 2, 3, 6 their own, else "Other"),
// and the months a radio stores (Other: the typed number).
std::int16_t TaxCycleRadio(std::int32_t months);
std::int32_t TaxCycleMonths(std::int16_t radio, std::int32_t other);
// The Localisation popup: the entry of a country letter (0 when not in the table) and the
// letter and proposed symbol of an entry.
std::int16_t LocalisationEntry(char letter);
char LocalisationLetter(std::int16_t entry);
std::string LocalisationSymbol(std::int16_t entry);
// What the document's country letter changes (data/country_effects.tsv): the two-tier tax
// box on the tax tab, the province popup, and which localisations the popup allows.
bool CountryShowsTwoTierTax(char letter);
bool CountryShowsProvince(char letter);
bool LocalisationAllowed(char documentLetter, char entryLetter);

class CXPreferences : public CForm {
 public:
  void Dispose() override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  std::string GetHelpTopic() override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;

  std::int16_t CurrentTab() const { return mTab; }
  // The field labels and contact roles lists of the Fields tab (null before they are made).
  CLabelsList* FieldLabels() const { return mLabels; }
  CLabelsList* ContactRoles() const { return mRoles; }
  CLabelsList* PaymentMethods() const { return mPayMethods; }
  // The working copy (null before Setup).
  CGlobal* WorkingCopy() const { return mCopy; }
  // The sidebar colour on show (0xRRGGBB; stored on OK).
  std::uint32_t SidebarColour() const { return mSidebarColour; }

 private:
  void SwitchTab();
  void ShowTab();
  void EnableTaxItems();
  void EnableJobItems(bool focus);
  void ShowColourNames(std::int16_t table);
  void ChooseLocalisation(bool proposeSymbol);
  void SyncNumbers(std::int16_t item);
  void FillSimpleItems();
  void ReadSimpleItems();
  void ApplyToAllDebtors();
  void PickSidebarColour();

  CGlobal* mCopy = nullptr;
  CLabelsList* mLabels = nullptr;
  CLabelsList* mRoles = nullptr;
  CLabelsList* mPayMethods = nullptr;
  std::int16_t mTab = 0;
  bool mFixedTab = false;
  // With a fixed tab, the tab a refused OK opened for the setting it needs (0: none); the
  // user may go there and back.
  std::int16_t mRefusalTab = 0, mRequestedTab = 0;
  std::int16_t mColourTable = -1;  // the popup entry whose colour names are on show
  char mLetter = 'N';
  std::uint32_t mSidebarColour = 0;
};

// Gives every debtor (customer type 2) the terms, in one database transaction; false when
// another user holds one of them (nothing changed).
bool ApplyTermsToAllDebtors(std::int16_t terms);

// Runs the window modally (startingTab 0: the tab used last); true when OK stored the
// settings. A run without windows or without a document answers false.
bool RunDocumentPreferences(std::int16_t startingTab = 0);
