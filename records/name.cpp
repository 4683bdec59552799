/*
 * Implements a name's record hooks, address texts, balance arithmetic and contact lookup, and the
 * free functions that work on the shared name record. Document defaults, role names, the aging
 * cycle and new selections come through NameServices(), so installed services change the behaviour
 * of all of these. Changes go into the record's buffer; saving them is left to the caller. A
 * name's own two contacts are first copied into the layout of a Contacts record, after which they
 * and the sub-table's records pass through the same code for lines and addresses. The shared
 * record has to be installed before the payment and SetName functions are called.
 */
#include "records/name.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/app_flags.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/object.h"
#include "foundation/process_state.h"
#include "foundation/pstring.h"
#include "records/change_notices.h"
#include "records/colour_labels.h"
#include "records/field_numbers.h"
#include "records/record_services.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/block_header.h"
#include "storage/field_codec.h"
#include "storage/schema.h"

namespace {

// Answers whenever no services are installed, which lets NameServices() return a reference without
// a null case.
MNameServices sDefaultNameServices;
MNameServices* sNameServices = nullptr;
CName* sSharedName = nullptr;
// Forgets both pointers and deletes nothing, since neither object is owned here.
const ProcessStateReset kResetNameServices([] {
  sNameServices = nullptr;
  sSharedName = nullptr;
});

// The names' string table of the legacy format.
constexpr std::int16_t kLegacyNameStringTable = 16;

// Kind 1 of a name, creditor terms and price code of a new name.
constexpr std::int16_t kNewNameKind = 1;
constexpr std::int16_t kNewNameCreditorTerms = -20;
constexpr std::uint16_t kCustomerOrSupplier = 2;  // CustomerType / SupplierType with balances

// Longest text of an address block or contact role list.
constexpr std::size_t kStr255Max = 255;

// Appends bytes to a Str255, stopping at 255 bytes by the cutting rule.
void AppendCapped(StringPtr out, const unsigned char* bytes, std::size_t length) {
  // out[0] is the length byte, so with 250 bytes present there is room for 5 more, and a text of
  // 10 bytes is cut starting from 5.
  const std::size_t room = kStr255Max - out[0];
  std::size_t n = std::min(length, room);
  if (n < length) n = UTF8CutLength(bytes, n);
  std::memcpy(out + 1 + out[0], bytes, n);
  // Cannot overflow the length byte, because n never exceeds the room left.
  out[0] = static_cast<unsigned char>(out[0] + n);
}

void AppendCapped(StringPtr out, const char* text) {
  AppendCapped(out, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

void AppendCapped(StringPtr out, ConstStr255Param text) { AppendCapped(out, text + 1, text[0]); }

// Folds only a-z, by subtracting 32 ('a' 97 to 'A' 65). Bytes of non-ASCII letters must match
// exactly.
bool EqualsNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// ---- Contact images ----

// The fields of a name's own first and second contact, by their Contacts image field.
struct OwnContactField {
  std::int16_t image;
  std::int16_t first;
  std::int16_t second;
};
// OwnContactImage copies exactly these pairs. A contact field without an entry here stays zero in
// the image of a name's own contact.
constexpr OwnContactField kOwnContactFields[] = {
    {ContactsFields::Role, NameFields::Role, NameFields::Role2},
    {ContactsFields::Contact, NameFields::Contact, NameFields::Contact2},
    {ContactsFields::Position, NameFields::Position, NameFields::Position2},
    {ContactsFields::DDI, NameFields::DDI, NameFields::DDI2},
    {ContactsFields::Email, NameFields::eMail, NameFields::eMail2},
    {ContactsFields::Mobile, NameFields::Mobile, NameFields::Mobile2},
    {ContactsFields::AfterHours, NameFields::AfterHours, NameFields::AfterHours2},
    {ContactsFields::Salutation, NameFields::Salutation, NameFields::Salutation2},
    {ContactsFields::Memo, NameFields::Memo, NameFields::Memo2},
};

// The fields of ContactLines, in order; the last ends the line.
constexpr std::int16_t kContactLineFields[] = {
    ContactsFields::Contact, ContactsFields::Position,   ContactsFields::DDI,        ContactsFields::Email,
    ContactsFields::Mobile,  ContactsFields::AfterHours, ContactsFields::Salutation, ContactsFields::Memo,
};

const TableDescriptor& ContactsTable() {
  const TableDescriptor* table = SchemaTable(kContactsTable);
  if (!table) BV_FAIL("no Contacts table");
  return *table;
}

// An image leaves out the record header, while the schema's offsets count from the start of the
// record. Hence the header size is subtracted here and in both ImageField functions.
std::size_t ContactImageSize() { return std::size_t(ContactsTable().RecordLength() - kRecordHeaderBytes); }

// Checks neither size nor field number: the image must already have ContactImageSize() bytes.
unsigned char* ImageField(ContactImage& image, std::int16_t field) {
  return image.data() + ContactsTable().fields[field].offset - kRecordHeaderBytes;
}

const unsigned char* ImageField(const ContactImage& image, std::int16_t field) {
  return image.data() + ContactsTable().fields[field].offset - kRecordHeaderBytes;
}

std::int16_t ImageOrder(const ContactImage& image) {
  return std::int16_t(ReadLittle16(ImageField(image, ContactsFields::Order)));
}

// "Ann <ann@example.com>", or the bare address where a display name cannot stand (a
// headless run, an address list, no name, or a name that would break the header).
// detailed: the contact's name goes with the address in a run without windows too.
std::string EmailEntry(const ContactImage& contact, bool detailed = false) {
  const std::string email = ContactImageText(contact, ContactsFields::Email);
  const std::string name = ContactImageText(contact, ContactsFields::Contact);
  // Entries are later joined with commas, so a contact name such as "Shop, Front" would read as
  // two entries and is dropped in favour of the address alone. A comma in the address itself marks
  // a list, which one name cannot head.
  const bool bare = (HeadlessFlag && !detailed) || email.find(',') != std::string::npos || name.empty() ||
                    name.find_first_of(",<>") != std::string::npos;
  return bare ? email : name + " <" + email + ">";
}

}  // namespace

// ---- Services ----

std::vector<unsigned char> StoredTextValue(std::int16_t table, std::int16_t field, const std::string& text) {
  // The search value has to look like the field in a record: its full length, zero-filled after
  // the text. Callers pass the vector's address to Search, so it must stay alive until that call
  // returns.
  const FieldDescriptor& def = SchemaTable(table)->fields[field];
  Str255 value = {0};
  CToPStr(text.c_str(), value);
  std::vector<unsigned char> stored(std::size_t(def.length), 0);
  CopyFieldValue(def, value, stored.data(), def.length);
  return stored;
}

CSelection* MNameServices::MakeSelection(std::int16_t table) { return NewSelection(table); }

// The call needs its leading "::", because this member has the same name as the free function and
// would hide it.
void MNameServices::NotifyTablesChanged(std::int32_t first, std::int32_t second, std::int32_t third) {
  ::NotifyTablesChanged({first, second, third});
}

MNameServices& NameServices() { return sNameServices ? *sNameServices : sDefaultNameServices; }

void SetNameServices(MNameServices* services) { sNameServices = services; }

CName* SharedNameRecord() { return sSharedName; }

void SetSharedNameRecord(CName* record) { sSharedName = record; }

// ---- Roles ----

void RolesToText(std::uint16_t mask, StringPtr out) {
  out[0] = 0;
  const std::string list = NameServices().RoleList();
  std::size_t start = 0;
  // Position in the list decides the bit. For "Sales;;Accounts" and mask 5 (bits 0 and 2) the
  // result is "Sales, Accounts": the empty second entry still uses up bit 1. An empty list ends
  // after one empty entry.
  for (int bit = 0; bit < 16 && start <= list.size(); ++bit) {
    std::size_t end = list.find(';', start);
    if (end == std::string::npos) end = list.size();
    const std::string role = list.substr(start, end - start);
    // Moves on before the test below, so that a skipped role still advances the list together with
    // the bit.
    start = end + 1;
    if ((mask & (1u << bit)) == 0 || role.empty()) continue;
    if (out[0] != 0) AppendCapped(out, ", ");
    AppendCapped(out, role.c_str());
  }
}

std::uint32_t RoleMaskForName(const std::string& role) {
  // The two fixed names are tried first, so a document role with the same name cannot be reached
  // through this function.
  if (EqualsNoCase(role, "Contact1")) return kFirstContactMask;
  if (EqualsNoCase(role, "Contact2")) return kSecondContactMask;
  for (int bit = 0; bit < 16; ++bit) {
    Str255 name = {0};
    // Asks RolesToText for one bit at a time, so both directions read the list alike. With
    // "Sales;Accounts", "accounts" matches at bit 1 and gives 2. Of two roles with the same name,
    // the lower bit wins.
    RolesToText(std::uint16_t(1u << bit), name);
    if (name[0] != 0 && EqualsNoCase(PStrToString(name), role)) return 1u << bit;
  }
  return 0;
}

std::string ContactImageText(const ContactImage& image, std::int16_t field) {
  const FieldDescriptor& def = ContactsTable().fields[field];
  if (def.type != kTextField || image.size() < ContactImageSize()) return {};
  const unsigned char* at = ImageField(image, field);
  // One byte of the field is the length byte, so a 40-byte field holds at most 39 bytes of text.
  // The cap keeps a larger stored length from reading into the next field.
  const std::size_t length = std::min<std::size_t>(at[0], std::size_t(def.length - 1));
  return std::string(reinterpret_cast<const char*>(at + 1), length);
}

std::uint16_t ContactImageRole(const ContactImage& image) {
  // Role 0 shares no bit with any mask, so an image that is too short matches no role.
  if (image.size() < ContactImageSize()) return 0;
  return ReadLittle16(ImageField(image, ContactsFields::Role));
}

// ---- CName: record hooks ----

void CName::Stash(std::int16_t field, ConstStr255Param text) {
  // The text of a colour is a label that has to be turned into a number, which the base does.
  if (field == NameFields::Colour) {
    CRecord::Stash(field, text);
    return;
  }
  // Header fields (Slot, SequenceNumber ...) are never set from text.
  if (!IsSettableField(field)) BV_FAIL("CName::Stash: no such field");
  if (field == NameFields::ProductPricing && text[0] == 0) text = PStrConstant("pA");
  // FieldToText works from text to field here: it parses the text into the record's buffer.
  selection->FieldToText(RecordData(), field, text);
}

bool CName::StashesAsScanned(std::int16_t field) {
  // Stash turns an empty ProductPricing into "A", so for this field the scanned text is not always
  // what gets stored.
  return field != NameFields::ProductPricing && CRecord::StashesAsScanned(field);
}

// Keeps the low three bits, giving 0 to 7: a stored 10 reads as 2.
std::uint16_t CName::GetColour() { return ReadLittle16(FieldBytes(NameFields::Colour)) & 7; }

CRecord* CName::AttachSelection(CSelection* bound) {
  CRecord::AttachSelection(bound);
  // Made once per record. Attaching again keeps the string selection that is already there.
  if (NameServices().UsesStringSpaces() && !stringSelection) {
    stringSelection = NameServices().MakeSelection(kLegacyNameStringTable);
  }
  return this;
}

void CName::Clear() {
  // Has to come first, since it resets the record and would wipe the defaults set below.
  CRecord::Clear();
  MNameServices& services = NameServices();
  // A default type outside 0 to 2 counts as 0, so 3 and -1 both give 0.
  const auto type = [](std::int16_t value) { return std::uint16_t(value >= 0 && value <= 2 ? value : 0); };
  WriteLittle16(FieldBytes(NameFields::CustomerType), type(services.DefaultCustomerType()));
  WriteLittle16(FieldBytes(NameFields::SupplierType), type(services.DefaultSupplierType()));
  WriteLittle16(FieldBytes(NameFields::DebtorTerms), std::uint16_t(services.DefaultDebtorTerms()));
  // Stored as a 16-bit pattern: -20 becomes 0xFFEC and reads back as -20 when taken as signed.
  WriteLittle16(FieldBytes(NameFields::CreditorTerms), std::uint16_t(kNewNameCreditorTerms));
  selection->FieldToText(RecordData(), NameFields::ProductPricing, PStrConstant("pA"));
  WriteLittle16(FieldBytes(NameFields::Kind), std::uint16_t(kNewNameKind));
}

bool CName::AcceptsFieldText(std::int16_t field, ConstStr255Param text) {
  switch (field) {
    case NameFields::Colour:
      return IsValidCategoryLabel(text, kNameTable);
    case NameFields::PaymentMethod:
    case NameFields::ReceiptMethod: {
      const std::int32_t method = ParseInteger(text);
      return method >= 0 && method <= 9;
    }
    case NameFields::ProductPricing:
      // Exactly one capital letter passes. "a" and an empty text are refused here, although Stash
      // would take the empty one as "A".
      return text[0] == 1 && text[1] >= 'A' && text[1] <= 'F';
    default:
      return SupportDebugMode();
  }
}

bool CName::CanDelete() {
  if (!NameServices().MayDeleteNames()) return false;
  // The buckets are checked one by one because they can cancel out: 50 in D30Plus and -50 in
  // DCurrent make a balance of 0, yet the name must stay. The checks in memory come before the
  // search through the transactions.
  for (std::int16_t field : {NameFields::DCurrent, NameFields::CCurrent, NameFields::D30Plus, NameFields::D60Plus,
                             NameFields::D90Plus}) {
    if (std::fabs(GetNumber(field)) >= kMoneyTolerance) return false;
  }
  Str255 code = {0};
  GetFieldText(NameFields::Code, code);
  CSelection* transactions = NameServices().MakeSelection(kTransactionTable);
  // Frees the selection on every way out, the failed search included.
  StObjectDisposer disposer(&transactions);
  // Kept in a variable because Search receives only its address as an integer.
  const auto stored = StoredTextValue(kTransactionTable, TransactionFields::NameCode, PStrToString(code));
  if (transactions->Search(kSearchNew, TransactionFields::NameCode, kRelationEqual, std::intptr_t(stored.data())) !=
      noErr) {
    return false;  // cannot tell: keep the name
  }
  return transactions->Count() == 0;
}

bool CName::IsOpenInWindow() {
  Str255 code = {0};
  GetFieldText(NameFields::Code, code);
  return AnyRecordWindowOpen(kNameTable, code, nullptr);
}

// ---- CName: texts ----

void CName::GetCategory(StringPtr out, std::int16_t n) {
  if (n < 1 || n > 4) return;
  // Relies on the four category fields having consecutive numbers: n = 3 reads Category1 + 2.
  GetFieldText(std::int16_t(NameFields::Category1 + n - 1), out);
}

void CName::SetCategory(ConstStr255Param text, std::int16_t n) {
  if (n < 1 || n > 4) return;
  Str255 cut = {0};
  // The limit of 16 includes the length byte, which leaves 15 bytes of text.
  PStrCopyMax(text, cut, 16);
  Stash(std::int16_t(NameFields::Category1 + n - 1), cut);
}

void CName::BuildAddress(StringPtr out, const std::int16_t (&lines)[4], std::int16_t state, std::int16_t postCode,
                         std::int16_t country) {
  out[0] = 0;
  Str255 text = {0};
  GetLongText(RecordData(), NameFields::Name, 255, text);
  AppendCapped(out, text);
  for (std::int16_t line : lines) {
    GetFieldTextMax(line, text, 60);
    // Skipping empty lines keeps blank lines out of the block. "Corner Shop" with only "1 High
    // St", state "NSW", postcode "2000" and country "Australia" gives "Corner Shop", "1 High St
    // NSW 2000" and "Australia" on three lines.
    if (text[0] == 0) continue;
    AppendCapped(out, "\r");
    AppendCapped(out, text);
  }
  GetFieldText(state, text);
  if (text[0] != 0) {
    AppendCapped(out, " ");
    AppendCapped(out, text);
    GetFieldText(postCode, text);
    if (text[0] != 0) {
      AppendCapped(out, " ");
      AppendCapped(out, text);
    }
  }
  GetFieldText(country, text);
  if (text[0] != 0) {
    AppendCapped(out, "\r");
    AppendCapped(out, text);
  }
}

void CName::GetMailingAddress(StringPtr out) {
  BuildAddress(out, {NameFields::Address1, NameFields::Address2, NameFields::Address3, NameFields::Address4},
               NameFields::State, NameFields::PostCode, NameFields::AddressCountry);
}

void CName::GetDeliveryAddress(StringPtr out) {
  BuildAddress(out, {NameFields::Delivery1, NameFields::Delivery2, NameFields::Delivery3, NameFields::Delivery4},
               NameFields::DeliveryState, NameFields::DeliveryPostcode, NameFields::DeliveryCountry);
}

void CName::GetTaxCode(StringPtr out) { GetFieldText(NameFields::TaxCode, out); }

void CName::GetCurrency(StringPtr out) { GetFieldText(NameFields::Currency, out); }

void CName::MakeNextCode() {
  Str255 code = {0};
  GetFieldText(NameFields::Code, code);
  // The suggestion starts from the current code. With the default services the same text comes
  // back and the code does not change.
  const std::string next = NameServices().SuggestCodeForName(PStrToString(code));
  CToPStr(next.c_str(), code);
  Stash(NameFields::Code, code);
}

// ---- CName: aging ----

void CName::SetBucket(std::int16_t field, double amount) {
  Money48 money;
  // An amount that DoubleToMoney cannot convert leaves the old bucket in place.
  if (DoubleToMoney(amount, money)) StoreMoneyValue(FieldBytes(field), money);
  // Adds up the stored fields, not the argument, so DBalance agrees with what the buckets really
  // hold. 10, 0, 25 and 100 give 135. It has to follow the store above.
  const double balance = GetNumber(NameFields::D90Plus) + GetNumber(NameFields::D60Plus) +
                         GetNumber(NameFields::D30Plus) + GetNumber(NameFields::DCurrent);
  if (DoubleToMoney(balance, money)) StoreMoneyValue(FieldBytes(NameFields::DBalance), money);
}

void CName::SetD90Plus(double amount) { SetBucket(NameFields::D90Plus, amount); }
void CName::SetD60Plus(double amount) { SetBucket(NameFields::D60Plus, amount); }
void CName::SetD30Plus(double amount) { SetBucket(NameFields::D30Plus, amount); }
void CName::SetDCurrent(double amount) { SetBucket(NameFields::DCurrent, amount); }

void CName::AddToAgingBalance(double amount, std::int16_t cycle) {
  // With the document at cycle 7, an amount of cycle 7 has age 0 and goes to DCurrent, cycle 6 to
  // D30Plus and cycle 5 to D60Plus. Every other age goes to D90Plus.
  const int age = int(NameServices().AgingCycle()) - int(cycle);
  const std::int16_t bucket = age == 0   ? NameFields::DCurrent
                              : age == 1 ? NameFields::D30Plus
                              : age == 2 ? NameFields::D60Plus
                                         : NameFields::D90Plus;
  // Amounts below the tolerance count as zero and leave the type alone, so a name is not made a
  // customer by a rounding remainder.
  if (std::fabs(amount) >= kMoneyTolerance) WriteLittle16(FieldBytes(NameFields::CustomerType), kCustomerOrSupplier);
  // Going through SetBucket brings DBalance up to date as well.
  SetBucket(bucket, GetNumber(bucket) + amount);
}

void CName::AddToCreditorBalance(double amount) {
  Money48 money;
  // The creditor side has this one amount and no total to recompute. A sum that cannot be
  // converted leaves CCurrent as it was.
  if (DoubleToMoney(GetNumber(NameFields::CCurrent) + amount, money)) {
    StoreMoneyValue(FieldBytes(NameFields::CCurrent), money);
  }
  if (std::fabs(amount) >= kMoneyTolerance) WriteLittle16(FieldBytes(NameFields::SupplierType), kCustomerOrSupplier);
}

// ---- CName: contacts ----

void CName::OwnContactImage(int which, ContactImage& image) {
  // An empty vector grows to a full image of zeros, so fields without a pair in the table, such as
  // Order, read as 0.
  if (image.size() != ContactImageSize()) image.resize(ContactImageSize(), 0);
  const TableDescriptor& contacts = ContactsTable();
  for (const OwnContactField& pair : kOwnContactFields) {
    const std::int16_t from = which == 0 ? pair.first : pair.second;
    // Passes the length of the Contacts field as the limit, because the name's own field may have
    // a different length.
    CopyFieldValue(Field(from), FieldBytes(from), ImageField(image, pair.image), contacts.fields[pair.image].length);
  }
}

bool CName::FirstContactMatches(std::uint32_t mask) {
  // Mask 0 falls to the first contact, so a caller that asks for no role still gets one. The role
  // field has 16 bits, so kFirstContactMask can never match it by chance and needs its own test.
  return (ReadLittle16(FieldBytes(NameFields::Role)) & mask) != 0 || (mask & kFirstContactMask) != 0 || mask == 0;
}

bool CName::SecondContactMatches(std::uint32_t mask) {
  // Unlike the first contact, this one does not match mask 0.
  return (ReadLittle16(FieldBytes(NameFields::Role2)) & mask) != 0 || (mask & kSecondContactMask) != 0;
}

std::vector<ContactImage> CName::ContactPersons(std::uint32_t mask) {
  std::vector<ContactImage> persons;
  // Without a role bit no sub-table record can match, so masks of 0 or of the two special bits
  // alone skip the search.
  if ((mask & 0xFFFF) == 0) return persons;
  // Contact persons link to the name's SequenceNumber, as every sub-table does.
  const std::uint32_t owner = selection->CurrentSequenceNumber();
  CSelection* contacts = NameServices().MakeSelection(kContactsTable);
  StObjectDisposer disposer(&contacts);
  if (contacts->Search(kSearchNew, ContactsFields::ParentSeq, kRelationEqual, std::intptr_t(owner)) != noErr) {
    return persons;
  }
  for (std::int32_t i = 0; i < contacts->Count(); ++i) {
    ContactImage image(ContactImageSize(), 0);
    // A record that cannot be loaded is left out and the rest are still returned.
    if (!contacts->LoadRecordAt(i, image.data())) continue;
    if ((ContactImageRole(image) & mask) != 0) persons.push_back(std::move(image));
  }
  // Stable, so persons with equal Order keep the order in which the search delivered them.
  std::stable_sort(persons.begin(), persons.end(),
                   [](const ContactImage& a, const ContactImage& b) { return ImageOrder(a) < ImageOrder(b); });
  return persons;
}

// Each contact is tested once against the whole mask, so one that holds several of the wanted
// roles still appears a single time.
std::vector<ContactImage> CName::MatchingContacts(std::uint32_t mask) {
  std::vector<ContactImage> contacts;
  if (FirstContactMatches(mask)) OwnContactImage(0, contacts.emplace_back());
  if (SecondContactMatches(mask)) OwnContactImage(1, contacts.emplace_back());
  for (ContactImage& person : ContactPersons(mask)) contacts.push_back(std::move(person));
  return contacts;
}

bool CName::GetContactForMask(std::uint32_t mask, ContactImage& image) {
  // Follows the order of MatchingContacts but stops at the first hit, so the Contacts table is
  // searched only when neither of the name's own contacts matches.
  if (FirstContactMatches(mask)) {
    OwnContactImage(0, image);
    return true;
  }
  if (SecondContactMatches(mask)) {
    OwnContactImage(1, image);
    return true;
  }
  std::vector<ContactImage> persons = ContactPersons(mask);
  if (persons.empty()) {
    // A zeroed image of full size, rather than an empty one, lets the caller read its fields as
    // empty texts and role 0.
    image.assign(ContactImageSize(), 0);
    return false;
  }
  image = std::move(persons.front());
  return true;
}

std::string CName::ContactLines(std::uint32_t mask) {
  std::string lines;
  for (const ContactImage& contact : MatchingContacts(mask)) {
    for (std::int16_t field : kContactLineFields) {
      lines += ContactImageText(contact, field);
      // Empty fields still get their separator, so each contact adds seven tabs and one line feed
      // and the columns stay aligned.
      lines += field == ContactsFields::Memo ? '\n' : '\t';
    }
  }
  return lines;
}

std::string CName::ContactEmails(std::uint32_t mask, bool detailed) {
  std::string emails;
  for (const ContactImage& contact : MatchingContacts(mask)) {
    // Skipped before the separator is added: of three contacts whose second has no address, the
    // result is "first, third" without a doubled comma.
    if (ContactImageText(contact, ContactsFields::Email).empty()) continue;
    if (!emails.empty()) emails += ", ";
    emails += EmailEntry(contact, detailed);
  }
  return emails;
}

std::string CName::ContactEmailsDetailed(std::uint32_t mask) { return ContactEmails(mask, true); }

// ---- The shared name record ----

namespace {

CName& SharedName() {
  // Stops here when no record is installed, so the functions below can use the reference without a
  // check of their own.
  if (!sSharedName) BV_FAIL("no shared name record");
  return *sSharedName;
}

}  // namespace

void GetNamePaymentDetails(std::int16_t method, StringPtr first, StringPtr second, StringPtr third) {
  CName& name = SharedName();
  // The caller has to read the three outputs by the same method number: `first` is the expiry for
  // a card and the bank for any other method.
  if (method == kCreditCardPaymentMethod) {
    name.GetFieldText(NameFields::CreditCardExpiry, first);
    name.GetFieldText(NameFields::CreditCardName, second);
    name.GetFieldText(NameFields::CreditCardNum, third);
    return;
  }
  name.GetFieldText(NameFields::Bank, first);
  name.GetFieldText(NameFields::BankBranch, second);
  name.GetFieldTextMax(NameFields::AccountName, third, 64);
}

void SetNameContact2(ConstStr255Param text) {
  CName& name = SharedName();
  // Writes to the buffer directly, past CName::Stash, with 39 as the limit for the text. The
  // shared record must already hold the right name.
  name.PutFieldText(name.RecordData(), NameFields::Contact2, text, 39);
}

void SetNameEmail(ConstStr255Param text) {
  CName& name = SharedName();
  name.PutFieldText(name.RecordData(), NameFields::eMail, text, 139);
}

void SetNameEmail2(ConstStr255Param text) {
  CName& name = SharedName();
  // Uses the same limit of 139 as the first address, so both fields take equally long texts.
  name.PutFieldText(name.RecordData(), NameFields::eMail2, text, 139);
}
