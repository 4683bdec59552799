// Texts built here are Str255: every append stops at 255 bytes without leaving a split
// UTF-8 sequence at the end. Type codes are the first two letters of Type with the first
// letter in the high byte; a third letter qualifies some types ("DII", "CRD").
#include "records/transaction.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/dates.h"
#include "foundation/default_date.h"
#include "foundation/encodings.h"
#include "foundation/failure.h"
#include "foundation/list.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/colour_labels.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/string_space.h"
#include "records/transaction_services.h"
#include "storage/field_codec.h"

namespace F = TransactionFields;

namespace {

// The casts to unsigned char keep a byte above 127 from being sign-extended over the other half.
// 'C' and 'I' give 0x4349.
constexpr std::uint16_t TypeCodeOf(char first, char second) {
  return std::uint16_t((unsigned(static_cast<unsigned char>(first)) << 8) | static_cast<unsigned char>(second));
}
// These codes ignore the third letter, so "CRD" compares equal to kReceipt; code that cares about
// it must look at the Type field itself.
constexpr std::uint16_t kPurchaseInvoice = TypeCodeOf('C', 'I');
constexpr std::uint16_t kSalesInvoice = TypeCodeOf('D', 'I');
constexpr std::uint16_t kPayment = TypeCodeOf('C', 'P');
constexpr std::uint16_t kReceipt = TypeCodeOf('C', 'R');
constexpr std::uint16_t kPurchaseOrder = TypeCodeOf('P', 'O');
constexpr std::uint16_t kSalesOrder = TypeCodeOf('S', 'O');
constexpr std::uint16_t kAllTypes = TypeCodeOf('?', '?');

// AfterFieldChange sets this bit. It is outside kDuplicateKeptFlags, as is kOrderKeepFlag, so a
// duplicate starts with neither.
constexpr std::uint32_t kChangedWhilePostedFlag = 0x4000;
constexpr std::uint32_t kOrderKeepFlag = 0x200000;
constexpr std::uint32_t kDuplicateKeptFlags = 0xE0CE0700;
// DueDate, Description, ToFrom, MailingAddress and DeliveryAddress (fields 0 to 44).
constexpr std::uint64_t kMarkedWhenPostedFields = 0x180000022080;
constexpr unsigned char kReturn = 13;
constexpr std::int16_t kDetailDescription = DetailFields::Description;
// A detail line's description keeps 33 bytes inline in the legacy layout.
constexpr std::uint16_t kLegacyDetailInline = 33;


// Appends n bytes, stopping at 255 bytes in all; a cut never leaves a split sequence.
void Append(StringPtr text, const void* bytes, std::size_t n) {
  // The length byte is at most 255, so this cannot go below zero. With 250 bytes present and 10 to
  // add, room is 5.
  const std::size_t room = 255 - std::size_t(text[0]);
  const bool cut = n > room;
  if (cut) n = room;
  std::memcpy(text + 1 + text[0], bytes, n);
  std::size_t length = std::size_t(text[0]) + n;
  // Only a shortened append is trimmed. Bytes that fit are taken as they are, so a sequence may be
  // completed by a later append.
  if (cut) length = UTF8CutLength(text + 1, length);
  text[0] = static_cast<unsigned char>(length);
}
void Append(StringPtr text, ConstStr255Param more) { Append(text, more + 1, more[0]); }
void AppendC(StringPtr text, const char* more) { Append(text, more, std::strlen(more)); }

// The length byte doubles as the index of the last character; the first test keeps an empty text
// from reading its own length as one.
bool EndsWithReturn(ConstStr255Param text) { return text[0] > 0 && text[text[0]] == kReturn; }

// The text read as "%ld" would read it; 0 when it holds no number. Clamped to 32 bits.
std::int32_t ReadDecimal(ConstStr255Param text) {
  char digits[256];
  PToCStrCopy(text, digits);
  long value = 0;
  // Leading blanks are skipped and trailing characters ignored, so "12abc" reads as 12.
  if (std::sscanf(digits, "%ld", &value) != 1) return 0;
  // Where long has 64 bits, the cast below would otherwise wrap a large number into a small,
  // plausible one.
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return std::int32_t(value);
}

}  // namespace

// ---- Field access ----

std::uint16_t CTransaction::ReadShort(std::int16_t field) {
  std::uint16_t value;
  // Copying avoids an aligned read, as a field can start at any offset in the record. The result
  // is unsigned; callers that need a signed value cast it.
  std::memcpy(&value, FieldBytes(field), sizeof value);
  return value;
}

