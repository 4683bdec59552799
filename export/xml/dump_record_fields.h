// The record fields of the conversion's dump: one element "_N" per field, N the field's
// number, so that a document of another schema reads them back by number. Every value is
// written so that it reads back to the same bytes: texts that XML cannot hold (control
// characters other than tab, CR and LF, trailing blanks) and codes that are not printable
// go as hexadecimal with hex="1"; doubles that "%lf" would round get every digit.
#pragma once

#include <string>

class CRecord;
class XMLWriter;

// How the fields of one dump are written. Long texts are the record's whole texts (with
// what an old record keeps in its string space); the old log-in record's e-mail is
// followed by its continuation.
struct DumpFieldOptions {
  bool fromVersion6 = false;  // texts that are not UTF-8 are Mac Roman (else repaired)
  bool withSecrets = false;   // else log-in passwords and card numbers are left out
  // A text that follows the field's own (an old detail line's description continued in its
  // transaction's string space); -1: none.
  std::int16_t continuedField = -1;
  std::string continuation;
};

// Writes the fields of the loaded record: every field but 0 (Slot), 3 (FREE), unnamed
// fillers and names beginning with '#'; numbers, dates and texts only when not zero or
// empty, codes, characters and bytes always, binary fields never.
void WriteDumpRecordFields(XMLWriter& writer, CRecord& record, const DumpFieldOptions& options);

// A text of the old document as the dump carries it, UTF-8: valid UTF-8 as it is, else
// converted from Mac Roman (fromVersion6) or with its malformed sequences repaired.
std::string DumpTextAsUTF8(std::string text, bool fromVersion6);

// The value texts of the dump (shared with the general data): "inf", "-inf", "%0.16f"
// below 1 in magnitude, "%lf" above, or every digit where those would round.
std::string DumpDoubleText(double value);
