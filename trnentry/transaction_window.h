// CTrnForm: the transaction window (FORM 20745 "F_TRANS", window kind 3), the one window in
// which every transaction type is entered, viewed and changed: purchase and sales invoices,
// payments and receipts, journals, orders and quotes. It is a record window on the
// Transaction table whose detail lines show in the editable grid of item L_LIST. Before loads
// a stored, new or duplicated transaction: its type decides the order layout, the journal
// kind, the tab titles and the grid's column set, and SetLabelsForType labels the window for
// it (data/transaction_type_*.tsv). The totals over the lines are recomputed after every
// change of a line and shown in the grid's footer. OK, Next and Previous save a changed,
// unposted transaction with its lines (system lines added) in one database transaction; a
// posted one, or an empty new one, closes without saving. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "books/entry_validity.h"
#include "books/line_amounts.h"
#include "books/line_operations.h"
#include "books/save_checks.h"
#include "dialogs/record_window_request.h"
#include "dialogs/record_window.h"
#include "trnentry/detail_grid.h"
#include "trnentry/invoice_payment.h"
#include "trnentry/parked_lines.h"

class CAttachmentPicture;
class CMenuToolIcon;
class CToolbar;
struct MarginFigures;
struct SAllocationEntry;
struct DropData;
class CEdList;
class CSubFile;
class CTransaction;
struct SAutoAllocationRule;

class CXEditText;

// The window opens with a RecordWindowRequest (dialogs/record_window_request.h): a new
// transaction takes the type of the request's newType ("DI", "CP"), a receipt when it names
// none.
class CTrnForm : public CRForm, public MTrnGridHost {
 public:
  enum Item : std::int16_t {
    kOK = 1, kTabs = 2, kList = 3, kEntry = 4, kWriteOffAccountName = 5, kProductName = 6, kName = 7,
    kUserRef = 8, kDate = 9, kPeriod = 10, kBank = 11, kOrderNum = 12, kDueDate = 13, kTo = 14, kMail = 15,
    kDeliv = 16, kDesc = 17, kAnalysis = 18, kDept = 19, kCancel = 20, kGross = 29, kNext = 30, kPayMethod = 31,
    kColour = 32, kGrossLabel = 33, kRefLabel = 34, kToLabel = 35, kPrev = 36, kDueDateLabel = 41,
    kNameBox = 42, kOrderLabel = 43, kNameInfo = 44, kProdCodeLabel = 54, kQtyLabel = 55, kWriteOffLabel = 56,
    kProductButton = 57, kWriteOffButton = 58, kDetailPrompt = 59, kPost = 64, kPrint = 65, kNameLabel = 66,
    kTransferLabel = 67, kTransferValue = 68, kDisclosure = 70, kDelivBox = 71, kMailBox = 72, kFlag = 74,
    kWriteOffAccount = 78, kProdCode = 79, kQty = 80, kAdd = 85, kDelete = 86, kPriceCode = 87,
    kQuoteOrder = 88, kQuote = 96, kSale = 97, kOrderTotal = 98, kSplit = 100, kExTax = 101, kPayMethodButton = 102,
    kPromptPay = 103, kPin = 104, kDeposit = 105, kHold = 107, kRecurring = 108, kRecurSet = 109, kPosted = 110,
    kCurrencyRate = 112, kBaseAmount = 113, kPicture = 114, kProcessPO = 115, kDepositBox = 116, kProcessSO = 117, kProcessQU = 118, kTerms = 119,
    kUser1 = 21, kUser8 = 28, kBankDetails = 61, kAnalysisLabel = 75, kFlagLabel = 76, kDeptLabel = 77,
    kUserLabel1 = 81, kDropShip = 111, kUserLabel4 = 125,
    kFreightLabel = 84, kFreight = 89, kSeeFreight = 90, kFreightDetails = 92, kFreightAmount = 94, kInvoiceWriteOffLabel = 62, kInvoiceWriteOffAmount = 63,
    // The margin row: the whole transaction's (47 refreshes it) and the current line's (50).
    kCostLabel = 45, kCostValue = 46, kMarginLabel = 47, kLineMarginPercent = 48, kLineMarginValue = 49,
    kLineMarginLabel = 50, kMarginValue = 51, kMarginPercent = 52, kSlash = 53, kLineSlash = 60
  };
  // Refresh steps the window's handlers reach through ItemHit with numbers no item has:
  // the hold state applied, the line buttons, the user-field rows, the address area, the
  // journal kind of the tab shown, and whether OK must save (post or print is on).
  enum RefreshItem : std::int16_t {
    kApplyHold = 888, kRefreshLineButtons = 994, kLayoutUserRows = 996, kPlaceAddressArea = 997,
    kApplyJournalKind = 998, kRefreshAcceptButtons = 999
  };
  static constexpr std::int32_t kMaxDetailLines = 10000;
  // The window layout commands: no extra row, the analysis row, and one or both user rows.
  static constexpr std::int32_t kWindowLayoutMenuBase = 316874;

