/*
 * Holds at most one reference number for a window's number field. A non-empty mNumber is the sole
 * record that a number is out, so each way of ending the holding empties it and a repeated call
 * releases nothing twice. BankChanged overwrites mNumber without releasing it, which is why
 * BankSwitched hands back first.
 */
#include "banking/cheque_number_allocator.h"

#include "accounting/detail_lines.h"
#include "accounting/reference_numbers.h"
#include "books/payment_methods.h"
#include "records/field_numbers.h"
#include "storage/field_codec.h"

void MChequeNumberAllocator::Bind(const std::string& sequence) {
  mBound = true;
  // Code reads characters 0 and 1, so a sequence of another length becomes "xx".
  mSequence = sequence.size() == 2 ? sequence : kNoSequence;
  mBank.clear();
  mNumber.clear();
}

std::uint16_t MChequeNumberAllocator::Code() const { return TwoCharCode(mSequence[0], mSequence[1]); }

bool MChequeNumberAllocator::BankChanged(const std::string& bank, std::string& shown) {
  if (UsesNoSequence()) return false;
  // Kept because a release must name the bank the number was drawn for.
  mBank = CutCharacters(bank, AccountTextMax::Code);
  AllocateReferenceNumber(Code(), mNumber, mBank);
  mNumber = CutCharacters(mNumber, kReferenceMax);
  shown = mNumber;
  return true;
}

int MChequeNumberAllocator::HandBackIfUnchanged(const std::string& fieldText) {
  if (UsesNoSequence() || mNumber.empty()) return 0;
  if (!SameCaseless(CutCharacters(fieldText, kReferenceMax), mNumber)) return 1;
  ReleaseReferenceNumber(Code(), mNumber, mBank);
  mNumber.clear();
  return 0;
}

bool MChequeNumberAllocator::BankSwitched(const std::string& fieldText, const std::string& bank, std::string& shown) {
  if (!mBound) return false;
  HandBackIfUnchanged(fieldText);
  return BankChanged(bank, shown);
}

void MChequeNumberAllocator::FieldLeft(const std::string& fieldText) {
  if (!mBound || mNumber.empty() || fieldText == mNumber) return;
  // Released under mBank, the bank it was drawn for.
  if (!UsesNoSequence()) ReleaseReferenceNumber(Code(), mNumber, mBank);
  mNumber.clear();
}

void MChequeNumberAllocator::Commit(const std::string& fieldText) {
  if (UsesNoSequence() || mNumber.empty() || fieldText != mNumber) return;
  // Taking the number moved its sequence on already (locally and on a server): the number now
  // belongs to the transaction, and a later cancel must not hand it back.
  mNumber.clear();
}
