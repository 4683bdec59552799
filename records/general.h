// CGeneral: the record object of table 2 General, the document's code lists: account
// categories, department classifications, department groups and the names of financial
// years, told apart by a one-character prefix stored in front of each code.
#pragma once

#include "records/record.h"

// A record of General; owns what CRecord owns, plus the prefix of the code list that the
// window using the object works on (the document's object starts with a blank there).
class CGeneral : public CRecordOf<CGeneral> {
 public:
  // The code-list prefixes and what they stand for.
  static constexpr unsigned char kCategoryPrefix = 'C';        // Category of accounts
  static constexpr unsigned char kClassificationPrefix = 'D';  // Classification of departments
  static constexpr unsigned char kGroupPrefix = 'S';           // Group of departmentalised accounts
  static constexpr unsigned char kYearNamePrefix = 'Y';        // name of a financial year
  // Longest code after its prefix.
  static constexpr int kCodeLength = 7;

  // Field 4 (Code): the stored code without its prefix character.
  void GetFieldText(std::int16_t field, StringPtr text) override;
  // Field 4 (Code): the object's prefix followed by the text cut to kCodeLength bytes (a
  // split UTF-8 sequence repaired).
  void Stash(std::int16_t field, ConstStr255Param text) override;
  // Not Code.
  bool StashesAsScanned(std::int16_t field) override;
  // Whether a General record window shows this record's code (without its prefix).
  bool IsOpenInWindow() override;
  // By the stored prefix: a category while no account has it as its Category and no window
  // shows it; a classification while no department has it; a group while no account has it
  // as its Group; any other code always. A search the engine refuses keeps the code.
  bool CanDelete() override;

  // The prefix that Stash puts in front of codes (a blank until a window sets one).
  unsigned char Prefix() const { return prefix; }
  void SetPrefix(unsigned char listPrefix) { prefix = listPrefix; }

 private:
  unsigned char prefix = ' ';
};

// Whether a record of the table has the text code in the field (letter case ignored), so
// the code is still in use. A search the engine refuses answers true: it proves nothing.
bool AnyRecordUsesCode(std::int16_t table, std::int16_t field, ConstStr255Param code);