  // ---- The window's state ----
  CEdList* detailList = nullptr;       // a pane of the window
  CEditTrnDetails* grid = nullptr;     // the detailList's grid
  CSelection* detailSelection = nullptr;  // owned: the lines' selection
  std::uint16_t typeCode = 0, labelledType = 0;
  bool isOrder = false, itemLines = false, posted = false;
  // An order's fully shipped lines while its Backorders tab shows.
  CParkedLines parkedLines;
  std::int16_t journalKind = 0, processItem = 118;
  std::int16_t itemColumnsId = 198, accountColumnsId = 200;
  const std::string* tabTitles = nullptr;
  double nameDiscount = 0;
  double promptDiscountPercent = 0;  // the prompt-payment discount the invoice offers
  LineTotals totals;
  bool orderNumberRequired = false;  // the customer requires an order number
  Date1904 transactionDate = 0;      // the last date typed in E_DATE
  Date1904 acceptedDate = 0;         // the last date E_DATE's check let through
  std::string printedFile;           // the file the last print after a save wrote
  bool recurredBefore = false;       // the transaction recurred when it was loaded
  std::uint32_t loadedSequence = 0;  // the SequenceNumber a stored transaction was read with
  std::int16_t userRowsShown = 0;    // user-field rows shown (0-2)
  bool analysisRowShown = false;     // the analysis row (analysis, department, flag) is shown
  bool addressExpanded = false;      // the mailing and delivery addresses show in place of To
  bool freightRowShown = false;      // an order's freight row shows under its shortened grid
  bool orderKindSwitched = false;    // a quote became a sales order or back in this window
  bool keepReference = false;        // a duplicate keeps the original's reference when saved
  std::int32_t enteredRow = -1;      // the grid row last entered (its margin shows; Ex Tax)

  // Paying invoices: the invoice grid (item L_ENTRY) shows in place of the lines.
  bool payingInvoices = false;
  std::unique_ptr<CInvoicePaymentGrid> invoiceGrid;  // null when no grid is installed
  std::string invoicesNameCode;  // the name whose outstanding invoices are listed

  // The attachment: a scanned document or picture of the transaction, shown by its icon in
  // L_PICTURE and stored as "<sequence number>.<extension>" in the document's pictures
  // folder when the transaction is saved; Flags bit 0x100000 says the transaction has one.
  CAttachmentPicture* picturePane = nullptr;  // a pane of the window
  bool attachmentChanged = false;  // added, replaced or removed since the transaction was loaded

