// The header of a credit note written against an invoice (a write-off or a prompt-payment
// discount): an invoice of the same kind with a negative Gross, for the same name, referenced
// as the invoice followed by "-".
#pragma once

#include <cstdint>
#include <string>

#include "foundation/dates.h"

class CTransaction;

struct SCreditNoteHeader {
  std::string kind;     // "DI" or "CI"
  std::string contra;   // the control account (at most 7 characters)
  std::string ourRef;   // the invoice's; the note's is this followed by "-"
  std::string theirRef;
  std::string nameCode;
  std::string description;
  std::string analysis;  // at most 9 characters
  Date1904 date = 0;     // TransDate
  std::int16_t period = 0;
  double gross = 0;  // negative for an invoice's note
};

// Clears note and fills its header: Type kind + "I", Contra, OurRef, TheirRef, TransDate,
// Gross (through WGross), DueDate today, Period, NameCode, ToFrom (the name's Name),
// Description and Analysis.
void FillCreditNoteHeader(CTransaction& note, const SCreditNoteHeader& header);
