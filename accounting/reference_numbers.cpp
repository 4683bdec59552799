// Reference-number sequences over the document globals, the released-number pool, the
// code-suffix increment and the shared document variables.
#include "accounting/reference_numbers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>
#include <utility>
#include <vector>

#include "accounting/posting_fast_paths.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "storage/schema.h"

namespace {

// These codes pick a sequence, and some share one: PO uses CI's number and QU uses SO's, so
// stepping either moves both.
constexpr std::uint16_t kAP = RefCode("AP"), kBK = RefCode("BK"), kCI = RefCode("CI"), kCP = RefCode("CP"),
                        kCQ = RefCode("CQ"), kCR = RefCode("CR"), kDI = RefCode("DI"), kJB = RefCode("JB"),
                        kJN = RefCode("JN"), kPO = RefCode("PO"), kQU = RefCode("QU"), kSO = RefCode("SO"),
                        kRT = RefCode("RT");

constexpr std::uint16_t kChequesSynchronised = 0x10;
// Eleven nines, as many digits as a reference has bytes. SplitSuffix reads a larger run as 0,
// which also covers runs too long for 64 bits, since strtoull returns its maximum for them.
constexpr std::uint64_t kLargestNumber = 99999999999ULL;

MReferenceServices gDefaultServices;
// Not owned, and never null: SetReferenceServices turns null into the default. G() asks it at each
// call, so the code below reaches the globals of whichever service is installed.
MReferenceServices* gServices = &gDefaultServices;
const ProcessStateReset kResetReferenceServices([] { gServices = &gDefaultServices; });

ReferenceGlobals& G() { return gServices->Globals(); }
bool OnServer() { return gServices->IsServerClient(); }

// ---- Text helpers ----

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The first bytes of text, at most max, never ending inside a UTF-8 sequence.
std::string Cut(const std::string& text, std::size_t max) {
  if (text.size() <= max) return text;
  // text[end] is the first byte dropped. While it is a UTF-8 continuation byte the cut falls
  // inside a character, so it moves back to where that character starts: with max 11 and a
  // two-byte character at offsets 10 and 11, 10 bytes remain.
  std::size_t end = max;
  while (end > 0 && (std::uint8_t(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

bool SortsBefore(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; }

// Texts travel to the server as two hex digits a byte, so "A7" goes as "4137". FromHex undoes this
// and ignores an odd last digit.
std::string Hex(const std::string& text) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : text) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

std::string FromHex(const std::string& hex) {
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out += char(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
  return out;
}

// Zero counts as no digits because SplitSuffix leaves all its zeros in the prefix. Going from 0 to
// 1 then counts as growth and uses up one zero: "A00" becomes "A01", not "A001".
std::int32_t DigitCount(std::uint64_t n) { return n == 0 ? 0 : std::int32_t(std::to_string(n).size()); }

// The trailing number of text: prefix (everything before the run plus its leading zeros),
// its value, and whether the run starts the text.
struct Suffix {
  std::string prefix;
  std::uint64_t value = 0;
  bool bare = false;
};

// "INV0042" gives prefix "INV00" and value 42; "007" gives prefix "00", value 7 and bare. Leading
// zeros stay in the prefix, so a caller can keep the width or drop them. Zeros alone, or no
// digits, give value 0.
Suffix SplitSuffix(const std::string& text) {
  std::size_t start = text.size();
  while (start > 0 && IsDigit(text[start - 1])) --start;
  std::size_t firstSignificant = start;
  while (firstSignificant < text.size() && text[firstSignificant] == '0') ++firstSignificant;
  Suffix s;
  s.prefix = text.substr(0, std::min(firstSignificant, kReferenceMax));
  const std::string run = text.substr(firstSignificant);
  s.value = run.empty() ? 0 : std::strtoull(run.c_str(), nullptr, 10);
  if (s.value > kLargestNumber) s.value = 0;
  s.bare = start == 0;
  return s;
}

// value zero-filled to width digits; a width below 1 (a stem longer than its code width)
// writes plain decimal rather than a space-padded number.
std::string Digits(std::uint64_t value, std::int32_t width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%0*llu", int(std::clamp(width, 0, 20)), static_cast<unsigned long long>(value));
  return buffer;
}

// Run on a prefix before a fixed-width number is added. Otherwise the old leading zeros would
// stand in front of the new ones, and "INV00" with 42 at five digits would read "INV0000042".
void DropTrailingZeros(std::string& text) {
  while (!text.empty() && text.back() == '0') text.pop_back();
}

// Re-pads a reference to a digit setting (0 leaves it unchanged).
std::string Repadded(std::string text, std::uint8_t setting) {
  // A setting is the digit count less 2, as for the pad of IncrementCodeSuffix: setting 3 asks for
  // five digits.
  if (setting != 0) SetReferenceNumberDigits(text, setting + 2);
  return text;
}

void Increment(std::string& text, std::uint8_t setting) { IncrementCodeSuffix(text, setting, false, 1); }

std::uint16_t Filed(std::uint16_t which) {
  // Releasing and taking both map their code through here, so they meet in the pool. With orders
  // synchronised a released sales order number can go out again as a DI number; PO and CI share
  // theirs in any case.
  if (which == kSO && G().ordersSynchronised) return kDI;
  if (which == kPO) return kCI;
  return which;
}

// ---- Records ----

// A text as a stored text field (length byte first), for searches.
std::vector<unsigned char> StoredText(const std::string& value) {
  std::vector<unsigned char> stored(256, 0);
  stored[0] = std::uint8_t(std::min<std::size_t>(value.size(), 255));
  std::memcpy(stored.data() + 1, value.data(), stored[0]);
  return stored;
}

std::string Text(CRecord& record, std::int16_t field) {
  Str255 text;
  record.GetFieldText(field, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

std::int32_t Number(CRecord& record, std::int16_t field) { return std::atoi(Text(record, field).c_str()); }

void SetText(CRecord& record, std::int16_t field, const std::string& value) {
  record.Stash(field, StoredText(value).data());
}

// Selects the records whose text field is related to value; the count.
std::int32_t SelectByText(CRecord& record, std::int16_t field, const std::string& value,
                          std::int16_t relation = kRelationEqual) {
  const std::vector<unsigned char> stored = StoredText(value);
  record.Selection()->SearchField(kSearchNew, field, relation, stored.data(), nullptr);
  return record.Selection()->Count();
}

// Whether a record of the table has that code (codeField: the table's Code field).
bool CodeInUse(std::int16_t table, std::int16_t codeField, const std::string& code) {
  OwnedRecord record = NewRecordOnSelection(table);
  return SelectByText(*record, codeField, code) > 0;
}

// The positions of the selection, newest record (highest SequenceNumber) first.
std::vector<std::int32_t> NewestFirst(CRecord& record) {
  const std::int16_t sequenceField = AccountFields::SequenceNumber;  // a header field of every table
  std::vector<std::pair<std::int64_t, std::int32_t>> order;
  // Records that fail to load are left out, so the result can be shorter than the selection, or
  // empty. Sequence numbers are compared as numbers, since as text 10 would sort before 9.
  for (std::int32_t i = 0; i < record.Selection()->Count(); ++i)
    if (record.LoadAt(i)) order.emplace_back(std::atoll(Text(record, sequenceField).c_str()), i);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::int32_t> positions;
  for (const auto& entry : order) positions.push_back(entry.second);
  return positions;
}

// The cheque number of the bank account (CP manual, CQ printed); empty without one account.
std::string ChequeNumber(std::uint16_t which, const std::string& bank) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  // No account with this code, or more than one, gives an empty number; ChangeChequeNumber changes
  // nothing in that case.
  if (SelectByText(*account, AccountFields::Code, bank) != 1 || !account->LoadAt(0)) return "";
  return Text(*account, which == kCP ? AccountFields::ManualChequeNumber : AccountFields::PrintedChequeNumber);
}

// Increments (number null) or sets the cheque number which of the account bank, carrying
// it to the other number when the account keeps one sequence.
void ChangeChequeNumber(std::uint16_t which, const std::string& bank, const std::string* number) {
  OwnedRecord account = NewRecordOnSelection(kAccountTable);
  if (SelectByText(*account, AccountFields::Code, bank) != 1) return;
  account->Selection()->GoToFirst();
  // The lock comes before the number is read, so the increment starts from the stored value and no
  // other change can slip in between.
  StLockedRecord lock(*account);  // reads the account locked
  const bool printed = which == kCQ;
  const std::int16_t own = printed ? AccountFields::PrintedChequeNumber : AccountFields::ManualChequeNumber;
  const std::int16_t other = printed ? AccountFields::ManualChequeNumber : AccountFields::PrintedChequeNumber;
  // Each number has its own digit setting. With 4 for this one and 1 for the other, "000123" steps
  // to "000124" here, and a synchronised account stores "124" for the other.
  const auto ownDigits = std::uint8_t(Number(*account, printed ? AccountFields::PrintedChequeNumDigits : AccountFields::ManualChequeNumDigits));
  const auto otherDigits = std::uint8_t(Number(*account, printed ? AccountFields::ManualChequeNumDigits : AccountFields::PrintedChequeNumDigits));
  std::string value = number ? *number : Text(*account, own);
  if (!number) Increment(value, ownDigits);
  SetText(*account, own, value);
  if (std::uint16_t(Number(*account, AccountFields::Flags)) & kChequesSynchronised)
    SetText(*account, other, Repadded(value, otherDigits));
  account->Unlock();
}

// ---- The pool ----

struct Released {
  std::uint16_t which;
  std::string ref;
  std::string bank;
};
// Held in memory and searched from the back, so the number released last goes out first.
std::vector<Released> gReleasedReferencePool;  // newest last
const ProcessStateReset kResetReferencePool([] { gReleasedReferencePool.clear(); });

// Cheque numbers (manual and printed alike) belong to their bank account.
bool SameSequence(const Released& entry, std::uint16_t which, const std::string& bank) {
  return entry.which == which && ((which != kCP && which != kCQ) || SameIgnoringCase(entry.bank, bank));
}

// ---- Server requests ----

ServerParams SequenceParams(std::uint16_t which, const std::string& bank) {
  return {{"which", std::to_string(which)}, {"bank", Hex(bank)}};
}

std::string ReplyText(const ServerParams& reply, const char* name) {
  const auto found = reply.find(name);
  if (found == reply.end()) {
    LogMessage("[ERROR] response missing: expected %s", name);
    return "";
  }
  // 510 hex digits are 255 bytes, the longest text a length byte can describe. A missing or
  // overlong reply reads as an empty text.
  if (found->second.size() > 510) {
    LogMessage("[ERROR] overlength response");
    return "";
  }
  return FromHex(found->second);
}

// A missing value reads as 0 without a log entry, and GiveBackReferenceNumber takes that as a
// refusal.
std::int32_t ReplyNumber(const ServerParams& reply, const char* name) {
  const auto found = reply.find(name);
  return found == reply.end() ? 0 : std::int32_t(std::strtol(found->second.c_str(), nullptr, 10));
}

// prefix and the counter in at least six digits, zero-filled (a negative one "-" and five),
// as printf's "%06ld" writes it, without the format's parsing at every number handed out.
void CounterText(const char (&prefix)[3], std::int32_t counter, std::string& out) {
  const bool negative = counter < 0;
  // Widened to 64 bits before the sign is changed, because the smallest 32-bit number has no
  // positive counterpart in 32 bits. After "JN", 42 reads "JN000042" and -42 reads "JN-00042".
  const std::uint64_t magnitude = negative ? std::uint64_t(-std::int64_t(counter)) : std::uint64_t(counter);
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, magnitude).ptr;
  const std::size_t count = std::size_t(end - digits);
  const std::size_t width = negative ? 5 : 6;
  out.assign(prefix, 2);
  if (negative) out += '-';
  if (count < width) out.append(width - count, '0');
  out.append(digits, count);
}

// The number after a journal reference's two letters, as atoi reads it but held to the
// counter's 32 bits (a longer number reads as the nearest end, never as undefined).
std::int32_t CounterFrom(const std::string& ref) {
  if (ref.size() < 3) return 0;
  const long long number = std::strtoll(ref.c_str() + 2, nullptr, 10);
  return std::int32_t(std::clamp<long long>(number, INT32_MIN, INT32_MAX));
}

// A 32-bit counter's next value: past its largest it goes round to its smallest, as the
// stored counter does, rather than overflowing.
std::int32_t CounterAfter(std::int32_t counter) { return std::int32_t(std::uint32_t(counter) + 1u); }

// Synchronised text sequences: where one is stored, the joined ones follow.
void StoreText(std::uint16_t which, const std::string& ref) {
  // Two groups can be joined: CR with RT, and DI with the order number of SO and QU and the job
  // code. Joined sequences get the text without re-padding, cut for the job code. Other codes
  // change nothing.
  ReferenceGlobals& g = G();
  const std::string text = Cut(ref, kReferenceMax);
  if (which == kCR || which == kRT) {
    (which == kCR ? g.cr : g.rt) = text;
    if (g.receiptsSynchronised) (which == kCR ? g.rt : g.cr) = text;
  } else if (which == kDI || which == kSO || which == kQU || which == kJB) {
    if (which == kJB) g.jb = Cut(text, kJobCodeMax);
    if (which == kDI) g.di = text;
    if (which == kSO || which == kQU) g.so = text;
    if (g.ordersSynchronised) {
      g.di = text;
      g.so = text;
      g.jb = Cut(text, kJobCodeMax);
    }
  }
}

void StepJobSequence(bool noSync) {
  ReferenceGlobals& g = G();
  std::string candidate = Cut(g.jb, kJobCodeMax);
  bool reset = false;
  do {
    const std::string before = candidate;
    IncrementCodeSuffix(candidate, 0, false, 1);
    // The increment can outgrow the job code's length, or change nothing, as with "J5-A", whose 5
    // stands between a prefix and a trailer. Either way counting starts again at 1; without the
    // second test the loop could try one code for ever.
    if (candidate.size() > kJobCodeMax || candidate == before) {
      candidate = "0000001";
      reset = true;
    }
  } while (CodeInUse(kJobTable, JobFields::Code, candidate));
  g.jb = candidate;
  // After a restart the joined sequences are left alone, or invoices and orders would be thrown
  // back to 1 as well.
  if (!noSync && !reset && g.ordersSynchronised) g.di = g.so = candidate;
}

}  // namespace

ReferenceGlobals& MReferenceServices::Globals() { return mGlobals; }

bool MReferenceServices::ServerRequest(std::int32_t, const ServerParams&, ServerParams*) {
  // This base has no connection, so a request through it fails. Code that can run on a local
  // document tests OnServer() first, as RefreshSharedVariables does before calling
  // GetSharedVariable.
  BV_FAIL("Request made over closed connection");
}

bool MReferenceServices::ServerRequestInOrder(std::int32_t op, const OrderedServerParams& params,
                                              ServerParams* reply) {
  return ServerRequest(op, ServerParams(params.begin(), params.end()), reply);
}

// The pointer is kept but not owned, so a service must stay alive for as long as it is installed.
void SetReferenceServices(MReferenceServices* services) { gServices = services ? services : &gDefaultServices; }
MReferenceServices& ReferenceServices() { return *gServices; }

StReferenceBatch::StReferenceBatch() {
  if (!gFastPaths.posting) return;
  // The service is remembered, so the batch ends on the one it began on even if another is
  // installed meanwhile.
  mServices = gServices;
  mServices->BeginBatch();
}

StReferenceBatch::~StReferenceBatch() {
  if (mServices) mServices->EndBatch();
}

// ---- Handing out and giving back ----

std::string& AllocateReferenceNumber(std::uint16_t which, std::string& out, const std::string& bank) {
  // A released number goes out before the sequence moves. The sequence itself holds the next
  // number to give, not the last one given: with the journal counter at 42 the caller gets
  // "JN000042" and the counter goes to 43.
  if (TakeReleasedReferenceNumber(which, out, bank)) return out;
  if (!OnServer()) {
    ReadReferenceSequence(which, out, bank);
    StepReferenceSequence(which, bank, false);
    return out;
  }
  ServerParams reply;
  // Cleared first, so a failed request leaves an empty reference and not the caller's old text.
  out.clear();
  if (gServices->ServerRequest(63, SequenceParams(which, bank), &reply)) out = Cut(ReplyText(reply, "number"), 255);
  return out;
}

void AdvanceReferenceSequence(std::uint16_t which, const std::string& bank) {
  if (!OnServer()) return StepReferenceSequence(which, bank, false);
  ServerParams reply;
  gServices->ServerRequest(63, SequenceParams(which, bank), &reply);
}

void ReleaseReferenceNumber(std::uint16_t which, const std::string& ref, const std::string& bank) {
  which = Filed(which);
  // Stepping the sequence back is tried first, so the number given last leaves no gap and no pool
  // entry. Any other number waits in the pool.
  if (GiveBackReferenceNumber(which, ref, bank)) return;
  gReleasedReferencePool.push_back({which, Cut(ref, kReferenceMax), Cut(bank, 7)});
}

bool GiveBackReferenceNumber(std::uint16_t which, const std::string& ref, const std::string& bank) {
  if (OnServer()) {
    ServerParams params = SequenceParams(which, bank);
    params["number"] = Hex(ref);
    ServerParams reply;
    return gServices->ServerRequest(66, params, &reply) && ReplyNumber(reply, "ok") != 0;
  }
  // Finds out by trial whether ref was the last number given: it is stored, stepped once and
  // compared with the old position. With the sequence at "INV0043", "INV0042" steps to it and
  // becomes the position again. "INV0040" steps to "INV0041", so the old position is put back and
  // the answer is false.
  std::string old, stepped;
  ReadReferenceSequence(which, old, bank);
  StoreReferenceSequence(which, ref, bank);
  StepReferenceSequence(which, bank, false);
  ReadReferenceSequence(which, stepped, bank);
  const bool last = SameIgnoringCase(stepped, old);
  StoreReferenceSequence(which, last ? ref : old, bank);
  return last;
}

bool TakeReleasedReferenceNumber(std::uint16_t which, std::string& out, const std::string& bank) {
  which = Filed(which);
  for (auto entry = gReleasedReferencePool.rbegin(); entry != gReleasedReferencePool.rend(); ++entry) {
    if (!SameSequence(*entry, which, bank)) continue;
    out = Cut(entry->ref, kReferenceMax);
    // A reverse iterator's base() is the element after the one it names, so it is moved on once
    // first to make erase hit the matched entry.
    gReleasedReferencePool.erase(std::next(entry).base());
    return true;
  }
  return false;
}

bool SetReferenceSequence(std::uint16_t which, const std::string& ref, const std::string& bank) {
  if (ref.empty() || !IsDigit(ref.back())) {
    LogMessage("[ERROR] Refnum sequence change to non-numeric ref ignored: %s", ref.c_str());
    return false;
  }
  if (OnServer()) {
    ServerParams params = SequenceParams(which, bank);
    params["number"] = Hex(ref);
    ServerParams reply;
    gServices->ServerRequest(79, params, &reply);
  } else {
    StoreReferenceSequence(which, ref, bank);
  }
  std::string dropped;
  // Pooled numbers of this sequence are dropped, because AllocateReferenceNumber would hand them
  // out ahead of the new number.
  while (TakeReleasedReferenceNumber(which, dropped, bank)) {
  }
  return true;
}

void ClearReleasedReferencePool() { gReleasedReferencePool.clear(); }

// ---- Local sequences ----

void ReadReferenceSequence(std::uint16_t which, std::string& out, const std::string& bank) {
  ReferenceGlobals& g = G();
  if (which == kBK || which == kJN) {
    CounterText(which == kBK ? "BK" : "JN", which == kBK ? g.bkCounter : g.jnCounter, out);
  } else if (which == kCP || which == kCQ) {
    out = ChequeNumber(which, bank);
  } else if (which == kJB) {
    // The seed goes into the globals and not just into out, so that a step that follows has a
    // number to work on.
    if (g.jb.empty()) g.jb = "000001";
    out = g.jb;
  } else if (which == kAP) {
    out = g.ap;
  } else if (which == kCI || which == kPO) {
    out = g.ci;
  } else if (which == kCR) {
    out = g.cr;
  } else if (which == kRT) {
    out = g.rt;
  } else if (which == kDI) {
    out = g.di;
  } else if (which == kSO || which == kQU) {
    out = g.so;
  } else {
    return;
  }
  out = Cut(out, kReferenceMax);
}

void StoreReferenceSequence(std::uint16_t which, const std::string& ref, const std::string& bank) {
  ReferenceGlobals& g = G();
  if (which == kBK || which == kJN) {
    // Two letters or fewer carry no number, so the counter is left alone instead of falling to 0.
    if (ref.size() >= 3) (which == kBK ? g.bkCounter : g.jnCounter) = CounterFrom(ref);
  } else if (which == kAP) {
    g.ap = Cut(ref, kReferenceMax);
  } else if (which == kCI || which == kPO) {
    g.ci = Cut(ref, kReferenceMax);
  } else if (which == kCP || which == kCQ) {
    StoreChequeNumber(which, bank, ref);
  } else {
    StoreText(which, ref);
  }
}

void StepReferenceSequence(std::uint16_t which, const std::string& bank, bool noSync) {
  // noSync moves one sequence without taking the joined ones along. It has no effect on BK, JN,
  // AP, CI, PO and the cheque numbers, which have no such partner here.
  ReferenceGlobals& g = G();
  if (which == kBK) {
    g.bkCounter = CounterAfter(g.bkCounter);
  } else if (which == kJN) {
    g.jnCounter = CounterAfter(g.jnCounter);
  } else if (which == kAP) {
    // AP has no digit setting, so its present width is kept: "AP0099" has four digits, the pad is
    // 2, and IncrementCodeSuffix adds 2 back to write "AP0100". With two digits or fewer the pad
    // is 0.
    IncrementCodeSuffix(g.ap, std::max(TrailingDigitCount(g.ap) - 2, 0), false, 1);
  } else if (which == kCI || which == kPO) {
    Increment(g.ci, g.purchaseInvoiceDigits);
  } else if (which == kCP || which == kCQ) {
    AdvanceChequeNumber(which, bank);
  } else if (which == kCR) {
    Increment(g.cr, g.receiptDigits);
    // The other receipt sequence takes the same number in its own width, unlike the orders below,
    // which copy the text as it is.
    if (!noSync && g.receiptsSynchronised) g.rt = Repadded(g.cr, g.debtorReceiptDigits);
  } else if (which == kRT) {
    Increment(g.rt, g.debtorReceiptDigits);
    if (!noSync && g.receiptsSynchronised) g.cr = Repadded(g.rt, g.receiptDigits);
  } else if (which == kDI || which == kSO || which == kQU) {
    std::string& own = which == kDI ? g.di : g.so;
    Increment(own, which == kDI ? g.salesInvoiceDigits : g.salesOrderDigits);
    if (!noSync && g.ordersSynchronised) {
      (which == kDI ? g.so : g.di) = own;
      g.jb = Cut(own, kJobCodeMax);
    }
  } else if (which == kJB) {
    StepJobSequence(noSync);
  }
}

std::int32_t NextReferenceNumber(std::uint16_t which) {
  if (which == kBK) return G().bkCounter;
  if (which == kJN) return G().jnCounter;
  BV_FAIL("NextReferenceNumber: no counter for this code");
}

bool ReferenceFitsSequence(std::uint16_t which, const std::string& ref, const std::string& bank) {
  static const std::uint16_t kCompared[] = {kAP, kCI, kPO, kQU, kSO, kRT, kCR, kDI, kJN, kCP, kCQ};
  if (std::find(std::begin(kCompared), std::end(kCompared), which) == std::end(kCompared)) return true;
  std::string current;
  ReadReferenceSequence(which, current, bank);
  const std::size_t shorter = std::min(current.size(), ref.size());
  // Letters must agree up to the first position where both texts hold a digit; from there they may
  // differ. Against "INV0043", "INV0900" fits and "CRN0043" fails at its first letter. The last
  // byte of the shorter text is not compared. For JN a difference is passed over, so a journal
  // reference fits in every case.
  for (std::size_t i = 0; i + 1 < shorter; ++i) {
    if (IsDigit(current[i]) && IsDigit(ref[i])) return true;
    if (current[i] != ref[i] && which != kJN) return false;
  }
  return true;
}

void ResyncReferenceSequences(std::uint32_t first) {
  ReferenceGlobals& g = G();
  {
    OwnedRecord job = NewRecordOnSelection(kJobTable);
    job->Selection()->SelectAll();
    if (job->Selection()->Count() > 0) {
      const std::vector<std::int32_t> newest = NewestFirst(*job);
      if (!newest.empty() && job->LoadAt(newest.front())) {
        g.jb = Cut(Text(*job, JobFields::Code), kJobCodeMax);
        // The newest job's code counts as the last one used, and is stepped to a free one. noSync
        // keeps this from touching the invoice and order numbers, which the transactions below
        // settle.
        StepReferenceSequence(kJB, "", true);
      }
    }
  }
  OwnedRecord trans = NewRecordOnSelection(kTransactionTable);
  trans->Selection()->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationAtLeast,
                             std::intptr_t(first));
  const std::int16_t refField = TransactionFields::OurRef;
  const std::int16_t typeField = TransactionFields::Type;
  const std::int16_t methodField = TransactionFields::PaymentMethod;
  // Follows a text sequence with ref unless ref sorts before it (or, when asked, does not
  // fit it or ends in "-").
  auto follow = [&](std::uint16_t which, const std::string& ref, bool mustFit, bool refuseDash) {
    // A reference level with the position or beyond it is stored and stepped once, so the sequence
    // ends one past it. An older reference that sorts before the new position is then skipped.
    // mustFit keeps references of another style from taking the sequence over.
    std::string current;
    ReadReferenceSequence(which, current);
    if (SortsBefore(ref, current) || (mustFit && !ReferenceFitsSequence(which, ref)) ||
        (refuseDash && ref.back() == '-'))
      return;
    StoreReferenceSequence(which, ref);
    StepReferenceSequence(which, "", false);
  };
  for (std::int32_t position : NewestFirst(*trans)) {
    if (!trans->LoadAt(position)) continue;
    const std::string ref = Text(*trans, refField);
    const std::string type = Text(*trans, typeField);
    if (ref.empty() || type.size() < 2) continue;
    const std::uint16_t code = RefCode({type[0], type[1], 0});
    if (code == kQU || code == kSO) {
      follow(kSO, ref, true, false);
    } else if (code == kJN && ref.size() >= 2 && (ref[1] == 'K' || ref[1] == 'N' || ref[1] == 'S')) {
      // Journals are compared as numbers, and the reference's second letter picks the counter: K
      // goes to bkCounter, N and S to jnCounter. With jnCounter at 43, "JN000050" moves it to 51.
      const std::int32_t number = CounterFrom(ref);
      std::int32_t& counter = ref[1] == 'K' ? g.bkCounter : g.jnCounter;
      if (number >= counter) counter = CounterAfter(number);
      if (ref[1] != 'K') g.jnCounterCopy = g.jnCounter;
    } else if (code == kCP) {
      // A CP transaction counts only with C as its third type letter and payment method 3, and
      // then it moves AP; the accounts' cheque numbers are not touched.
      if (type.size() == 3 && type[2] == 'C' && Number(*trans, methodField) == 3) follow(kAP, ref, false, true);
    } else if (code == kCR) {
      follow(type.size() == 3 && type[2] == 'D' ? kRT : kCR, ref, true, true);
    } else if (code == kDI) {
      follow(kDI, ref, true, true);
    } else if (code == kCI || code == kPO) {
      follow(kCI, ref, true, true);
    }
  }
  trans->Selection()->Clear();
}

// ---- Cheque numbers ----

void AdvanceChequeNumber(std::uint16_t which, const std::string& bank) { ChangeChequeNumber(which, bank, nullptr); }

void StoreChequeNumber(std::uint16_t which, const std::string& bank, const std::string& number) {
  ChangeChequeNumber(which, bank, &number);
}

// ---- Code texts ----

std::int64_t IncrementCodeSuffix(std::string& text, std::int32_t pad, bool forced, std::int32_t increment) {
  // Returns the number found before the step. Text after the last digit is kept as a trailer:
  // without a pad, "INV0042-A" steps to "INV0043-A".
  std::string cleaned;
  for (char c : Cut(text, kReferenceMax))
    if (std::uint8_t(c) >= 32) cleaned += c;
  std::size_t lastDigit = cleaned.size();
  while (lastDigit > 0 && !IsDigit(cleaned[lastDigit - 1])) --lastDigit;
  const std::string trailer = cleaned.substr(lastDigit);
  const Suffix s = SplitSuffix(cleaned.substr(0, lastDigit));
  // A number from 1 to 31 between a prefix and a trailer is not stepped: "JOB12-A" stays as it is
  // and 12 is returned. A caller that loops until the text is free must allow for this, as
  // StepJobSequence does.
  if (s.value >= 1 && s.value <= 31 && !s.prefix.empty() && !trailer.empty()) {
    text = cleaned;
    return std::int64_t(s.value);
  }
  std::string prefix = s.prefix;
  if (pad != 0) DropTrailingZeros(prefix);
  text = prefix;
  if (s.value != 0 || s.bare || forced) {
    const std::uint64_t next = std::uint64_t(std::max<std::int64_t>(std::int64_t(s.value) + increment, 0));
    std::string number = pad != 0 ? Digits(next, pad + 2) : std::to_string(next);
    // A number that gains a digit uses up one leading zero, so the length holds: "INV099" becomes
    // "INV100", not "INV0100". With a pad, Digits sets the width instead.
    if (pad == 0 && !prefix.empty() && prefix.back() == '0' && DigitCount(next) > DigitCount(s.value))
      prefix.pop_back();
    if (prefix.size() + number.size() > kReferenceMax)
      number.resize(prefix.size() < kReferenceMax ? kReferenceMax - prefix.size() : 0);
    // A trailer never carries the reference past its 11 bytes.
    text = Cut(prefix + number + trailer, kReferenceMax);
  }
  return std::int64_t(s.value);
}

void SetReferenceNumberDigits(std::string& text, std::int32_t digits) {
  const Suffix s = SplitSuffix(text);
  std::string prefix = Cut(s.prefix, kReferenceMax);
  if (digits != 0) DropTrailingZeros(prefix);
  // With no number there is nothing to pad, and when digits were asked for the zeros are gone too:
  // "A00" becomes "A".
  if (s.value == 0) {
    text = prefix;
    return;
  }
  const std::string number = digits != 0 ? Digits(s.value, digits) : std::to_string(s.value);
  // Here the stem gives way and the number stays whole: "ABCDEFGHI42" at five digits becomes
  // "ABCDEF00042".
  if (prefix.size() + number.size() > kReferenceMax)
    prefix = Cut(prefix, number.size() < kReferenceMax ? kReferenceMax - number.size() : 0);
  text = prefix + number;
}

std::int32_t TrailingDigitCount(const std::string& text) {
  std::int32_t count = 0;
  for (auto c = text.rbegin(); c != text.rend() && IsDigit(*c); ++c) ++count;
  return count;
}

std::string& SuggestCodeForName(const std::string& stem, std::string& out) {
  ReferenceGlobals& g = G();
  // The raised width is written back to the globals. With stem "SMI" and width 5, the first code
  // is "SMI00"; once "SMI07" exists, the next is "SMI08".
  if (g.nameCodeWidth < 5) g.nameCodeWidth = 5;
  const std::int32_t width = g.nameCodeWidth;
  const std::int16_t codeField = NameFields::Code;
  // The code of the highest name not above limit, or empty.
  auto highestUpTo = [&](const std::string& limit) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    std::string best;
    const std::int32_t count = SelectByText(*name, codeField, limit, kRelationAtMost);
    for (std::int32_t i = 0; i < count; ++i)
      if (name->LoadAt(i)) best = std::max(best, Text(*name, codeField));
    return best;
  };
  auto before = [](const std::string& code) { return std::int32_t(code.size()) - TrailingDigitCount(code); };
  // In ASCII "@" comes after the digits and before the letters, so "SMI07" lies below the limit
  // and "SMITH" above it.
  const std::string limit = Cut(stem, kReferenceMax) + "@";  // after the stem's numbered codes
  const std::string existing = highestUpTo(limit);
  if (!existing.empty() && existing.compare(0, stem.size(), stem) == 0 && IsDigit(existing.back())) {
    out = existing;
    // Forced, because a first code such as "SMI00" ends in zeros alone and would otherwise not
    // move on to "SMI01".
    IncrementCodeSuffix(out, width - before(out) - 2, true, 1);
  } else {
    out = Cut(stem, kReferenceMax);
    SetReferenceNumberDigits(out, width - before(out));
    while (std::int32_t(out.size()) < width && out.size() < kReferenceMax) out += '0';
  }
  if (!out.empty() && !CodeInUse(kNameTable, codeField, out)) return out;
  // Reached when the first suggestion is taken: the search starts again from the highest code up
  // to the stem filled with nines, here "SMI99", and steps until a code is free.
  std::string padded = Cut(stem, kReferenceMax);
  while (std::int32_t(padded.size()) < width && padded.size() < kReferenceMax) padded += '9';
  out = highestUpTo(padded);
  do {
    const std::int32_t m = before(out);
    // With fewer than two places left for digits the pad would turn negative, so the search stops
    // and the code is returned as it stands.
    if (width - m <= 1) break;
    IncrementCodeSuffix(out, width - m - 2, true, 1);
  } while (CodeInUse(kNameTable, codeField, out));
  return out;
}

// ---- Shared variables ----

std::int32_t GetSharedVariable(const std::string& name) {
  ServerParams reply;
  if (!gServices->ServerRequest(67, {{"name", name}}, &reply)) return 0;
  return ReplyNumber(reply, "value");
}

void SetSharedVariable(const std::string& name, std::int32_t value) {
  if (!OnServer()) return;
  ServerParams reply;
  gServices->ServerRequest(68, {{"name", name}, {"value", std::to_string(value)}, {"broadcast", "0"}}, &reply);
}

std::string RefreshSharedVariables(const std::string& list) {
  // An empty result tells the caller that the document is local and nothing was fetched; otherwise
  // the list comes back unchanged.
  if (!OnServer()) return "";
  ReferenceGlobals& g = G();
  // One group is handled per call, so a list that names both is taken as gst.
  // PublishSharedVariables tests in the same order.
  if (list.find("gst") != std::string::npos) {
    g.gstCycleNum = std::int16_t(GetSharedVariable("gstCycle"));
    g.gstCycleEndDate = GetSharedVariable("gstCycleEndDate");
  } else if (list.find("aging") != std::string::npos) {
    g.agingCycle = std::uint16_t(GetSharedVariable("aging"));
  }
  return list;
}

void PublishSharedVariables(const std::string& list) {
  // A local document has no server to tell, so the service is asked to write its global area
  // instead.
  if (!OnServer()) return gServices->WriteGlobalArea(0);
  const ReferenceGlobals& g = G();
  if (list.find("gst") != std::string::npos) {
    SetSharedVariable("gstCycle", g.gstCycleNum);
    SetSharedVariable("gstCycleEndDate", g.gstCycleEndDate);
  } else if (list.find("aging") != std::string::npos) {
    SetSharedVariable("aging", g.agingCycle);
  }
}