// Like the other Write helpers, this changes the buffer directly and does not call
// AfterFieldChange.
void CTransaction::WriteShort(std::int16_t field, std::int16_t value) { std::memcpy(FieldBytes(field), &value, sizeof value); }

// Dates and flag words go through this signed value too; callers cast to std::uint32_t before they
// test or combine bits.
std::int32_t CTransaction::ReadLong(std::int16_t field) {
  std::int32_t value;
  std::memcpy(&value, FieldBytes(field), sizeof value);
  return value;
}

void CTransaction::WriteLong(std::int16_t field, std::int32_t value) { std::memcpy(FieldBytes(field), &value, sizeof value); }

double CTransaction::ReadMoney(std::int16_t field) { return MoneyToDouble(LoadMoneyValue(FieldBytes(field))); }

void CTransaction::WriteMoney(std::int16_t field, double amount) {
  Money48 money;
  // An amount beyond the range of money is refused and logged; the field keeps its value.
  if (DoubleToMoney(amount, money)) StoreMoneyValue(FieldBytes(field), money);
}

// Clearing the full field length works for numbers, dates and texts alike, because a zero length
// byte is an empty text.
void CTransaction::ZeroField(std::int16_t field) { std::memset(FieldBytes(field), 0, std::size_t(Field(field).length)); }

void CTransaction::SetText(std::int16_t field, const char* text, std::size_t maximum) {
  Str255 value;
  CToPStr(text, value);
  // The size counts the length byte, so a maximum of 4 leaves three characters. The smallest of
  // the caller's limit, the field and a Str255 wins.
  const int size = int(std::min<std::size_t>(maximum, std::size_t(std::min<int>(Field(field).length, 256))));
  PStrCopyMax(value, FieldBytes(field), size);
}

StringPtr CTransaction::RawText(std::int16_t field, StringPtr text) {
  // The text is copied at the field's full stored size, so the caller's buffer must have room for
  // that. Returning it lets the getters be used inside expressions.
  GetRawField(field, text);
  return text;
}

void CTransaction::SetEnteredBy() {
  // Without user log-ins the initials stay empty and the copy blanks EnteredBy, which also removes
  // the initials a duplicate brought along.
  Str255 initials = {0};
  if (TransactionServices().HasUserLogIns()) TransactionServices().CurrentUserInitials(initials);
  PStrCopyMax(initials, FieldBytes(F::EnteredBy), 4);
}

// ---- Type and status ----

StringPtr CTransaction::GetTypeText(StringPtr text) { return RawText(F::Type, text); }

std::uint16_t CTransaction::TypeCode() {
  const unsigned char* type = FieldBytes(F::Type);
  // A blank type gives 0, which equals none of the constants. A single letter is padded with a
  // space, so "J" gives 0x4A20.
  if (type[0] == 0) return 0;
  return TypeCodeOf(char(type[1]), type[0] == 1 ? ' ' : char(type[2]));
}

bool CTransaction::IsPosted() {
  const unsigned char* status = FieldBytes(F::Status);
  // Only the first letter decides; the length test keeps a letter left behind an empty status from
  // counting.
  return status[0] > 0 && status[1] == 'P';
}

StringPtr CTransaction::GetStatus() {
  // All transactions share this buffer, and each call overwrites it. Copy the text before asking
  // for another status.
  static Str255 sStatus;
  GetRawField(F::Status, sStatus);
  return sStatus;
}

bool CTransaction::IsOnHold() {
  const std::uint16_t code = TypeCode();
  // A receipt or payment whose type has a third letter, such as "CRD", is never on hold, whatever
  // its Hold field contains.
  if ((code == kReceipt || code == kPayment) && FieldBytes(F::Type)[0] == 3) return false;
  return ReadShort(F::Hold) != 0;
}

// ---- Texts ----

StringPtr CTransaction::GetNameCode(StringPtr text) { return RawText(F::NameCode, text); }
StringPtr CTransaction::GetContra(StringPtr text) { return RawText(F::Contra, text); }
StringPtr CTransaction::GetSalesperson(StringPtr text) { return RawText(F::Salesperson, text); }
StringPtr CTransaction::GetCurrency(StringPtr text) { return RawText(F::Currency, text); }