  // ---- CRForm ----
  bool InitForm(std::int16_t id, void* request, CBureaucrat* formOwner) override;
  CRecord* MakeRecord() override;
  std::int16_t Table() const override;
  std::int16_t DefaultFormID() const override { return kTransactionForm; }
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  // L_PICTURE becomes the attachment pane; other pictures are the framework's.
  CPane* InstallPicturePane(const FormItemSpec& spec, std::int16_t item) override;
  void Setup(void* parameter) override;
  bool Before(void* parameter) override;
  void After() override;
  void ItemHit(std::int16_t item) override;
  // Recomputes the totals (an amount worked out from the lines follows them) and greys OK,
  // Next and Previous while the transaction may not be saved (books/entry_validity.h).
  void AdjustControls() override;
  // A save reached while OK is greyed still runs the checks before saving.
  void Accept() override;
  // What the validity rule reads of the window after the hit of item.
  EntryFacts EntryFactsOfWindow(std::int16_t item);
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  bool Close(bool quitting) override;
  void Dispose() override;
  void UpdateMenus() override;
  bool ValidateField(std::int16_t item) override;
  // The exit check of one field; false keeps the focus in it.
  bool CheckFieldOnExit(std::int16_t item);
  void NotifyEnterField(std::int16_t item) override;
  // Runs a refresh step (RefreshItem).
  void RefreshStep(std::int16_t step);
  // The journal kind of the tab shown: the lines adjusted, the kind stored in Flags, the
  // labels and the Post button; a refused change shows the old kind's tab again.
  void ApplyJournalKind();
  // Cancel and the close box: a new transaction with much typed into it asks first.
  void CancelAndClose() override;

  // ---- The attachment ----
  // Files dragged from other programs onto the window: one file of a picture type (BMP,
  // GIF, JPEG, PDF, PNG, TIFF) is taken; several files, other types, drags that began in the
  // program and drops on a read-only window are not.
  static bool CanAcceptDrop(const ::DropData& data);
  bool AcceptDrop(const ::DropData& data);
  bool AcceptDrag(CDropTarget& target, WParam keyState, Point point) override;
  void DropData(CDropTarget& target) override;
  // Sets or clears Flags bit 0x100000 and shows the matching icon; clearing forgets the file
  // the pane was given.
  void SetHasAttachment(bool on);
  // Delete Image... (80007): asks, then removes the attachment from the window (the file
  // goes when the transaction is saved).
  void DeleteAttachment();
  // View Related Record with the pane as the target: the attachment given since loading, or
  // the stored one, opens in the desktop's viewer (a copy); when there is none the window
  // says so and drops the attachment. False when the pane is not the target.
  bool ShowAttachment();
  // Before: the icon of a stored transaction follows its Flags; a new or duplicated one has
  // no attachment.
  void LoadAttachmentState();
  // After the transaction was written (when the attachment changed): stores the pane's file
  // or picture for the sequence number, or deletes the stored one when the transaction has
  // none. A file that cannot be stored is reported, and the stored transaction no longer
  // says it has an attachment.
  void SaveAttachmentImage();

  // ---- Checking, saving and posting ----
  // The checks before a new or unposted transaction is written, in order; false refuses
  // (the window stays open with the culprit focused). May repair the transaction on the
  // user's answer (zero receipts, item data removed, hold set, job codes copied).
  bool ValidateForSave();
  // Serial and batch numbers when the transaction is to be posted now.
  bool CheckSerialNumbersWhenPosting();
  // The name's posted sales invoices, not paid, due more than graceDays before today.
  static int OverdueInvoices(const std::string& code, std::int16_t graceDays);
  bool CheckSerialNumbers();
  // After the write (or for a read-only or unchanged window): posts it when Post is on and
  // prints it on the invoice form when Print is on.
  void PostingStep();
  // An order saved to take a deposit: the Receive Deposit window on it, the order's
  // OrderDeposit written with the deposit.
  void TakeOrderDeposit();
  // Runs the order processing window on the saved order's one-record selection, then
  // processes it as accepted (the selection then holds what was made); print becomes
  // whether to print that. True when a transaction was made.
  bool ProcessOrderFromWindow(CSelection& order, std::int16_t processMode, bool& print);
  // Offers to open periods up to the date (at most six); the current period after it.
  std::int16_t CheckPeriodOpen(Date1904 date);
  // The exit checks of a stock journal's contra account (a coach tip unless it is an income,
  // expense or cost-of-sales account) and of the item it makes or breaks down (it must be
  // stocked); the value of the quantity at the item's unit cost.
  bool CheckContraAccount(CXEditText& field);
  bool CheckJournalProduct(CXEditText& field);
  void ShowTransferValue();
  // The period the transaction goes to for its date: the open period holding it, or, when
  // the user accepts a date outside the open periods, the nearest open one; 0 refused.
  std::int16_t PeriodForDate(Date1904 date);
  // Shows a line fault: its alert, then the culprit cell activated.
  void ShowLineFault(const LineFault& fault);
  // What the checks know of an account.
  static AccountFacts FactsOfAccount(const std::string& code);

