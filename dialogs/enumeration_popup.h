// The payment-method fields as popups: the transaction's PaymentMethod (table 5, field 34)
// and a name's PaymentMethod and ReceiptMethod (table 10, fields 50 and 88) hold a method
// 0-9. Popup entry 1 is "None" (0), entry 2 a separator, entries 3-11 methods 1-9: Cash,
// the document's word for cheque, Electronic, Credit Card and the document's own names of
// methods 5-9 ("Method n" when unnamed). Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class CPopup;

// The item list of an enumerated field's popup; none for any other field.
std::optional<std::string> EnumerationPopupItems(std::int16_t table, std::int16_t field);
// The name of a value of an enumerated field; "" for another field or a value outside 0-9
// (0 has no name).
std::string EnumerationName(std::int16_t table, std::int16_t field, std::int32_t value);
// The popup entry of a value: 1 for 0, value + 2 otherwise. For the transaction's method
// and a name's receipt method; another field is a broken invariant.
std::int16_t EnumerationToMenuItem(std::int16_t table, std::int16_t field, std::int32_t value);
// The value of a popup entry: 0 for entries 1 and 2, entry - 2 otherwise. For the three
// enumerated fields; another is a broken invariant.
std::int16_t MenuItemToEnumeration(std::int16_t table, std::int16_t field, std::int16_t entry);
// Appends the names of methods 5 to 9 to a popup (after the entries its owner put first).
void FillPaymentMethodPopup(CPopup& popup);
