// The calling interface of a bank payment-file format: five steps that the electronic
// payments driver calls in a fixed order (open, header, one per payment, trailer, close),
// each formatting text into the context's line buffer, which the driver then writes out.
// The records passed to the steps have fixed byte layouts (little-endian, 64-bit pointers,
// texts as pointers to length-prefixed strings), since the same five steps are published as
// the C functions Hello, WriteHeader, WritePayment, WriteTrailer and Goodbye (a sample format
// that writes lines ended by LF; no built-in format uses them and nothing loads formats
// from outside the program).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kPaymentLineBufferSize = 4000;

// One export's context; size 80.
struct PaymentFileContext {
  std::int16_t size;
  unsigned char* fileName;   // a Str255: the open step writes the suggested name here
  unsigned char batch[36];   // a length-prefixed text held in place (at most 31 bytes)
  std::uint32_t date;        // payment date, seconds since 1904
  char* line;                // kPaymentLineBufferSize bytes that every step formats into
  std::int16_t lineLength;   // bytes the step left in line; 0 nothing to write
  unsigned char* ourAccount; // our bank account number as typed
};

// Second argument of the header step; size 48.
struct PaymentHeaderInfo {
  std::int16_t size;
  unsigned char* ourAccount;
  unsigned char unused[8];
  std::uint32_t date;
  unsigned char* userId;   // the user identification number the bank gave us
  unsigned char* ourName;  // our name as the payees' statements show it
};

// Second argument of the payment step, built afresh for each payment; size 160. The rows
// that share a text point at one copy, so a step that cleans one cleans the others too.
struct PaymentInfo {
  std::int16_t size;
  unsigned char* ourName;
  unsigned char* ourRef;        // the payment's reference or cheque number
  unsigned char* nameCode;      // the payee's code
  unsigned char* analysis;
  unsigned char* toFrom;        // the payee name typed on the payment
  unsigned char* description;
  unsigned char* empty;
  unsigned char* payeeReference;  // the payee's TheirRef, or the description
  unsigned char* ourAccount;
  unsigned char* payeeAccount;
  double amount;                // in currency units
  std::uint32_t transDate;
  std::int32_t last;            // nonzero for the last payment of the selection
  unsigned char* payeeAccountName;
  unsigned char* payerParticulars;  // a second copy of the description
  unsigned char* payerCode;         // the payee's TheirRef, or our name
  unsigned char* payerReference;    // = ourRef
  unsigned char* payeeParticulars;  // = payerParticulars
  unsigned char* payeeCode;         // = nameCode
  unsigned char* payeeRef;          // = ourRef
};

// Second argument of the trailer step; size 2.
struct PaymentTrailerInfo {
  std::int16_t size;
};

static_assert(sizeof(void*) == 8 && offsetof(PaymentFileContext, batch) == 16 &&
              offsetof(PaymentFileContext, date) == 52 && offsetof(PaymentFileContext, line) == 56 &&
              offsetof(PaymentFileContext, lineLength) == 64 && offsetof(PaymentFileContext, ourAccount) == 72 &&
              sizeof(PaymentFileContext) == 80);
static_assert(offsetof(PaymentHeaderInfo, date) == 24 && offsetof(PaymentHeaderInfo, userId) == 32 &&
              sizeof(PaymentHeaderInfo) == 48);
static_assert(offsetof(PaymentInfo, amount) == 88 && offsetof(PaymentInfo, transDate) == 96 &&
              offsetof(PaymentInfo, last) == 100 && offsetof(PaymentInfo, payeeAccountName) == 104 &&
              offsetof(PaymentInfo, payeeRef) == 152 && sizeof(PaymentInfo) == 160);

// A step: the context and, for the record steps, the info record; 0 goes on (only the open
// step's answer is read: nonzero stops the export before a file is made).
using PaymentStep = std::int32_t (*)(PaymentFileContext* context, void* info);

extern "C" {
std::int32_t Hello(PaymentFileContext* context, void* info);
std::int32_t WriteHeader(PaymentFileContext* context, void* info);
std::int32_t WritePayment(PaymentFileContext* context, void* info);
std::int32_t WriteTrailer(PaymentFileContext* context, void* info);
std::int32_t Goodbye(PaymentFileContext* context, void* info);
}
