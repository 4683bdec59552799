#include "dialogs/enumeration_popup.h"

#include "controls/popup.h"
#include "documents/global.h"
#include "foundation/failure.h"
#include "foundation/spelling.h"
#include "records/field_numbers.h"
#include "records/schema_tables.h"

namespace {

constexpr std::int32_t kFirstOwnMethod = 5;
constexpr std::int32_t kLastMethod = 9;

enum class Enumerated { kNone, kTransactionMethod, kNamePayment, kNameReceipt };

Enumerated Which(std::int16_t table, std::int16_t field) {
  if (table == kTransactionTable && field == TransactionFields::PaymentMethod) return Enumerated::kTransactionMethod;
  if (table == kNameTable && field == NameFields::PaymentMethod) return Enumerated::kNamePayment;
  if (table == kNameTable && field == NameFields::ReceiptMethod) return Enumerated::kNameReceipt;
  return Enumerated::kNone;
}

std::string OwnMethodName(std::int32_t method) {
  const std::string own = gGlobal->Text("payMeth" + std::to_string(method) + "Name");
  return own.empty() ? "Method " + std::to_string(method) : own;
}

// The names of methods 1 to 9; the transaction's popup calls method 3 "Electronic".
std::string MethodName(std::int32_t method, bool shortElectronic) {
  switch (method) {
    case 1: return "Cash";
    case 2: return ChequeWord(true);
    case 3: return shortElectronic ? "Electronic" : "Electronic [Direct Debit]";
    case 4: return "Credit Card";
    default: return OwnMethodName(method);
  }
}

}  // namespace

std::optional<std::string> EnumerationPopupItems(std::int16_t table, std::int16_t field) {
  const Enumerated which = Which(table, field);
  if (which == Enumerated::kNone) return std::nullopt;
  std::string items = "None;(-";
  for (std::int32_t method = 1; method <= kLastMethod; ++method)
    items += ";" + MethodName(method, which == Enumerated::kTransactionMethod);
  return items;
}

std::string EnumerationName(std::int16_t table, std::int16_t field, std::int32_t value) {
  if (Which(table, field) == Enumerated::kNone || value < 1 || value > kLastMethod) return {};
  return MethodName(value, false);
}

std::int16_t EnumerationToMenuItem(std::int16_t table, std::int16_t field, std::int32_t value) {
  const Enumerated which = Which(table, field);
  if (which != Enumerated::kTransactionMethod && which != Enumerated::kNameReceipt) BV_FAIL("enum");
  return value == 0 ? 1 : static_cast<std::int16_t>(value + 2);
}

std::int16_t MenuItemToEnumeration(std::int16_t table, std::int16_t field, std::int16_t entry) {
  if (Which(table, field) == Enumerated::kNone) BV_FAIL("enum");
  return entry <= 2 ? 0 : static_cast<std::int16_t>(entry - 2);
}

void FillPaymentMethodPopup(CPopup& popup) {
  for (std::int32_t method = kFirstOwnMethod; method <= kLastMethod; ++method) popup.AppendLiteralItem(OwnMethodName(method));
}
