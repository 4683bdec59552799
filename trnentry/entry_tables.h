// The fixed texts transaction entry shares: the tab titles of the transaction window's tab
// control, the field-option menu lists, the condition fields of auto-allocation rules and a
// few other labels. Each is one object for the whole program, so that code that must know
// which list a control shows compares addresses (TitlesAre). Read-only.
#pragma once

#include <array>
#include <string>

// Tab titles of the transaction window (";" between the tabs).
inline const std::string kJournalKindTitles = "General;Make;Break;WriteOff;Create;Revalue;Transfer";
inline const std::string kAccountItemTitles = "By Account;By Item";
inline const std::string kPaymentTitles = "By Account;By Item;Payment on Invoice";
inline const std::string kItemsTitle = "Items";
inline const std::string kOrderLineTitles = "All Order Lines;Backorders";

// Field-option menus (pairs of a choice and its opposite).
inline const std::string kFieldEntryOptionsAll =
    "Tab Into;Don't Tab Into;Remember Value;Clear Each Time;Custom Validation...;No Validation";
inline const std::string kFieldEntryOptionsNoValidation = "Tab Into;Don't Tab Into;Remember Value;Clear Each Time";
inline const std::string kFieldEntryOptionsTabOnly = "Tab Into;Don't Tab Into";
inline const std::string kFieldValidationOptions = "Custom Validation...;No Validation";

// Condition fields of auto-allocation rules: the five the rule editor walks, in its order,
// and the Contra condition that stands after them.
inline const std::array<std::string, 6> kRuleFieldNames = {"NameOrMemo", "Memo", "Name", "Ref", "Amount", "Contra"};

inline const std::string kStockLocationsTitle = "Stock Locations";
inline const std::string kUnallocatedTitle = "Unallocated";

// Whether a tab control's list is that list (the same object, not an equal text).
inline bool TitlesAre(const std::string* shown, const std::string& list) { return shown == &list; }
