// The detail lines of a transaction as the passes that complete it for posting see them: the
// transaction's type code, its lines by position in a detail list, new lines appended to the
// list, and the one record a code names. Used by the stock costing pass and the system lines.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/object.h"
#include "records/sub_file.h"
#include "records/record.h"
#include "storage/field_codec.h"

class CDetail;
class CTransaction;

// Transaction type codes (the first two letters of Type).
constexpr std::uint16_t kTransCI = TwoCharCode('C', 'I');  // creditor invoice
constexpr std::uint16_t kTransCP = TwoCharCode('C', 'P');  // payment
constexpr std::uint16_t kTransCR = TwoCharCode('C', 'R');  // receipt
constexpr std::uint16_t kTransDI = TwoCharCode('D', 'I');  // debtor invoice
constexpr std::uint16_t kTransJN = TwoCharCode('J', 'N');  // journal
constexpr std::uint16_t kTransPO = TwoCharCode('P', 'O');  // purchase order
constexpr std::uint16_t kTransQU = TwoCharCode('Q', 'U');  // quote
constexpr std::uint16_t kTransSO = TwoCharCode('S', 'O');  // sales order

// Journal kinds: bits 0x700 of Transaction.Flags.
constexpr std::uint32_t kJournalKindMask = 0x700;
constexpr std::uint32_t kJournalMake = 0x100;
constexpr std::uint32_t kJournalBreak = 0x200;
constexpr std::uint32_t kJournalWriteOff = 0x400;
constexpr std::uint32_t kJournalCreate = 0x500;
constexpr std::uint32_t kJournalTransfer = 0x600;
constexpr std::uint32_t kJournalRevalue = 0x700;
// Transaction.Flags: the transaction cancels another (quantities and costs are the posted ones).
constexpr std::uint32_t kTransCancellation = 0x2;

// Detail.Flags bits of completed transactions.
constexpr std::uint16_t kLineSystem = 0x8000;          // generated; removed for editing
constexpr std::uint16_t kLineStockJournal = 0x4000;    // the stock line of a stock journal
constexpr std::uint16_t kLineNoStock = 0x0800;         // examined by the stock pass, no movement
constexpr std::uint16_t kLineCurrencyDelta = 0x0400;   // delta line of a contra or control account
constexpr std::uint16_t kLineConversion = 0x0200;      // currency conversion or exchange difference
constexpr std::uint16_t kLineConverted = 0x0100;       // user line whose conversion was added
constexpr std::uint16_t kLineToDrop = 0x0010;          // dropped by RemoveFlaggedLines
constexpr std::uint16_t kLineTaxControl = 0x0008;      // tax control line

// The type code is one of the two-letter codes ("DI", "SO" ...).
bool IsTypeOneOf(std::uint16_t type, std::initializer_list<const char*> codes);

// The detail line at a 1-based position of the list. The list must hold detail records: any
// other item (or none) throws Exception, so that the caller refuses the transaction.
CDetail& DetailAt(CSubFile& details, std::int32_t position);
// A new detail line bound to the list's selection and appended at its end, with its account
// set through SetAccountCode, its Flags, and Period and TransactionType from the transaction.
CDetail& AppendDetailLine(CSubFile& details, CTransaction& trans, const std::string& account,
                          std::uint16_t flags);
// The lines a caller writing many transactions on one detail selection has made through
// Append: each is a line the caller keeps spare (spare answers one that holds only its
// fields, bound to the details' selection, or null) rather than a record made, and takes the
// fields of the last line made for the same account and flags rather than being bound and
// set from the account's text again. The lines are those AppendDetailLine makes.
class CKeptDetailLines {
 public:
  using Spare = std::function<CDetail*()>;
  explicit CKeptDetailLines(Spare spare);
  ~CKeptDetailLines();
  CKeptDetailLines(const CKeptDetailLines&) = delete;
  CKeptDetailLines& operator=(const CKeptDetailLines&) = delete;

  CDetail& Append(CSubFile& details, CTransaction& trans, ConstStr255Param account, std::uint16_t flags);

  // What completing the caller's transactions found and may take again instead of asking
  // once more: the currency of the contra account last asked for (as the caller's answer
  // gave it), and the tax codes the document's tax table knows (for that table). The caller
  // keeps its answers and the table unchanged while it keeps its lines.
  struct SFound {
    Str255 contra = {0};
    bool contraFound = false;
    std::string contraCurrency;
    const void* taxTable = nullptr;
    std::vector<std::string> taxCodes;
  };
  SFound& Found() { return mFound; }

 private:
  // Whether the last line made is what binding a line to details and setting account and
  // flags would make.
  bool MadeFits(const CSubFile& details, ConstStr255Param account, std::uint16_t flags) const;

  Spare mSpare;
  CDetail* mMade = nullptr;  // a copy of the last line made, bound as it was
  std::uint64_t mGeneration = 0;
  std::uint16_t mFlags = 0;
  Str255 mAccount = {0};
  SFound mFound;
};

// Writes every line of the list under the transaction parent: ParentSeq, and Sort 1, 2, ...
// in list order. False at the first write refused (the lines before it stay written).
bool WriteDetailLines(CSubFile& details, std::int32_t parent);
// Removes the line from the list and disposes it.
void DisposeDetailLine(CSubFile& details, CDetail& line);

// A detail list on a Detail selection of its own; its lines and the selection are disposed
// with it.
struct SDetailList {
  SDetailList();
  ~SDetailList();
  SDetailList(const SDetailList&) = delete;
  SDetailList& operator=(const SDetailList&) = delete;
  CSubFile list;
};

// Field access by field number.
std::string TextOf(CRecord& record, std::int16_t field);
std::uint16_t Flags16(CRecord& record, std::int16_t field);
void SetFlags16(CRecord& record, std::int16_t field, std::uint16_t value);

// The record of the table whose text field equals text (the first one found), on a selection
// of its own; null when there is none.
Owned<CRecord> FindRecordByText(std::int16_t table, std::int16_t field, const std::string& text);

// Text comparison without regard to the case of ASCII letters, lengths equal.
bool SameCaseless(const std::string& a, const std::string& b);