  // ---- The grid's host ----
  std::uint16_t GridTypeCode() override { return typeCode; }
  Date1904 GridDate() override;
  double GridEnteredGross() override;
  bool GridEnteredByGross() override;
  CTransaction& GridTransaction() override;
  double GridNameDiscount() override { return nameDiscount; }
  std::string GridDepartment() override { return GetTextString(kDept).substr(0, 5); }
  void GridLineCommand(std::int32_t command, std::int32_t row) override;
  void GridLinesSorted() override { modified = true; }
  bool GridMovesGoods() override { return !isOrder || GetPopupItem(processItem) > 1; }
  std::int16_t GridProcessMode() override;

  // ---- Line operations (result codes of books/line_operations.h) ----
  // Splits line index (from 0) at quantity, the rest on a new line after it.
  int SplitLine(std::int32_t index, double quantity);
  // Merges the next line of the same product into line index.
  int MergeLines(std::int32_t index);
  // Prices the item lines again for the transaction's price code (keepPrices: only their
  // order values recomputed); a change redraws the grid and the totals.
  void RepriceLines(bool keepPrices);
  // An invoice's due date (setDueDate: from the name's terms) and its prompt-payment terms:
  // fromName takes the days and percent from the name (or the invoice's own terms), which
  // a credit note does not get; otherwise the date is worked out again from the date typed.
  // T_PROMPTPAY tells the discount and its last day.
  void UpdatePromptPayment(bool setDueDate, bool fromName);
  // Terms...: the invoice's own discount terms in the Discount Terms window (with the
  // privilege to override terms), its prompt-payment text worked out before and after.
  void EditDiscountTerms();

  // ---- Duplicates ----
  // Before a duplicate shows: the reference question (R_DUPASK; false when cancelled), the
  // reference kept or emptied for a new number, and a closed or locked period left for
  // today's with a coach tip.
  bool StartDuplicate();
  void LeaveClosedPeriod(CTransaction& trans);
  // Once its lines show: an invoice's terms from its name, a sales order's ship quantities
  // from stock, and a quote's prices, when the user wants them updated.
  void FinishDuplicate();
  // A stored open sales order with a line on back order that the stock on hand could now
  // ship asks (under "Sales Order Ship Qty Updating") to set what it ships from stock again.
  void OfferShipQuantityUpdate();

  // Labels the window for the type: texts, shown and hidden items, tab titles, the grid's
  // colour.
  void SetLabelsForType(std::uint16_t type);
  // The labels a type names, and their FORM texts (read at Setup) for the types that do not.
  static constexpr std::int16_t kTypeLabelItems[] = {kNameLabel, kToLabel, kRefLabel, kNameBox, kOrderLabel,
                                                     kGrossLabel};
  std::vector<std::string> formLabels;
  std::vector<std::string> bankAccounts;  // the codes of the bank popup's lines
  // The grid's header takes the type's colour (a payment's or receipt's invoice grid too);
  // a type without one keeps the colour shown.
  void ShowTypeColour(std::uint16_t type);
  // Shows the tab titles (the same list object is not set again).
  void SetTabTitles(const std::string& titles);
  // The column set the lines show and the grid's mode for the tab shown.
  void ApplyTab();
  // Appends the optional columns the document asks of the set (Job, Serial/Batch).
  void AddOptionalColumns(std::int16_t set);
  // Recomputes the totals over the lines and shows them in the grid's footer.
  void RecalcTotals();

