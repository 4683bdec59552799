/*
 * Prints a selection of transactions one form at a time on top of the selection printer, which
 * supplies the current record, the selection and the mLoaded flag that the methods here test.
 * BindSelection must come first: it creates the second record, mName, which NextRecord refills for
 * each transaction and EndPrinting disposes. AcceptRecord decides whether a transaction may print,
 * and AfterRecord counts it through a separately locked record. Titles come from the layout or,
 * failing that, from the transaction's type and reference.
 */
#include "forms/invc_form_printer.h"

#include <cstring>
#include <utility>

#include "forms/form_fields.h"
#include "foundation/pstring.h"
#include "output/spool_file.h"
#include "output/spool_mail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/privileges.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "script/builtins/record_fields.h"
#include "script/global_value_source.h"
#include "script/identifier.h"

namespace {

constexpr std::uint32_t kPrintedFlag = 0x20;

std::string FieldText(CRecord& record, std::int16_t field) {
  Str255 text;
  return PStrToString(record.ShortFieldText(field, text));
}

// The field is passed as untyped bytes, so T must have the width the field is stored in, be plain
// data and fit the 256-byte buffer. Bytes after the value are zero.
template <class T>
void SetRaw(CRecord& record, std::int16_t field, T value) {
  unsigned char bytes[256] = {};
  std::memcpy(bytes, &value, sizeof value);
  record.SetField(field, bytes);
}

}  // namespace

bool CINVCFormPrinter::AcceptRecord() {
  const std::string type = FieldText(*mRecord, TransactionFields::Type);
  // Only the first two letters count, so "DII" and "DIC" both go on to the status test, while "QU"
  // is accepted here whatever its status.
  if (type.rfind("DI", 0) != 0 && type.rfind("CR", 0) != 0) return true;
  if (FieldText(*mRecord, TransactionFields::Status).rfind('P', 0) == 0) return true;
  return RecordPrivilegeCheck(kPrintUnpostedPrivilege, true);
}

void CINVCFormPrinter::AfterRecord() {
  if (!mLoaded || !mRecord || outputKind == kFormOutputThumbnail || GlobalValueSource().IsReadOnly()) return;
  // Marked through a record of its own, so that the printer's record stays as it was read.
  MarkTransactionPrinted(std::int32_t(mSelection->CurrentSlot()), outputKind == kFormOutputEmail);
}

CINVCFormPrinter::~CINVCFormPrinter() { EndPrinting(); }

void CINVCFormPrinter::BindSelection(CSelection* selection) {
  CSelectionFormPrinter::BindSelection(selection);
  DefaultInRecordTable(NewIdentifier(PStrConstant("Print_Copy"), kValueNumber, 0.0));
  DefaultInRecordTable(NewIdentifier(PStrConstant("Include_Remit"), kValueNumber, 1.0));
  if (!mRecordTable || !mRecord) return;
  // release() hands the record over to the raw pointer, so from here EndPrinting has to dispose
  // it.
  mName = NewRecordOnSelection(kNameTable).release();
  AddRecordFields(mRecordTable, mName, kQualifiedFieldNames, false, PStrConstant("Name"));
  if (mLayoutType != MakeFourCharCode("REMT")) InsertAddressFields(mRecordTable, mRecord);
}

void CINVCFormPrinter::EndPrinting() {
  CSelectionFormPrinter::EndPrinting();
  // The destructor calls this again after a normal end of printing; the null pointer then skips a
  // second Dispose.
  if (mName) mName->Dispose();
  mName = nullptr;
}

void CINVCFormPrinter::NextRecord() {
  CSelectionFormPrinter::NextRecord();
  if (!mLoaded) return;
  if (mName) ReadNameOf(*mRecord, *mName);
  AddressRecordTo(FieldText(*mRecord, TransactionFields::NameCode));
}

void CINVCFormPrinter::WriteRecordLink(MCanvas&) {
  if (mSelection) WriteLinkMarker("trnseq:" + std::to_string(mSelection->CurrentSequenceNumber()));
}

bool MarkTransactionPrinted(std::int32_t slot, bool emailed) {
  return MarkTransactionPrinted(slot, 1, emailed ? 1 : 0, !emailed);
}

bool MarkTransactionPrinted(std::int32_t slot, std::int16_t printed, std::int16_t emailed, bool flag) {
  OwnedRecord transaction = NewRecordOnSelection(kTransactionTable);
  CSelection& one = *transaction->Selection();
  one.Clear();
  one.AddRecordBySlot(slot);
  if (!transaction->LoadWithLock()) return false;  // locked elsewhere: not marked, printing goes on
  // Both counts are read after the lock is taken, so the additions start from the stored values
  // and not from those the printer loaded earlier.
  const auto printedBefore = RawValue<std::int16_t>(*transaction, TransactionFields::Printed);
  SetRaw<std::int16_t>(*transaction, TransactionFields::Printed, std::int16_t(printedBefore + printed));
  const auto emailedBefore = RawValue<std::int16_t>(*transaction, TransactionFields::Emailed);
  SetRaw<std::int16_t>(*transaction, TransactionFields::Emailed, std::int16_t(emailedBefore + emailed));
  if (flag) {
    const auto flags = RawValue<std::uint32_t>(*transaction, TransactionFields::Flags);
    // Or-ing keeps the other flag bits and makes repeats harmless: after two printings Printed has
    // grown by 2 but the flag is still just 0x20.
    SetRaw<std::uint32_t>(*transaction, TransactionFields::Flags, flags | kPrintedFlag);
  }
  // The result is kept until after the unlock, so a failed write releases the record too.
  const bool written = transaction->Write() == noErr;
  one.UnlockCurrentRecord();
  return written;
}

void CINVCFormPrinter::SetSingleRecordName(std::string& name) {
  if (!mSelection || !mRecord || mSelection->Count() != 1 || !mRecord->LoadAt(0)) return;
  // GetTitle builds a name from the record only while mLoaded is set, so it is raised just for
  // this call and the job then starts with no record loaded. With several transactions, or if the
  // load fails, the name stays as passed in.
  mLoaded = true;
  name = GetTitle();
  mLoaded = false;
}

std::string CINVCFormPrinter::TitleForType(const std::string& type, const std::string& ourRef) {
  static const std::pair<const char*, const char*> kTitles[] = {
      {"DI", "Invoice "}, {"CR", "Receipt "},        {"CP", "Remittance Advice "}, {"QU", "Quote "},
      {"PO", "Purchase Order "}, {"SO", "Sales Order "}, {"JN", "Journal "}};
  // Padding lets a short type be compared as two characters: "D" becomes "D " and matches nothing,
  // while "CRD" is cut to "CR" and gives "Receipt 7" for reference "7".
  const std::string two = (type + "  ").substr(0, 2);
  for (const auto& [code, title] : kTitles)
    if (two == code) return title + ourRef;
  return "";
}

std::string CINVCFormPrinter::GetTitle() {
  std::string title = CSelectionFormPrinter::GetTitle();
  // "ReadMe" is taken to mean that the layout gives no name of its own; any other title wins over
  // the type, and a type without a title keeps "ReadMe".
  if (title != "ReadMe" || !mRecord || !mLoaded) return title;
  const std::string named =
      TitleForType(FieldText(*mRecord, TransactionFields::Type), FieldText(*mRecord, TransactionFields::OurRef));
  return named.empty() ? title : SafeFormTitle(named);
}
