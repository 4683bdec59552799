// CNameForm: the Name window (FORM 19833 "F_NAMEFORM", window kind 4): one customer,
// supplier or other party with its addresses, terms and control accounts, currency, bank
// and card details, balances and history, contact persons and contact memos, on six tabs.
// The name's first two contact persons live in the Name record, the others in the
// Contacts table; the memos in the Memo table; all are written with the name in one
// database transaction, and a changed code is carried to the transactions, jobs and items
// that name it. Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/record_window.h"

class CContactEditList;
class CEdList;
class CListPane;
class CRecList;

constexpr std::int16_t kNameForm = 19833;

// One contact person as the window edits it.
struct NamePerson {
  std::string contact, position, salutation, ddi, email, mobile, afterHours, memo;
  std::uint16_t role = 0;
  bool Empty() const;
};

// The process-wide values code fields and the names list hand the name window; the pending
// code is the code fields' own (CodeFields().newNameCode): a new name takes it, OK gives the
// saved code back to the field that asked, Next clears it.
struct PendingName {
  std::string name;
  bool typeChanged = false;  // a type box was clicked (the names list re-applies its node)
  bool viewOnly = false;     // the window shows a record only: code and types locked
};
PendingName& ThePendingName();

class CNameForm : public CRForm {
 public:
  enum Item : std::int16_t {
    kDebtor = 1, kCustomer = 2, kSupplier = 3, kCreditor = 4, kOther = 5, kCode = 7, kName = 8, kColour = 9,
    kOK = 12, kCancel = 13, kTemplate = 14, kPrev = 15, kNext = 16, kAuto = 18, kTabs = 20,
    kAddr1 = 35, kAddr2, kAddr3, kAddr4, kState = 39, kPostCode = 40, kAddr5 = 41, kDeliv1 = 42, kRole = 43,
    kDiscount = 44, kDeliv2 = 45, kContact = 46, kReceiptMethod = 47, kPriceCode = 48, kDeliv3 = 49,
    kSalutation = 50, kBank = 51, kDeliv4 = 52, kTaxOverride = 53, kPosition = 54, kBranch = 55, kStateD = 56,
    kSalesperson = 57, kPostCodeD = 58, kCurrency = 59, kDDI = 60, kSplitPercent = 61, kDeliv5 = 62,
    kAccountName = 63, kMobile = 64, kAfterHours = 65, kPhone = 66, kFax = 67, kTaxNumber = 68, kTermsMenu = 69,
    kTerms = 70, kSplitAcct1 = 71, kEmail = 72, kPromptMenu = 73, kPromptTerms = 74, kWebURL = 75, kTheirRef = 76,
    kPersonMemo = 77, kAccountNumber = 78, kCreditLimit = 79, kPromptDiscount = 80, kSplitAcct2 = 81,
    kComment = 82, kReceivables = 83, kCard = 84, kCredTermsMenu = 85, kCredTerms = 86, kCardName = 87,
    kCat1 = 88, kCat2, kCat3, kCat4, kCredPromptMenu = 92, kCredPromptTerms = 93, kPayables = 94, kExpiry = 95,
    kCredPromptDiscount = 96, kPaymentMethod = 97, kHold = 112, kTermsLabel = 113, kBal90 = 114, kBal60, kBal30, kBalCurrent,
    kBalTotal = 122, kCredCurrent = 124, kTaxPercent = 128, kCredTermsLabel = 129, kGoWeb = 134, kMail = 135,
    kSplitHead = 141, kSplitPer2 = 144, kSplitAccLabel1, kSplitPer3, kSplitAccLabel2, kMemos = 150, kAddMemo,
    kDeleteMemo, kIncomplete = 153, kHistory = 154, kPrintMemos = 155, kClearRecall = 156, kCopyAddress = 157,
    kPromptLabel = 162, kPromptHead = 163, kPromptDiscLabel = 164, kCredPromptLabel = 165,
    kCredPromptDiscLabel = 166, kPromptPercent = 167, kCredPromptPercent = 168, kCredPromptHead = 169,
    kLastSale = 173, kTaxNumberLabel = 176, kOverpayments = 177, kUser1 = 182, kUser2, kUser3, kUser4,
    kOnRequest = 189, kNote = 190, kPeople = 198, kAddPerson = 199, kDeletePerson = 200, kUser5 = 208, kUser6,
    kUser7, kUser8, kEInvoicing = 213
  };

  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kNameForm; }
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  bool ShowRecordBuffer() override {
    LoadItems();
    return true;
  }
  void ItemHit(std::int16_t item) override;
  bool ValidateField(std::int16_t item) override;
  void AdjustControls() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Close(bool quitting) override;
  // Tab past the last item on the Contacts tab moves through the memo grid's cells.
  bool TabPastLast(std::int16_t level) override;
  // Tab and Shift+Tab among the Details tab's phone, fax, web, reference, tax number and
  // comment go row by row, as they are laid out, not in their item order.
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  void Dispose() override;
  bool RefersToCode(std::int16_t table, const std::string& code) override;

  // The page rule: shows the current tab's items and enables them by the types.
  void ShowNamePage(std::int16_t trigger);
  std::int16_t CurrentTab() const { return mTab; }
  // The persons as edited; the memo grid.
  const std::vector<NamePerson>& Persons() const { return mPersons; }
  CContactEditList* MemoGrid() const { return mMemoGrid; }
  // Loads person n (1-based; 0 none) into the person fields / stores the fields into the
  // highlighted person.
  void LoadContactPerson(std::int32_t n);
  void StoreContactPerson();
  // Whether the name's debtor ('D') or creditor ('C') side has no balance and no unpaid
  // invoice, so that its type may change.
  bool NameSideIsClear(char side);
  // Whether the name has no balance and no transaction (its currency may change).
  bool NameHasNoBalances();
  // Fills the control account popups for a currency; false when a needed one is missing.
  bool FillControlAccountPopups(const std::string& currency);
  // The last tip shown on a code or field (tests read it).
  std::string lastTip;
  std::string openingCode;
  // The preferred length of generated codes (0: none); a template code must be shorter.
  std::int32_t preferredCodeLength = 0;
  bool memosChanged = false, personsChanged = false;

 private:
  void LoadItems();
  void StoreItems();
  void TypeBoxHit(std::int16_t item);
  void EnableTypeBoxes();
  void CurrencyHit();
  void TemplateHit();
  void TermsHit(std::int16_t item);
  void SplitHit();
  void TaxOverrideHit();
  void MemoButtonsState();
  void PrintMemos();  // the contact memos to a PDF
  void ShowPersons(std::int32_t highlight);
  void ShowHistory();
  void ReadPersonsAndMemos(std::int32_t sequence);
  bool WritePersonsAndMemos(std::int32_t sequence);
  std::string ChosenCurrency();
  void SetCurrencyPopup(const std::string& code);
  // The name's transactions whose Type begins with typePrefix (all of them for null).
  static std::int32_t CountTransactions(const std::string& code, const char* typePrefix);
  // False, after an alert, when the stored debtor or creditor would stop being one while
  // its side still has invoices or a balance (the books would then hold invoices of a
  // name that is not a debtor or creditor).
  bool KeepsInvoicedSides();

  std::int16_t mTab = 1;
  std::int32_t mPerson = 0;
  std::uint16_t mRoleBits = 0;
  bool mBuilt = false;
  std::vector<NamePerson> mPersons;
  CListPane* mPeople = nullptr;
  CEdList* mMemoFrame = nullptr;
  CContactEditList* mMemoGrid = nullptr;
  CSelection* mMemoSelection = nullptr;  // owned
  CRecList* mHistory = nullptr;
  CRecord* mHistoryRecord = nullptr;  // owned, over its own selection
};

// Opens a name window on a selection of names (taken over) as the lists do; null when it
// cannot open.
CNameForm* OpenNameWindow(CSelection* selection);