  // ---- Margins (transaction_window_totals.cpp) ----
  // A sale entered by item with "Show Margins" on, for a user who may see costs.
  bool ShowsMargins() const;
  // What the sales are divided by to count in the home currency: the transaction's rate,
  // else its currency's rate for the period (an order: the current one); 1 at home.
  double MarginRate();
  // The margin row from the totals and the line last entered; hidden when not shown.
  void RefreshMargins();
  void ShowMarginFigures(const MarginFigures& figures, std::int16_t valueItem, std::int16_t percentItem,
                         std::int16_t slashItem);

  // ---- The grid's footer (transaction_window_totals.cpp) ----
  // The totals that answer a click: the amount's column on purchases (CI, CP, PO), the
  // Debit column of a general journal; the invoice grid's Pay total while paying invoices.
  void SetFooterHotCells();
  // A hot total clicked (kFooterCellClicked): a general journal out of balance gets the line
  // that balances it; otherwise the amount takes the total clicked.
  void FooterCellClicked();
  // The balancing line of a general journal: the last line when it is empty, else a new
  // one, with the difference on the side that balances; false when it balances already.
  bool BalanceJournal();
  // Entering the Debit or Credit cell of a general journal's last line while it is out of
  // balance: a tip says what the journal lacks.
  void OfferBalanceTip();
  // ---- The transaction's currency (transaction_window_currency.cpp) ----
  // The transaction takes the currency of the name in the name field (invoices, orders,
  // quotes, and payments and receipts with a name), or of the chosen bank account (a payment
  // or receipt without one), then shown. Not for journals or posted transactions.
  void DetermineCurrency();
  // With several currencies: the amount label names the currency ("USD Amount:"); one in
  // another currency shows Rate... ("USD @ 0.6") and its amount in the home currency, one at
  // home neither. An unposted payment or receipt with a name (not paying invoices) offers
  // only the bank accounts of its currency (keepAllBanks off); paying invoices or with
  // refreshBanks, the bank popup is built again over every bank account of its kind. The
  // chosen account stays chosen while offered. The record takes the currency (home: empty).
  void ShowTransactionCurrency(std::string currency, bool refreshBanks, bool keepAllBanks);
  // The record's own currency shown again (its rate after a change of period or rate).
  void ShowTransactionCurrency();
  // "<code> Amount:" with the transaction's currency (the home one when it has none).
  std::string AmountLabel();
  // T_BASEAMT: the home symbol and the amount at the transaction's rate (or its period's).
  void UpdateBaseAmount();
  // The rate the transaction's currency converts at: its own, else its period's.
  double TransactionRate();
  // Rate...: the transaction's own rate in the Currrency Rate window.
  void EditExchangeRate();