StringPtr CTransaction::GetToFrom(StringPtr text) {
  GetLongText(RecordData(), F::ToFrom, 255, text);
  // The 255-byte limit can fall inside a UTF-8 sequence, so an incomplete end is dropped.
  TrimPartialUTF8(text);
  return text;
}

void CTransaction::SetToFrom(ConstStr255Param text) {
  // An already stored record may have overflow text for this field. Emptying it keeps the tail of
  // an older, longer text from outliving the new one.
  if (isNew == 0) PutStringSpaceText(F::ToFrom, nullptr, 0);
  PStrCopyMax(text, FieldBytes(F::ToFrom), 256);
}

void CTransaction::DescriptionText(StringPtr text) {
  PStrCopyMax(FieldBytes(F::Description), text, 256);
  TrimPartialUTF8(text);
  const std::string overflow = StringSpaceText(F::Description);
  if (overflow.empty()) return;
  // The overflow is first cut back to whole sequences; Append then limits the sum to 255 bytes and
  // trims again if it had to cut.
  const std::size_t whole = UTF8CutLength(reinterpret_cast<const unsigned char*>(overflow.data()), overflow.size());
  Append(text, overflow.data(), whole);
}

StringPtr CTransaction::GetNameAndDescription(StringPtr text) {
  // Types starting with J show their description alone, without ToFrom or parentheses.
  if (FieldBytes(F::Type)[0] > 0 && FieldBytes(F::Type)[1] == 'J') {
    DescriptionText(text);
    return text;
  }
  GetToFrom(text);
  // The position counts from 1, so one less is the length of the first line. "Shop\rMain St" has
  // its return at 5, keeps 4 bytes and becomes "Shop…"; with the description "Rent" the result is
  // "Shop… (Rent)".
  const std::int16_t firstReturn = PStrFindChar(text, kReturn, 1);
  if (firstReturn > 0) {
    text[0] = static_cast<unsigned char>(firstReturn - 1);
    AppendC(text, "\xE2\x80\xA6");  // "…"
  }
  Str255 description;
  DescriptionText(description);
  if (description[0] == 0) return text;
  AppendC(text, " (");
  Append(text, description);
  // Room for the closing parenthesis.
  if (text[0] == 255) {
    text[0] = 254;
    TrimPartialUTF8(text);
  }
  AppendC(text, ")");
  return text;
}

StringPtr CTransaction::StoredAddress(std::int16_t field, StringPtr text) {
  // One is taken off for the length byte. This reads just what the transaction itself stores,
  // without the fallbacks of GetMailingAddress and GetDeliveryAddress.
  return GetLongText(RecordData(), field, std::int16_t(Field(field).length - 1), text);
}

StringPtr CTransaction::NameAddress(bool delivery, StringPtr text) {
  // Emptied first, so a lookup that fails at any step returns an empty text and not the caller's
  // old bytes.
  text[0] = 0;
  Str255 code;
  GetNameCode(code);
  CName* name = new CName;
  name->AttachSelection(NewSelection(kNameTable));
  // The selection was created for this record alone and nothing else here keeps it, so the record
  // takes ownership.
  name->ownsSelection = 1;
  CSelection* names = name->Selection();
  // A code that names no stored name gives an empty block.
  if (names->Search(kSearchNew, NameFields::Code, kRelationEqual, reinterpret_cast<std::intptr_t>(code)) == noErr &&
      names->Count() > 0 && name->ReadCurrent() == noErr) {
    if (delivery) {
      name->GetDeliveryAddress(text);
    } else {
      name->GetMailingAddress(text);
    }
  }
  // Both a found and a missing name come through here; an early return added above would leak the
  // record.
  name->Dispose();
  return text;
}

StringPtr CTransaction::GetMailingAddress(StringPtr text) {
  // The transaction's own address wins, then the address of the name it refers to, and last the
  // plain ToFrom text. A name code that is set but not found gives an empty block, not ToFrom.
  if (FieldBytes(F::MailingAddress)[0] > 0) return StoredAddress(F::MailingAddress, text);
  if (FieldBytes(F::NameCode)[0] > 0) return NameAddress(false, text);
  return GetToFrom(text);
}

StringPtr CTransaction::GetDeliveryAddress(StringPtr text) {
  if (FieldBytes(F::DeliveryAddress)[0] > 0) return StoredAddress(F::DeliveryAddress, text);
  const std::uint16_t code = TypeCode();
  // On these types the goods come to the company, so its own address is used before the name is
  // considered. An address stored on the transaction still wins.
  if (code == kPurchaseInvoice || code == kPayment || code == kPurchaseOrder) return CompanyDeliveryAddress(text);
  if (FieldBytes(F::NameCode)[0] > 0) return NameAddress(true, text);
  return GetToFrom(text);
}

