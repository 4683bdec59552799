// The reference-number allocator of the windows that create numbered payments (the creditor
// cheque run, funds transfers, order processing): the number shown beside the bank-account
// popup is taken from its sequence when the bank is chosen and handed back when it goes
// unused (the user types another number, switches bank, or cancels), so sequences keep no
// gaps. The sequences themselves are the accounting engine's (reference_numbers.h).
//
// States: Empty (no number held) -> Holding (BankChanged) -> Empty again when the number is
// handed back (HandBackIfUnchanged, FieldLeft). A held number that is used stays with the
// transaction made; the caller completes the use (Commit, or setting the sequence itself).
#pragma once

#include <cstdint>
#include <string>

// "xx": the window draws no numbers from a sequence.
constexpr char kNoSequence[] = "xx";

// Bound to one window's number field through the texts the window passes in: the window shows
// what BankChanged answers and hands its field's current text to the other operations. Main
// thread.
class MChequeNumberAllocator {
 public:
  // Binds the allocator: sequence "CQ" printed cheques of a bank, "CP" manual cheques of a
  // bank, "AP" electronic payments, "xx" none. Unbound, every operation does nothing.
  void Bind(const std::string& sequence);
  bool IsBound() const { return mBound; }

  // The bank popup's choice changed to bank (empty: none chosen): takes a number for the
  // sequence and bank (a handed-back one first) and returns it for the number field; with
  // "xx" nothing is taken and the field is left as it is (the answer is then false).
  bool BankChanged(const std::string& bank, std::string& shown);
  // Hands the held number back when the field still shows it (letter case ignored): 0. A
  // field showing another number keeps the held number and answers non-zero; nothing held
  // answers 0 and does nothing.
  int HandBackIfUnchanged(const std::string& fieldText);
  // A switch of bank: the number shown goes back unless typed over, then a number of the new
  // bank's sequence (BankChanged).
  bool BankSwitched(const std::string& fieldText, const std::string& bank, std::string& shown);
  // The user left the field: a typed number other than the held one is used instead, so the
  // held one goes back and is forgotten.
  void FieldLeft(const std::string& fieldText);
  // The window accepted with the held number still shown: the number is used. Taking it moved
  // the sequence on already, so the use only ends the holding (moving the sequence again
  // would leave a gap).
  void Commit(const std::string& fieldText);

  const std::string& Bank() const { return mBank; }
  const std::string& Number() const { return mNumber; }
  const std::string& Sequence() const { return mSequence; }

 private:
  std::uint16_t Code() const;
  bool UsesNoSequence() const { return !mBound || mSequence == kNoSequence; }

  bool mBound = false;
  std::string mSequence = kNoSequence;
  std::string mBank;
  std::string mNumber;
};