  // ---- Stated tax (transaction_window_tax_override.cpp) ----
  // Whether the Tax total opens the Tax override window: purchases (CI, CP, PO), by account
  // or by item, not paying invoices, in a country whose suppliers may state their tax (USA
  // and Canada).
  bool TaxOverrideOffered() const;
  // The Tax override window on the lines' tax per code. Applied: the lines lose their tax
  // (code "*") and the stated tax comes on override lines, one per code, on the first
  // line's account and job (by item, naming the "~TAX" item, one unit of the amount at a
  // discount of 100 %). Defaults: the override lines go and the lines take their own codes
  // and tax again.
  void OverrideTax();
  CTransaction& Transaction();
  // Backorders (on) takes an order's fully shipped lines out of the grid; off puts them back.
  void ShowBackorders(bool on);
  // The grid's lines (the window's details).
  std::vector<CDetail*> Details() const;
  // The bank popup of a payment or receipt (the bank menu builder's lines): its own bank
  // when posted, else every bank account for a receipt and the active ones for a payment,
  // its Contra chosen (a new one's the document's bank account of its kind; one not
  // offered becomes the first offered in the home currency). With sameCurrency, only the
  // bank accounts in the record's currency, the Contra chosen when offered, else the
  // document's bank account of the kind, else the list's own choice of that currency.
  void ShowBanks(bool sameCurrency = false);
  // The code of the bank chosen in the bank popup; "" when it is not shown.
  std::string ChosenBank();
  // The window's title: the type's name and the reference ("New" and the name for a new one).
  void SetTitle();
  // Edit > Reverse: the amount and every line negated (a credit note of an invoice, a
  // refund of a receipt); not for posted transactions, orders or stock journals.
  bool CanReverse();
  void Reverse();
  // R_QUOTE and R_SALE: an open quote becomes a sales order, or an order a quote, with its
  // lines (their ship quantities set again); saving it stores the new type. Refused, the
  // radio of the current type is selected again.
  void SwitchOrderKind(std::uint16_t type);
  // Post Transactions on an open order or quote: its process popup, still on entering it,
  // chooses the type's processing (a job from a quote, goods with the invoice), which OK does.
  void ProcessFromCommand();
  // A process popup changed: an order on hold stays on entering it; the chosen processing
  // says what to do next.
  void ProcessChosen(std::int16_t popup);
  // A purchase order's lines made ready for the process mode chosen (order_receipt.h): the
  // refusal's tip shown and false when the mode cannot be used on the order.
  bool PrepareReceipt(std::int16_t mode);
  // Apply Named Allocation: the auto-allocation rule matching the transaction cuts the
  // amount typed over the rule's accounts (tips when there is no amount or no rule; a
  // discarding rule is not applied). Not on orders, item lines or a posted transaction.
  bool CanApplyAutoAllocation() const;
  void ApplyAutoAllocation();
  // Writes the rule's lines for the amount typed into the first lines (added as needed);
  // the other lines get nothing.
  void ApplyAllocationRule(const SAutoAllocationRule& rule);
  // Get Info: the Transaction Info window over the stored transaction; accepted, the
  // transaction takes its "Don't Show on Statement" state (written when the window saves).
  void ShowTransactionInfo();
  bool infoEdited = false;  // Get Info was accepted since the transaction was loaded
  // Before a new or duplicated transaction shows: whether the user may enter its type (the
  // refusal alerted); a user with stock journals only starts a new journal as Make.
  bool MayEnterType();
  // The question before a new transaction with an amount or a description changes type.
  bool ChangeType();
  // The question before a journal of several lines changes between kinds whose lines differ.
  bool ChangeJournalType(std::int16_t oldKind, std::int16_t newKind);
  // C_RECURRING turned on or B_RECURSET: the transaction's schedule in the Recurring Setup
  // window; accepted, the transaction recurs; cancelled, it recurs only when it already did
  // and the button opened the window.
  void EditRecurrence(bool fromButton);
  // Deletes the schedules (Message records) of the transaction of that sequence number.
  static void DeleteSchedule(std::uint32_t sequence);
  // The number a money item shows.
  double ItemNumber(std::int16_t item);