StringPtr CompanyDeliveryAddress(StringPtr text) {
  MTransactionServices& services = TransactionServices();
  services.CompanyText("Company_Name", text);
  Str255 line;
  // Empty lines are skipped together with their return, so the block has no gaps. The name "Co",
  // one line "1 Dock Rd", "VIC", "3000" and a last line "Australia" give "Co", "1 Dock Rd VIC
  // 3000" and "Australia", separated by returns.
  for (const char* name : {"Company_Delivery1", "Company_Delivery2", "Company_Delivery3"}) {
    services.CompanyText(name, line);
    if (line[0] == 0) continue;
    AppendC(text, "\r");
    Append(text, line);
  }
  for (const char* name : {"Company_DeliveryState", "Company_DeliveryPostcode"}) {
    services.CompanyText(name, line);
    if (line[0] == 0) continue;
    // State and postcode continue the last line after a space, unless the text already ends with a
    // return and a new line begins.
    if (!EndsWithReturn(text)) AppendC(text, " ");
    Append(text, line);
  }
  services.CompanyText("Company_Delivery4", line);
  if (line[0] > 0) {
    if (!EndsWithReturn(text)) AppendC(text, "\r");
    Append(text, line);
  }
  return text;
}

// ---- Setters ----

void CTransaction::WType(ConstStr255Param text) {
  // The field holds a length byte and three letters, which is also the size passed to the copy
  // below.
  if (text[0] > 3) BV_FAIL("");
  PStrCopyMax(text, FieldBytes(F::Type), 4);
}

void CTransaction::WGross(double amount) {
  WriteMoney(F::Gross, amount);
  // The type decides whether the paid amounts follow the gross, so set the type before the gross.
  // For other types AmtPaid and PayAmount are left alone.
  const std::uint16_t code = TypeCode();
  if (code != kPayment && code != kReceipt) return;
  WriteMoney(F::AmtPaid, amount);
  WriteMoney(F::PayAmount, amount);
}

void CTransaction::SetPaid() {
  unsigned char* type = FieldBytes(F::Type);
  // Only types whose second letter is I, such as CI and DI, can be marked paid; others return
  // unchanged, with no paid date.
  if (type[0] < 2 || type[2] != 'I') return;
  type[3] = 'C';
  WriteLong(F::DatePaid, std::int32_t(DateToday(false)));
}

// ---- CRecord overrides ----

void CTransaction::GetFieldText(std::int16_t field, StringPtr text) {
  switch (field) {
    case F::ToFrom:
      GetToFrom(text);
      return;
    case F::PromptPaymentDate:
      // An unset date shows as an empty text. Set dates fall through to the base class for
      // formatting.
      if (ReadLong(field) == 0) {
        text[0] = 0;
        return;
      }
      break;
    case F::PromptPaymentAmt:
      if (MoneyToCents(LoadMoneyValue(FieldBytes(field))) == 0) {
        text[0] = 0;
        return;
      }
      break;
    case F::MailingAddress:
      // The shown address may come from the name, the company or ToFrom, so a text here does not
      // mean that the field itself holds one.
      GetMailingAddress(text);
      return;
    case F::DeliveryAddress:
      GetDeliveryAddress(text);
      return;
    default:
      break;
  }
  CRecord::GetFieldText(field, text);
}

void CTransaction::Stash(std::int16_t field, ConstStr255Param text) {
  if (field == F::ToFrom) {
    SetToFrom(text);
    return;
  }
  // An empty price code is stored as "A", the same default that Clear gives a new transaction.
  if (field == F::ProdPriceCode && text[0] == 0) {
    CRecord::Stash(field, PStrConstant("A"));
    return;
  }
  CRecord::Stash(field, text);
}

bool CTransaction::StashesAsScanned(std::int16_t field) {
  // The excluded fields are those Stash treats specially. A new special case there needs an entry
  // here too, or scanned text would skip it.
  return field != F::ToFrom && field != F::ProdPriceCode && CRecord::StashesAsScanned(field);
}

std::uint16_t CTransaction::GetColour() { return ReadShort(F::Colour); }

