// CQIFForm: the modeless window "Statement Coding" (FORM 14242 "F_QIFSTMT") in which a bank
// statement is loaded from a QIF, OFX, QFX or QBO file (or by a statement importer script
// of the "Bank Statement Importers" plug-in folders), reviewed and coded line by line in its
// lines list (CQIFList, statement_lines_list.h), and accepted, which creates the receipts
// and payments in one database transaction (CreateTransactions, import/statement_accept.h)
// while the invoices it pays are claimed (MDistributedLock).
//
// Command > Load Bank Statement... opens it; so does opening a statement file, which is
// then loaded at once. Load Statement... asks for the file with the Open dialog. A file that
// cannot be read whole (no statement, a line that cannot be read) is refused with the
// reader's messages and loads nothing. Lines outside "Exclude items before:" ... "and after:"
// are left out and counted; lines after the current period keep Accept off until the
// periods are opened (offered when they lie within 12 months). Make Auto Allocation Rule
// opens the Auto Allocate Rule window on a rule made from the current line. After Accept the bank
// account remembers the day after the last line and the source, and the window closes.
// Main thread, a document open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "banking/statement_lines_list.h"
#include "dialogs/banking_support.h"
#include "server/distributed_lock.h"
#include "ui/framework/form.h"

constexpr std::int16_t kStatementCodingForm = 14242;
constexpr std::int32_t kLoadBankStatementCommand = 6411;

class CQIFForm : public CForm, private MDistributedLock {
 public:
  CPane* InstallListPane(const FormItemSpec& spec, std::int16_t item) override;
  bool Before(void* parameter) override;
  bool ValidateField(std::int16_t item) override;
  void ItemHit(std::int16_t item) override;
  void AdjustControls() override;
  void DoCommand(std::int32_t command, std::int32_t a = 0, std::int32_t b = 0) override;
  void Activate() override;
  void CancelAndClose() override;
  bool Close(bool quitting) override;
  void HitDefaultButton() override;
  void Dispose() override;
  // One statement file dragged onto the window (qif, ofx, qfx, qbo, txt or xml) is taken:
  // dropped, it is loaded as Load Statement... loads a chosen file.
  bool AcceptDrag(CDropTarget& target, WParam keyState, Point point) override;
  void DropData(CDropTarget& target) override;

  CQIFList* Lines() const { return mList; }
  const std::vector<BankAccountEntry>& Banks() const { return mBanks; }
  // Loads the statement file (as a drop or an opened file does); false when nothing loaded.
  bool LoadFile(const std::string& path);
  // Accept: true when the transactions were created (the window is then closed).
  bool AcceptStatement();
  // Codes the current line by the first matching auto-allocation rule.
  void ApplyRuleToCurrentLine();
  // Make Auto Allocation Rule: the Auto Allocate Rule window on a new rule made from the
  // current line.
  void MakeRuleFromCurrentLine();

 private:
  void BankChosen();
  bool LoadStatement();
  bool ReadStatementFile(const std::string& path, StatementLines& pending);
  void TakePending(StatementLines pending);
  bool OfferToOpenPeriods(Date1904 latest);
  bool LockInvoicesToPay();
  void RememberSettings();
  // The source popup's choice: "QIF/QBO/OFX" (the built-in readers) or an importer script.
  std::string SourceText();
  void ShowAccountName(std::int16_t field, std::int16_t label);
  bool AskDiscard();
  void LinesChanged();

  std::vector<BankAccountEntry> mBanks;
  CQIFList* mList = nullptr;
  std::string mFile;  // the statement file to load next
  Date1904 mLatest = 0;  // the latest line date within the date range
  bool mChanged = false;
};

// Opens a new Statement Coding window; with a file (a statement opened or dropped) that
// file is loaded at once. Null when no document is open, privilege 44 is refused, or the
// document has no bank account.
CQIFForm* OpenStatementCodingWindow(const std::string& file = {});
// The Statement Coding window opened last, while it is open; null otherwise.
CQIFForm* LastStatementCodingWindow();
// Whether a path names a statement file by its extension (qif, ofx, qfx, qbo).
bool IsStatementFilePath(const std::string& path);