  // ---- Paying and receiving against invoices ----
  // The invoice grid's pane for item L_ENTRY (null when none is installed).
  CPane* InstallInvoiceGrid(const FormItemSpec& spec, std::int16_t item);
  // A receipt from a debtor (customerType 2) or payment to a creditor (supplierType 2) lists
  // the name's outstanding invoices, a saved one its allocations (read-only); the tabs then
  // offer "Payment on Invoice", shown at once for a new one. Otherwise the mode ends.
  void LoadInvoicesToPay(std::int16_t customerType, std::int16_t supplierType);
  // Switches between the invoice grid and the lines (a payment needs privilege 54).
  void SetPayingInvoices(bool on);
  // The tab hit under the payment titles: the third tab shows the invoices; true then.
  bool TabChosenForInvoices();
  std::int16_t TabShown();
  // The amount against the allocations before a save (the refusal alerted); an excess over
  // them is recorded as the user says (RunOverpaymentWindow; going back refuses); write-offs
  // and discounts ask their accounts (AskPaymentAccountsInWindow; cancelling refuses); the
  // description takes the references paid when empty.
  bool CheckInvoicePayment();
  // A payment between a bank and a name of different currencies goes through a clearing
  // account in the name's currency: the payment is written on the clearing account and a
  // funds transfer moves the money between it and the bank (the amount in the bank's
  // currency proposed at the period's rates). Always true; the clearing fields are set.
  bool CheckPaymentCurrency();
  // The write-off and discount accounts asked when an invoice paid is written off or
  // discounted, and the clearing account and amount of a payment in another currency, in
  // one question (false: the user cancelled).
  bool AskWriteOffAccounts(const std::vector<SAllocationEntry>& entries, bool receipt);
  // The clearing of the save under way: whether it goes through one, the account chosen, the
  // amount in the bank's currency, the name's currency, and the true bank account kept aside.
  bool viaClearing = false;
  std::string clearingAccount, clearingCurrency, clearingBank, clearingBankCurrency;
  double clearingAmount = 0;
  // After the allocation posting: the books' transfer between the bank and the clearing
  // account (clearing_transfer.h); a refusal throws.
  void TransferThroughClearing(std::int32_t sequence);
  double excessNoteAmount = 0;  // the excess recorded as a note pair by the save under way
  // The accounts of the write-offs and discounts of the save under way.
  std::string paymentWriteOffAccount, paymentDiscountAccount;
  // Spreads the amount typed over the invoice grid by the distribution method.
  void DistributeInvoicePayment(int method);
  // Whether the invoice grid takes a distribution (a new payment or receipt paying invoices).
  bool CanDistribute() const;
  // Within the save's database transaction: the allocations of the payment written with
  // that SequenceNumber, through the engine's allocation posting (which posts it); a refusal
  // throws.
  void PostInvoicePayment(std::int32_t sequence);

  // ---- Drilling down ----
  // Opens the name, item or contra account named in that field in its record window; a
  // code naming no single record beeps.
  void OpenRecordOfField(std::int16_t item);
  // The button that opens the record of a code field; 0 for another item.
  static std::int16_t DrillButtonOf(std::int16_t item);
  // Ctrl+Down in a code field clicks its button.
  void DoKeyDown(std::int16_t character, const CMachineEvent& event) override;
  // Tab past the last item (Shift+Tab before the first) moves into the lines, to the grid's
  // next (previous) cell, when there are lines.
  bool TabPastLast(std::int16_t level) override;
  bool TabPastFirst(std::int16_t level) override;
  // View Related Record (F2): the focused code field's button; false when none has the focus.
  bool ViewRelatedRecord();
  // The description whole in the Detail Description window; accepted, it returns to E_DESC
  // with the selection it had, and the transaction counts as changed.
  void EditDescriptionWhole();

  // ---- The toolbar (transaction_window_toolbar.cpp) ----
  // Opens the band across the top for tool set 3000 (the type menu, Reverse, Info, the
  // layout menu, Add Note; script tools follow), the grid of lines giving up its height.
  void InstallToolbar();
  CToolbar* Toolbar() const;  // null without one
  CMenuToolIcon* TypeTool() const;
  // The type tool shows the type's icon and name, its menu the type's item.
  void ShowTypeTool(std::uint16_t type);

  // ---- Header fields ----
  // Shows the analysis row and rows of user fields (0-2).
  void SetLayout(std::int16_t userRows, bool analysisRow);
  // Opens or closes the address area (mailing and delivery addresses in place of To).
  void ShowAddressArea(bool expanded);
  // Shows an order's freight row (item, details, amount) in a strip of two grid rows cut
  // from the bottom of the grid, the amount under the grid's Debit/Credit column; hiding it
  // gives the strip back.
  void ShowFreightRow(bool shown);
  // The addresses of the name in E_NAME: its (or its head office's) mailing address and its
  // delivery address (on purchases the document's own); a name not found empties them. The
  // fields filled are disabled until their box is checked.
  void FillAddressesFromName(bool fillMailing, bool fillDelivery);
  // The payer's bank, branch and account of a receipt (the transaction's own, else the
  // name's, or its card for a card payment) in T_BANKDET; other types show nothing.
  void ShowPayerBankDetails();
  // The ">" beside the payment method: the Receipt Details window on the payer's details
  // (the name's when the transaction has none) and the cheque number in E_ORDERNUM; accepted,
  // they go into the transaction and the window counts as changed.
  void EditPayerDetails();
  // The validated header fields must hold values their document rules accept, in order;
  // the first that fails keeps the focus (its row shown) and the answer is false.
  bool ValidateCustomFields();
  // The document's validation number of a header field for the type; 0 none.
  std::int16_t ValidationIdOf(std::int16_t item) const;