bool CTransaction::StoredFieldText(std::int16_t field, std::string_view& text) {
  switch (field) {
    case F::ToFrom:
    case F::PromptPaymentDate:
    case F::PromptPaymentAmt:
    case F::MailingAddress:
    case F::DeliveryAddress:
      // The stored bytes of these fields can differ from what GetFieldText shows, so callers must
      // go through that method. Keep this list in step with its cases.
      return false;
    default:
      return StoredTextAsShown(field, text);
  }
}

bool CTransaction::ReadsFieldAlone(std::int16_t field) {
  // ToFrom can continue in overflow storage, and the addresses also depend on the type and the
  // name code, so the field's bytes alone are not enough. The prompt payment fields need nothing
  // else and stay out of this list.
  return field != F::ToFrom && field != F::MailingAddress && field != F::DeliveryAddress &&
         CRecord::ReadsFieldAlone(field);
}

CRecord* CTransaction::AttachSelection(CSelection* bound) {
  CRecord::AttachSelection(bound);
  // Created once and kept when another selection is attached. Its presence also switches the
  // detail description methods to the legacy layout.
  if (!stringSelection && TransactionServices().KeepsStringSpaces()) {
    stringSelection = NewSelection(kLegacyTransactionStringsTable);
  }
  return this;
}

OSErr CTransaction::Write() {
  const std::uint16_t code = TypeCode();
  // A receipt or payment counts as paid on its transaction date unless it has a paid date already.
  // The date is filled in before the base class writes the buffer.
  if (ReadLong(F::DatePaid) == 0 && (code == kPayment || code == kReceipt)) {
    WriteLong(F::DatePaid, ReadLong(F::TransDate));
  }
  return CRecord::Write();
}

void CTransaction::Clear() {
  // Blanks the buffer, isNew = 1, and binds a string space to record number 0.
  CRecord::Clear();
  MTransactionServices& services = TransactionServices();
  WriteLong(F::TransDate, std::int32_t(DefaultDate()));
  WriteLong(F::EnterDate, std::int32_t(DateToday(true)));
  const std::uint16_t listType = services.TransactionListType();
  // A list showing all types, or none in particular, starts a new entry as a receipt; otherwise
  // the new entry takes the list's type.
  const std::uint16_t type = (listType == 0 || listType == kAllTypes) ? kReceipt : listType;
  // Splits the code back into its letters: 0x4352 becomes "CR".
  const char letters[3] = {char(type >> 8), char(type & 0xFF), 0};
  SetText(F::Type, letters, 4);
  WriteLong(F::DueDate, std::int32_t(DateToday(false)));
  WriteShort(F::Period, services.CurrentPeriod());
  SetText(F::Status, "U", 2);
  // This tests the list's type and not the chosen one, so a receipt that is merely the default
  // gets no bank account.
  if (listType == kPayment || listType == kReceipt) {
    Str255 bank;
    services.DefaultBankAccount(listType == kPayment, bank);
    PStrCopyMax(bank, FieldBytes(F::Contra), 8);
  }
  SetText(F::ProdPriceCode, "A", 2);
  SetEnteredBy();
}

void CTransaction::PrepareDuplicate() {
  CRecord::PrepareDuplicate();
  // Bits outside the mask describe the original's history and are dropped.
  WriteLong(F::Flags, std::int32_t(std::uint32_t(ReadLong(F::Flags)) & kDuplicateKeptFlags));
  unsigned char* status = FieldBytes(F::Status);
  // An empty status gets length 1, or the 'U' written next would not be part of the text.
  if (status[0] == 0) status[0] = 1;
  status[1] = 'U';
  for (std::int16_t field : {F::PayAmount, F::AmtPaid, F::TaxProcessed, F::OrderDeposit, F::OrderShipped}) {
    WriteMoney(field, 0.0);
  }
  // This list mixes numbers, dates and texts, which ZeroField clears alike: payment, printing,
  // posting and approval details belong to the original alone.
  for (std::int16_t field : {F::DatePaid, F::TaxCycle, F::Recurring, F::Printed, F::Emailed, F::BankJNSeq,
                             F::OriginatingOrderSeq, F::CurrencyTransferSeq, F::ExchangeRate, F::TimePosted,
                             F::PostedBy, F::ApprovedBy1, F::ApprovedBy2}) {
    ZeroField(field);
  }
  WriteShort(F::Aging, TransactionServices().AgingCycle());
  SetEnteredBy();
  const std::uint16_t code = TypeCode();
  // These types are stored with three letters; the third marks the copy.
  if (code == kPurchaseInvoice || code == kSalesInvoice || code == kPurchaseOrder || code == kSalesOrder) {
    // An invoice that SetPaid marked with 'C' goes back to 'I', since its copy is unpaid.
    FieldBytes(F::Type)[3] = 'I';
  }
  WriteLong(F::EnterDate, std::int32_t(DateToday(true)));
}

