/*
 * Rewrites a join value in place, choosing by source table and field first, then by destination. A
 * pair that no branch covers leaves the value as it came.
 */
#include "selection/join_value.h"

#include <cstring>

#include "records/schema_tables.h"

namespace {

constexpr std::int16_t kLedgerConcatField = 197;
constexpr std::int16_t kLedgerCodeField = 4;

// Position (1-based) of a "-" among the first 8 characters, 0 when there is none.
int SeparatorAt(ConstStr255Param v) {
  for (int i = 1; i <= v[0] && i <= 8; ++i)
    if (v[i] == '-') return i;
  return 0;
}

// Looks at the whole value, unlike SeparatorAt: a dash at position 9 counts here but is no
// separator there.
bool HasDash(ConstStr255Param v) { return std::memchr(v + 1, '-', v[0]) != nullptr; }

void Append(StringPtr v, const char* tail) {
  for (; *tail && v[0] < 255; ++tail) v[++v[0]] = static_cast<unsigned char>(*tail);
}

void CutAtSeparator(StringPtr v) {
  // For "1000-20" the dash is at 5, so the length byte becomes 4 and "1000" remains; without a
  // separator the value stays whole.
  if (const int at = SeparatorAt(v)) v[0] = static_cast<unsigned char>(at - 1);
}

// Fields that hold an account code with an optional department.
bool HoldsAccountAndDepartment(std::int16_t T, std::int16_t fs) {
  return (T == kDetailTable && fs == 6) || (T == kJobTable && fs == 15) ||
         (T == kProductTable && fs >= 13 && fs <= 15) || (T == kJobSheetTable && fs == 9);
}

}  // namespace

void AdjustJoinValue(StringPtr v, std::int16_t T, std::int16_t D, std::int16_t fs, std::int16_t fd) {
  if (T == kAccountTable && fs == 4) {
    // A ledger destination gets the bare account code, with no pattern added.
    if (D == kDetailTable) Append(v, "-@");
    else if (D != kLedgerTable) Append(v, "@");
    return;
  }
  if (!HoldsAccountAndDepartment(T, fs)) return;
  if (D == kAccountTable) {
    CutAtSeparator(v);
  } else if (D == kDetailTable) {
    if (!HasDash(v)) Append(v, "-@");
  } else if (D == kLedgerTable) {
    if (fd == kLedgerConcatField && !HasDash(v)) Append(v, "-@");
    else if (fd == kLedgerCodeField) CutAtSeparator(v);
  }
}