 private:
  // ItemHit of the detail lines' buttons and of the header's; false for other items.
  bool HitLineItem(std::int16_t item);
  bool HitHeaderItem(std::int16_t item);
  // CheckFieldOnExit of the date and the name fields.
  bool CheckDateOnExit(CXEditText* field, bool typed);
  bool CheckNameOnExit(CXEditText* field, bool typed);
  void LoadLines();
  void ShowFields();
  // Stores the items into the record and writes it with its lines; false when refused.
  bool SaveTransaction();
  // The Type a save stores: "CII"/"DII" for invoices, "POI"/"SOI" for open orders ("C" kept
  // for complete ones), "JNS" for stock journals, else the type's two letters.
  std::string StoredTypeText();
  // Whether the user fields differ from the record's; stores them into the record.
  bool UserFieldsChanged();
  void StoreUserFields();
  // User fields 1-8 and the addresses the user took over (with the To line) into the record.
  void StoreUserFieldsAndAddresses();
  // The stock journal's item, quantity and contra account as the header shows them.
  JournalHeader StockJournalHeader();
  // Appends to the lines being written the system line that balances a stock journal.
  void AddJournalBalancingLine(CSubFile& lines);
  // Lines naming no account that carry an amount are removed (message 73); false then.
  bool DropLinesWithoutAccount();
  // A posted transaction whose header changed: the changeable fields written (with the
  // privilege, and for a changed description, address or due date the user's consent).
  bool SavePostedEdit();
  // The duplicate reference question of the type; false when the user goes back.
  bool CheckDuplicateReference();
  // A stock journal names the item made or broken down (with a quantity), or its contra
  // account; else the field is focused with a beep and false.
  bool CheckStockJournalHeader();
  // The name of E_NAME: credit limit and overdue invoices of a debtor; false refuses.
  bool CheckNameForSave();
  // The checks of ValidateForSave, each true to let the save go on: a transaction of one
  // empty line confirmed; a goods-before-invoice order with negative receipts (always false,
  // zeroing them on OK); the order number, custom fields, bank account and duplicate
  // reference; the date and its period (written to the transaction); the lines' job codes,
  // serial numbers and currencies; item or account lines (item data removed on the user's
  // answer); the checks of the type (name, cash lines, journal lines and balance).
  bool ConfirmLittleInformation(const std::vector<CDetail*>& lines);
  // A file attached since loading must still be there ("Image missing" refuses).
  bool CheckAttachmentForSave(const std::vector<CDetail*>& lines);
  bool ReceiveOnlyPositiveQuantities(const std::vector<CDetail*>& lines);
  bool CheckHeaderForSave(const std::vector<CDetail*>& lines);
  bool CheckDateForSave(const std::vector<CDetail*>& lines);
  bool CheckLineAccounts(const std::vector<CDetail*>& lines);
  bool CheckLineKinds(const std::vector<CDetail*>& lines);
  bool CheckLinesOfType(const std::vector<CDetail*>& lines);
  bool CheckCashLinesForSave(const std::vector<CDetail*>& lines);
  bool CheckJournalForSave(const std::vector<CDetail*>& lines);
  // Shows the fault, if any (ShowLineFault); true when there is none.
  bool ShowsNoLineFault(const LineFault& fault);
  std::int32_t mRowsSeen = 0;
  double mGrossSeen = 0;
};
