// CPerson: the record object of table 12 Contacts, the contact persons of a name beyond
// its own two contacts (CContact is table 23 Memo). Its only rule of its own is the text
// of the Role field: the names of its role bits from the document's role list.
#pragma once

#include "records/record.h"

// A record of Contacts; owns what CRecord owns.
class CPerson : public CRecordOf<CPerson> {
 public:
  // Role (field 6) gives the ", "-separated names of its role bits; other fields as the
  // base.
  void GetFieldText(std::int16_t field, StringPtr text) override;
};