bool CTransaction::AcceptsFieldText(std::int16_t field, ConstStr255Param text) {
  // In support mode every text is accepted for every field, including those of posted
  // transactions.
  if (SupportDebugMode()) return true;
  switch (field) {
    case F::OurRef: {
      Str255 type;
      return !IsPosted() && PStrHasNoControls(text) && PStrMatchC(GetTypeText(type), "JN@") != 0;
    }
    case F::TransDate:
      return !IsPosted() && StartNumFormatter().ParseDate(text) != 0;
    case F::DueDate:
      // Unlike TransDate, the due date can still change after posting; AfterFieldChange then marks
      // the record. A parse result of 0 means the text is no date.
      return StartNumFormatter().ParseDate(text) != 0;
    case F::Period: {
      if (IsPosted()) return false;
      // Text without a number reads as period 0 and is left to IsValidPeriod. The period must also
      // be open and not locked.
      const std::int32_t period = ReadDecimal(text);
      MTransactionServices& services = TransactionServices();
      return services.IsValidPeriod(period) && services.IsOpenPeriod(period) && !services.IsLockedPeriod(period);
    }
    case F::Flag:
    case F::Analysis:
    case F::Hold:
      return PStrHasNoControls(text);
    case F::Description:
    case F::ToFrom:
    case F::MailingAddress:
    case F::DeliveryAddress:
      return PStrHasOnlyLineControls(text);
    case F::Salesperson:
      return !IsPosted() && PStrHasNoControls(text);
    case F::Colour:
      return IsValidCategoryLabel(text, TableNumber());
    case F::ApprovedBy1:
    case F::ApprovedBy2: {
      // An approval can be cleared without a log-in check, but setting one requires log-ins and
      // the current user's own initials, so nobody can approve under another's.
      if (text[0] == 0) return true;
      if (!TransactionServices().HasUserLogIns()) return false;
      Str255 initials;
      TransactionServices().CurrentUserInitials(initials);
      return PStrCompare(text, initials) == 0;
    }
    default:
      // Fields not listed above are refused, so a new editable field needs its own case.
      return false;
  }
}

void CTransaction::AfterFieldChange(std::int16_t field) {
  // The range test comes before the shift, because shifting by a negative count or by 64 or more
  // is undefined. The mask's highest bit is 44, so the limit excludes no marked field.
  if (field < 0 || field > 44 || ((kMarkedWhenPostedFields >> field) & 1) == 0 || !IsPosted()) return;
  WriteLong(F::Flags, std::int32_t(std::uint32_t(ReadLong(F::Flags)) | kChangedWhilePostedFlag));
}

bool CTransaction::CanDelete() {
  if (SupportDebugMode()) return true;
  const std::uint16_t code = TypeCode();
  if (code == kSalesOrder || code == kPurchaseOrder) {
    // An order with a deposit stays even while unposted, as does one with the keep flag. Orders
    // that pass both tests still have to be unposted.
    if (!IsZeroAmount(ReadMoney(F::OrderDeposit))) return false;
    if ((std::uint32_t(ReadLong(F::Flags)) & kOrderKeepFlag) != 0) return false;
  }
  return !IsPosted();
}

