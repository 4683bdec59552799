// The typing history of the transaction window's To and Description fields: a text typed
// there is remembered for the kind of the transaction's type ("t=ex" for purchase invoices,
// payments and purchase orders, "t=jn" for journals, "t=in" for the rest), and while the
// user types, the texts remembered for that kind drop down under the field as the code
// fields' choices do. Both follow the "Show auto-fill dropdowns" preference. The texts live
// in the special caches of the code lookup cache (dialogs/code_cache.h) for as long as the
// document is open. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CXEditText;

enum class TypingHistory : int { kDescription = 0, kToFrom = 1 };

// Whether the document offers and keeps a typing history.
bool TypingHistoryOn();
// Remembers a text typed for a transaction of the type (a description that begins with a
// digit is not remembered; a text already there, in any letter case, is not added again).
void RememberTyped(TypingHistory history, const std::string& text, std::uint16_t type);
// Opens, updates or closes the dropdown of the field's history as the user types.
void OfferTypingHistory(CXEditText& field, TypingHistory history, std::uint16_t type);
