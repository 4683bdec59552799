/*
 * Builds, finds, numbers and disposes the detail lines of a transaction, with small helpers for
 * reading records by field or code. A new line is bound to the list's selection, given its account
 * and flags, then stamped with the transaction's period and type as it is appended.
 * CKeptDetailLines shortens that path for repeated lines by copying the fields of the last one
 * made. WriteDetailLines comes last, once the list is in its final order.
 */
#include "accounting/detail_lines.h"

#include <cstring>
#include <typeinfo>

#include "foundation/exceptions.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/transaction.h"
#include "storage/schema.h"

bool IsTypeOneOf(std::uint16_t type, std::initializer_list<const char*> codes) {
  for (const char* code : codes) {
    // Only the first two characters of each code are read, so each must have at least two.
    if (type == TwoCharCode(code[0], code[1])) return true;
  }
  return false;
}

CDetail& DetailAt(CSubFile& details, std::int32_t position) {
  CObject* item = details.ItemAt(position);
  // Most lines are of the class itself: its type answers at once, a cast searches.
  if (item && typeid(*item) == typeid(CDetail)) return static_cast<CDetail&>(*item);
  // A cast of null yields null, so a missing item and one of another class both reach the throw.
  auto* line = dynamic_cast<CDetail*>(item);
  if (!line) throw Exception(0, ("detail list holds no detail line at " + std::to_string(position)).c_str());
  return *line;
}

namespace {

// A new detail line: line (one of the class itself holding only its fields) or a record
// made, bound to the list's selection, its account set through SetAccountCode and its Flags.
CDetail& BoundDetailLine(CSubFile& details, CDetail* line, ConstStr255Param account, std::uint16_t flags) {
  if (!line) line = dynamic_cast<CDetail*>(NewRecordForTable(kDetailTable));
  if (!line) throw Exception(0, "detail lines have no record class");
  line->AttachSelection(details.selection);
  line->SetAccountCode(account);
  SetField16(*line, DetailFields::Flags, flags);
  return *line;
}

// Period and TransactionType from the transaction, and the line appended.
CDetail& AppendToTransaction(CSubFile& details, CTransaction& trans, CDetail& line) {
  const std::int16_t period = std::int16_t(RawField16(trans, TransactionFields::Period));
  line.SetField(DetailFields::Period, &period);
  SetField16(line, DetailFields::TransactionType, trans.TypeCode());
  details.Append(&line);
  return line;
}

}  // namespace

CDetail& AppendDetailLine(CSubFile& details, CTransaction& trans, const std::string& account,
                          std::uint16_t flags) {
  Str255 code = {0};
  CToPStr(account.c_str(), code);
  return AppendToTransaction(details, trans, BoundDetailLine(details, nullptr, code, flags));
}

CKeptDetailLines::CKeptDetailLines(Spare spare) : mSpare(std::move(spare)) {}

CKeptDetailLines::~CKeptDetailLines() {
  // The copy belongs to this object alone; the lines it appended belong to their lists.
  if (mMade) mMade->Dispose();
}

bool CKeptDetailLines::MadeFits(const CSubFile& details, ConstStr255Param account, std::uint16_t flags) const {
  // The copy is stale once the selection, schema layout, flags or account differ. The account is
  // compared with its length byte, so "4000" compares 5 bytes and a text of another length fails
  // on the first.
  return mMade && mMade->Selection() == details.selection && mGeneration == SchemaLayoutGeneration() &&
         mFlags == flags && std::memcmp(mAccount, account, std::size_t(account[0]) + 1) == 0;
}

CDetail& CKeptDetailLines::Append(CSubFile& details, CTransaction& trans, ConstStr255Param account,
                                  std::uint16_t flags) {
  CDetail* line = mSpare ? mSpare() : nullptr;
  // Only a line of the class itself holding nothing but its fields is what a new one is once bound.
  if (line && (typeid(*line) != typeid(CDetail) || !line->HoldsOnlyItsFields(details.selection))) {
    // The spare's ownership passed to this call, so one that cannot be used is disposed here and a
    // fresh record takes its place.
    line->Dispose();
    line = nullptr;
  }
  // Without a usable spare the line is made in full, even when the kept copy would fit.
  if (line && MadeFits(details, account, flags)) {
    line->TakeFieldsOf(*mMade);
    return AppendToTransaction(details, trans, *line);
  }
  CDetail& made = BoundDetailLine(details, line, account, flags);
  if (mMade) mMade->Dispose();
  // Cloned before the append, so the copy is taken before this transaction's period and type are
  // stamped. AppendToTransaction sets both afresh on each line made from it.
  mMade = static_cast<CDetail*>(made.Clone());
  mGeneration = SchemaLayoutGeneration();
  mFlags = flags;
  std::memcpy(mAccount, account, std::size_t(account[0]) + 1);
  return AppendToTransaction(details, trans, made);
}

bool WriteDetailLines(CSubFile& details, std::int32_t parent) {
  for (std::int32_t i = 1; i <= details.Count(); ++i) {
    CDetail& line = DetailAt(details, i);
    SetField32(line, DetailFields::ParentSeq, std::uint32_t(parent));
    // Sort follows the present position, so writing renumbers after a removal: three lines less
    // the second become 1 and 2.
    SetField16(line, DetailFields::Sort, std::uint16_t(i));
    if (line.Write() != noErr) return false;
  }
  return true;
}

void DisposeDetailLine(CSubFile& details, CDetail& line) {
  // Taken off the list first, so the list never points at a disposed line.
  details.Remove(&line);
  line.Dispose();
}

SDetailList::SDetailList() { list.Init(NewSelection(kDetailTable), kDetailTable); }

SDetailList::~SDetailList() {
  // The pointer is saved before the items go, and the selection is disposed last because the lines
  // are bound to it.
  CSelection* selection = list.selection;
  list.DisposeItems();
  if (selection) selection->Dispose();
}

std::string TextOf(CRecord& record, std::int16_t field) { return record.ShortFieldString(field); }

std::uint16_t Flags16(CRecord& record, std::int16_t field) { return RawField16(record, field); }
void SetFlags16(CRecord& record, std::int16_t field, std::uint16_t value) { SetField16(record, field, value); }

Owned<CRecord> FindRecordByText(std::int16_t table, std::int16_t field, const std::string& text) {
  OwnedRecord record = NewRecordOnSelection(table);
  Str255 key = {0};
  CToPStr(text.c_str(), key);
  CSelection* selection = record->Selection();
  // The text key is passed as the address of a Pascal string, so key must outlive the search.
  // LoadAt counts from 0, unlike the 1-based positions of a detail list.
  if (selection->Search(kSearchNew, field, kRelationEqual, std::intptr_t(key)) != noErr || selection->Count() == 0 ||
      !record->LoadAt(0)) {
    return nullptr;
  }
  return record;
}

bool SameCaseless(const std::string& a, const std::string& b) {
  // Lengths are compared first, so a code never matches a longer one that begins with it.
  return a.size() == b.size() && CompareBytesCaseless(a.data(), std::int32_t(a.size()), b.data(), std::int32_t(b.size())) == 0;
}
