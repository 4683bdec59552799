// Small vocabularies defined with the schema that other parts show: the names of an import
// map's option bits (data/tables/import_option_names.tsv), the built-in names of the nine
// payment methods (payment_method_names.tsv) and the prefixes of the record commands' menu
// captions that list windows set (menu_caption_prefixes.tsv).
#pragma once

#include <cstdint>
#include <string>

// Bits of an import options word that have a name (0 to 8).
constexpr int kImportOptionBits = 9;
// The name of option bit n, or "" outside 0 to 8.
std::string ImportOptionName(int bit);
// The names of the set bits among 0 to 7 in bit order, joined by ", " (bit 8 is not listed):
// what the import report's "Options:" line shows.
std::string ImportOptionNamesText(std::uint16_t options);

// The built-in name of payment method 1 to 9 ("Cash" ... "Method 9"), "" for any other.
std::string BuiltInPaymentMethodName(std::int32_t method);

// The record commands whose captions a list window sets to the kind of record it lists.
enum class MenuCaptionKind { kNew, kModify, kDelete, kDuplicate, kView };
// The caption's prefix, ending in a space ("&New ", "&Modify ", "Dele&te ", "&Duplicate ",
// "&View ").
const std::string& MenuCaptionPrefix(MenuCaptionKind kind);
// The Modify command's prefix: "&View " when the document may not be changed.
const std::string& ModifyCaptionPrefix(bool writable);
