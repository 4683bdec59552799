// What the record exports may write and who may run them: the Exporting privilege that every
// export entry checks, and the fields (password hashes, card numbers) that no export writes
// in the clear (data/withheld_fields.tsv).
#pragma once

#include <cstdint>

#include "foundation/types.h"

// The result of an export refused for want of the Exporting privilege.
constexpr OSErr kExportRefusedErr = permErr;

// Whether the current user may export (privilege 45); a refusal is shown (logged when
// headless) and logged as "[ERROR] export refused: no Exporting privilege".
bool MayExport();

// Whether the field of the table is one that exports leave out (or write as SQL NULL);
// always false while an StKeepWithheldFields lives.
bool IsWithheldExportField(std::int16_t table, std::int16_t field);

// Lets the field writers write every field for a scope: only for the conversion of older
// documents, which reads its own dump back and must lose nothing. Main thread.
class StKeepWithheldFields {
 public:
  StKeepWithheldFields();
  ~StKeepWithheldFields();
  StKeepWithheldFields(const StKeepWithheldFields&) = delete;
  StKeepWithheldFields& operator=(const StKeepWithheldFields&) = delete;

 private:
  bool mSaved;
};