std::string CTransaction::AsText(bool) {
  static constexpr std::int16_t kFields[] = {
      F::TheirRef,  F::Period,   F::Analysis, F::Flag,           F::Contra,          F::Currency,    F::Colour,
      F::Description, F::ToFrom, F::Salesperson, F::User1,       F::User2,           F::User3,       F::Gross,
      F::FreightCode, F::EnteredBy, F::MailingAddress, F::DeliveryAddress, F::UserText, F::UserNum, F::ApprovedBy1,
      F::ApprovedBy2, F::User4,  F::User5,    F::User6,          F::User7,           F::User8,       F::PostedBy,
      F::TaggedText, F::FreightDetails};
  // The leading space and the space after each value keep neighbouring fields from running
  // together. Empty values are skipped and add nothing.
  std::string line = " ";
  for (std::int16_t field : kFields) {
    std::string value;
    Str255 text = {0};
    switch (field) {
      case F::Period:
        TransactionServices().GetPeriodName(std::int16_t(ReadShort(field)), text);
        break;
      case F::Description:
      case F::UserText:
        // Read as a string, because these texts can be longer than the 255 bytes a Str255 holds.
        value = GetFieldString(field);
        break;
      case F::Gross: {
        char amount[64];
        // A plain number without currency or grouping signs: 1234.5 becomes "1234.50".
        std::snprintf(amount, sizeof amount, "%0.2f", ReadMoney(field));
        value = amount;
        break;
      }
      case F::Colour:
        if (GetColour() != 0) GetFieldText(field, text);
        break;
      case F::MailingAddress:
      case F::DeliveryAddress:
        // Only an address stored on the transaction is included; GetFieldText would add one looked
        // up from the name or the company.
        StoredAddress(field, text);
        break;
      default:
        GetFieldText(field, text);
        break;
    }
    if (value.empty()) value = PStrToString(text);
    if (value.empty()) continue;
    for (char& c : value) {
      // Returns and other control characters become spaces, which keeps the result on one line.
      // The unsigned cast leaves UTF-8 bytes above 127 alone.
      if (static_cast<unsigned char>(c) < 32) c = ' ';
    }
    line += value;
    line += ' ';
  }
  // IsOnHold is asked instead of the raw field, so a "CRD" with Hold set gets no mark.
  if (IsOnHold()) line += " #hold";
  return line;
}

// ---- Detail lines ----

void CTransaction::SetDetailFullDescription(CList& lines, std::int16_t n, const void* bytes, std::uint16_t count) {
  auto* line = dynamic_cast<CRecord*>(lines.ItemAt(n));
  // Line numbers start at 1. An item that is missing or is no record gives null from the cast, and
  // the call does nothing.
  if (n < 1 || !line) return;
  if (stringSelection) {
    Str255 inline_;
    // The minimum is taken before the cast: a count of 300 must become 33, whereas casting first
    // would leave 44.
    inline_[0] = static_cast<unsigned char>(std::min(count, kLegacyDetailInline));
    std::memcpy(inline_ + 1, bytes, inline_[0]);
    line->SetField(kDetailDescription, inline_);
    return;
  }
  // The text is built from a pointer and a count, so it needs no terminating zero.
  line->SetTextFromString(kDetailDescription, std::string(static_cast<const char*>(bytes), count), kLongTextMax);
}

std::uint16_t CTransaction::GetDetailFullDescription(CList& lines, std::int16_t n, void* buffer, std::uint16_t size) {
  auto* line = dynamic_cast<CRecord*>(lines.ItemAt(n));
  if (n < 1 || !line || size == 0) return 0;
  auto* out = static_cast<char*>(buffer);
  if (stringSelection) {
    Str255 stored;
    line->GetRawField(kDetailDescription, stored);
    const std::uint16_t first = std::min<std::uint16_t>(stored[0], size);
    std::memcpy(out, stored + 1, first);
    EnsureStringSpace();
    // With a buffer of 34 bytes or fewer, or without a string space, the inline part is the whole
    // answer.
    if (!stringSpace || size <= kLegacyDetailInline + 1) return first;
    // At most size - 34 bytes of the overflow, and never past the buffer.
    const std::int32_t room = std::min<std::int32_t>(size - (kLegacyDetailInline + 1), size - first);
    // One byte more than room, for a terminating zero that is not copied on. The length starts at
    // 0, so nothing is added if GetString leaves it untouched.
    std::string overflow(std::size_t(room) + 1, '\0');
    std::int32_t length = 0;
    stringSpace->GetString(kDetailTable, kDetailDescription, n, overflow.data(), &length, room + 1);
    std::memcpy(out + first, overflow.data(), std::size_t(length));
    return std::uint16_t(first + length);
  }
  const std::string text = line->GetFieldString(kDetailDescription);
  // The count is the bytes of text copied; the terminating zero is not one of them.
  std::size_t n_copied = std::min<std::size_t>(text.size(), size - 1u);
  // Only a shortened text can end inside a UTF-8 sequence, so a text that fits is not touched.
  if (n_copied < text.size()) n_copied = UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), n_copied);
  std::memcpy(out, text.data(), n_copied);
  out[n_copied] = 0;
  return std::uint16_t(n_copied);
}
