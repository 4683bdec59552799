// Reference-number sequences (the next invoice, receipt, journal, cheque number ...), the
// pool of numbers handed out and given back unused, the code-suffix increment shared with
// name and account code suggestions, and the shared document variables of server documents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "storage/field_codec.h"

// Longest reference text, and longest job code.
constexpr std::size_t kReferenceMax = 11;
constexpr std::size_t kJobCodeMax = 9;

// A sequence's two-letter code as stored: the first character in the high byte.
constexpr std::uint16_t RefCode(const char (&code)[3]) { return TwoCharCode(code[0], code[1]); }

// The fields of the document globals that the sequences and shared variables use. Digit
// settings: 0 for any number of digits, else the number of digits less 2.
struct ReferenceGlobals {
  std::int32_t bkCounter = 1;
  std::int32_t jnCounter = 1;
  std::int32_t jnCounterCopy = 1;  // the second journal counter
  std::string ap, ci, cr, rt, di, so, jb;  // jb at most 9 bytes, the others at most 11
  std::uint8_t salesInvoiceDigits = 0;
  std::uint8_t receiptDigits = 0;
  std::uint8_t debtorReceiptDigits = 0;
  std::uint8_t salesOrderDigits = 0;
  std::uint8_t purchaseInvoiceDigits = 0;
  bool receiptsSynchronised = false;
  bool ordersSynchronised = false;
  std::uint8_t nameCodeWidth = 5;
  std::int16_t gstCycleNum = 0;
  std::int32_t gstCycleEndDate = 0;
  std::uint16_t agingCycle = 0;
};

// Names and values of one server request or reply, as they travel: by name, or in the
// order a request sends them.
using ServerParams = std::map<std::string, std::string>;
using OrderedServerParams = std::vector<std::pair<std::string, std::string>>;

// What the sequences need of the document and the server connection. The default answers
// a local document whose globals live in the process; a server or document subsystem
// installs its own. Used from the main thread.
class MReferenceServices {
 public:
  virtual ~MReferenceServices() = default;
  // The open document's globals.
  virtual ReferenceGlobals& Globals();
  // A server document is open.
  virtual bool IsServerClient() { return false; }
  // Sends request op with params (in name order) and fills reply; false when the request
  // failed.
  virtual bool ServerRequest(std::int32_t op, const ServerParams& params, ServerParams* reply);
  // The same with the parameters in the order given.
  virtual bool ServerRequestInOrder(std::int32_t op, const OrderedServerParams& params, ServerParams* reply);
  // A request the server works on for a while: the program waits with a progress window
  // showing message (string list 136). The default sends it as any other.
  virtual bool LongServerRequest(std::int32_t op, const ServerParams& params, ServerParams* reply,
                                 std::int16_t progressMessage) {
    (void)progressMessage;
    return ServerRequest(op, params, reply);
  }
  // Writes a global area of a local document (0: all of them).
  virtual void WriteGlobalArea(std::int16_t area) { (void)area; }
  // A batch of numbers begins or ends (StReferenceBatch, nested): services that hand out
  // a copy of the document's globals may keep it through the batch, neither reading nor
  // writing the document for each number, and write it back as the outermost ends.
  virtual void BeginBatch() {}
  virtual void EndBatch() {}

 private:
  ReferenceGlobals mGlobals;
};

// Installs services (null: the default); the caller keeps them alive while installed.
void SetReferenceServices(MReferenceServices* services);
MReferenceServices& ReferenceServices();

// While one lives, the sequences are handed out from the globals as the batch first read
// them and written back to the document once, as the outermost ends (the write pass of an
// import): every way out, an exception's too, since what was written with the numbers
// stays. With BV_POSTING_FAST_PATHS=0 each number reads and writes the document's globals.
class StReferenceBatch {
 public:
  StReferenceBatch();
  ~StReferenceBatch();
  StReferenceBatch(const StReferenceBatch&) = delete;
  StReferenceBatch& operator=(const StReferenceBatch&) = delete;

 private:
  MReferenceServices* mServices = nullptr;  // null: the switch was off
};

// ---- Handing out and giving back ----
// The next number of sequence which (for CP/CQ of bank account bank) in out.
std::string& AllocateReferenceNumber(std::uint16_t which, std::string& out, const std::string& bank = "");
// Moves the sequence on without reading it.
void AdvanceReferenceSequence(std::uint16_t which, const std::string& bank = "");
// Gives back a number that was not used: the sequence steps back, else it is pooled.
void ReleaseReferenceNumber(std::uint16_t which, const std::string& ref, const std::string& bank = "");
// Steps the sequence back to ref when ref was the last number issued.
bool GiveBackReferenceNumber(std::uint16_t which, const std::string& ref, const std::string& bank = "");
// Takes the newest pooled number of the sequence into out; false when there is none.
bool TakeReleasedReferenceNumber(std::uint16_t which, std::string& out, const std::string& bank = "");
// The sequence continues from ref; false (logged) when ref does not end in a digit.
bool SetReferenceSequence(std::uint16_t which, const std::string& ref, const std::string& bank = "");
// Empties the pool (tests, closing a document).
void ClearReleasedReferencePool();

// ---- Local sequences ----
void ReadReferenceSequence(std::uint16_t which, std::string& out, const std::string& bank = "");
void StoreReferenceSequence(std::uint16_t which, const std::string& ref, const std::string& bank = "");
void StepReferenceSequence(std::uint16_t which, const std::string& bank, bool noSync);
// The BK or JN counter; any other code is a broken invariant.
std::int32_t NextReferenceNumber(std::uint16_t which);
// Whether ref has the form of the sequence's current value up to its first digits.
bool ReferenceFitsSequence(std::uint16_t which, const std::string& ref, const std::string& bank = "");
// Brings the sequences up to date with jobs and with transactions from sequence number first.
void ResyncReferenceSequences(std::uint32_t first);

// ---- Cheque numbers of bank accounts (CP manual, CQ printed) ----
void AdvanceChequeNumber(std::uint16_t which, const std::string& bank);
void StoreChequeNumber(std::uint16_t which, const std::string& bank, const std::string& number);

// ---- Code texts ----
// Increments the number in text (in place), keeping what surrounds it; pad 0 keeps the
// width, else the number gets pad + 2 digits. Returns the number found.
std::int64_t IncrementCodeSuffix(std::string& text, std::int32_t pad, bool forced, std::int32_t increment);
// Rewrites the trailing number of text with digits digits (0: plain decimal).
void SetReferenceNumberDigits(std::string& text, std::int32_t digits);
// Digits at the end of text.
std::int32_t TrailingDigitCount(const std::string& text);
// A name code beginning with stem that no name has yet.
std::string& SuggestCodeForName(const std::string& stem, std::string& out);

// ---- Shared variables ----
std::int32_t GetSharedVariable(const std::string& name);
void SetSharedVariable(const std::string& name, std::int32_t value);
// Reads the variables the list names into the globals (server documents); returns the
// list, or empty on a local document.
std::string RefreshSharedVariables(const std::string& list);
// Writes the variables the list names from the globals (server), or all global areas.
void PublishSharedVariables(const std::string& list);
