// What the item window's parts (item_window.cpp, item_window_rules.cpp, item_window_save.cpp)
// share: the Product.Flags bits and item tables the window edits, the record and document
// setting helpers its rules and its save use, and the stock adjustment routines installed
// by SetInventoryAdjustmentRoutines. Main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "accounting/ledger_posting_records.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "recwin/item_window.h"

class CRecord;

namespace item_window_support {

using posting_records::SelectText;
using posting_records::ShortText;

inline constexpr std::int16_t kTransactionWindowForm = 20745;

// Product.Flags bits the window edits.
inline constexpr std::uint32_t kBuy = 1u << 1, kSell = 1u << 2, kStock = 1u << 3, kPurchAppend = 1u << 5,
                        kSalesAppend = 1u << 6, kReorder = 1u << 8, kMake = 1u << 10, kAuto = 1u << 11,
                        kBreakAdd = 1u << 15, kNoBuyUpdate = 1u << 22, kCount = 1u << 23, kSerial = 1u << 24,
                        kBatch = 1u << 25, kExpires = 1u << 26;
// Each check box and its bit (C_UPDATEBUY shows the inverse of its bit).
struct FlagBox {
  const char* item;
  std::uint32_t bit;
};
inline constexpr FlagBox kFlagBoxes[] = {{"C_BUY", kBuy},         {"C_SELL", kSell},     {"C_STOCK", kStock},
                                  {"C_PURCHAPPEND", kPurchAppend}, {"C_SALESAPPEND", kSalesAppend},
                                  {"C_REORDER", kReorder}, {"C_MAKE", kMake},     {"C_AUTO", kAuto},
                                  {"C_COUNT", kCount},     {"C_SERIAL", kSerial}, {"C_BATCH", kBatch},
                                  {"C_EXPIRES", kExpires}};

// The price fields in warning order, their warning icons, level, break and mode popup.
struct PriceField {
  const char* item;
  const char* warning;
  char level;
  int breakNumber;
  const char* mode;  // null: none of its own (the break prices)
  std::int16_t field;
};
inline const PriceField kPriceFields[] = {
    {"E_SELLPRICEA", "B_WA", 'A', 0, "M_MODEA", ProductFields::SellPrice},
    {"E_SELLPRICEB", "B_WB", 'B', 0, "M_MODEB", ProductFields::SellPriceB},
    {"E_SELLPRICEC", "B_WC", 'C', 0, "M_MODEC", ProductFields::SellPriceC},
    {"E_SELLPRICED", "B_WD", 'D', 0, "M_MODED", ProductFields::SellPriceD},
    {"E_SELLPRICEE", "B_WE", 'E', 0, "M_MODEE", ProductFields::SellPriceE},
    {"E_SELLPRICEF", "B_WF", 'F', 0, "M_MODEF", ProductFields::SellPriceF},
    {"E_SELLPRICEA1", "B_WA1", 'A', 1, nullptr, ProductFields::QtyBrkSellPriceA1},
    {"E_SELLPRICEB1", "B_WB1", 'B', 1, nullptr, ProductFields::QtyBrkSellPriceB1},
    {"E_SELLPRICEA2", "B_WA2", 'A', 2, nullptr, ProductFields::QtyBrkSellPriceA2},
    {"E_SELLPRICEB2", "B_WB2", 'B', 2, nullptr, ProductFields::QtyBrkSellPriceB2},
    {"E_SELLPRICEA3", "B_WA3", 'A', 3, nullptr, ProductFields::QtyBrkSellPriceA3},
    {"E_SELLPRICEB3", "B_WB3", 'B', 3, nullptr, ProductFields::QtyBrkSellPriceB3},
    {"E_SELLPRICEA4", "B_WA4", 'A', 4, nullptr, ProductFields::QtyBrkSellPriceA4},
    {"E_SELLPRICEB4", "B_WB4", 'B', 4, nullptr, ProductFields::QtyBrkSellPriceB4},
};
inline constexpr const char* kModePopups[] = {"M_MODEA", "M_MODEB", "M_MODEC", "M_MODED", "M_MODEE", "M_MODEF"};
inline constexpr const char* kBreakFields[] = {"E_BREAK1", "E_BREAK2", "E_BREAK3", "E_BREAK4"};
inline constexpr std::int16_t kBreakQuantityFields[] = {ProductFields::QtyBreak1, ProductFields::QtyBreak2,
                                                 ProductFields::QtyBreak3, ProductFields::QtyBreak4};
inline constexpr const char* kSellUnitLabels[] = {"T_SELLUNITB",  "T_SELLUNITC",   "T_SELLUNITD",     "T_SELLUNITE",
                                           "T_SELLUNITF",  "T_BUYUNITJC",   "T_MARGINUNIT1",   "T_MARGINUNIT2",
                                           "T_UNITRO",     "T_UNITX",       "T_UCONVERT2",     "T_UCONVERT_BUY",
                                           "T_UCONVERT_INV", "T_UCONVERT_BOM"};
inline constexpr const char* kPendingFigures[] = {"T_COMMITTEDL", "T_ORDEREDL", "T_COMMITTED", "T_ORDERED",
                                           "T_XFERL",      "T_XFER",     "X_L",         "T_EFFECTIVEL",
                                           "T_EFFECTIVE",  "T_PENDSOHL", "T_PENSOH"};
inline constexpr const char* kJobMisc = "JOB_MISC";
inline constexpr const char* kClasses = "PRTSO";  // the class popup's entries by first letter

// The text cut to at most n bytes, never inside a UTF-8 character.
std::string Cut(const std::string& text, std::size_t n);
// A code field's text before its first "@".
std::string BeforeAt(const std::string& text);
// The account part of an account-and-department code (before "-", at most 7 characters).
std::string AccountPart(const std::string& text);
// A numeric field of the record from a value, as its stored type asks.
void SetNumber(CRecord& record, std::int16_t field, double value);
// Whether a record of table has text in field.
bool Exists(std::int16_t table, std::int16_t field, const std::string& text);
// The account record of a code's account part, read into account; false when none.
bool FindAccount(const std::string& code, OwnedRecord& account);
// Whether the text, with "-" appended when it has none, names a ledger.
bool NamesLedger(const std::string& code);
// The name of the account (and department) of a code; "" for no code.
std::string AccountName(const std::string& code);
// The document's text, boolean and character settings, stored only where the document may
// be changed and only when they change.
std::string GlobalText(const char* slot);
void StoreGlobalText(const char* slot, const std::string& text);
void StoreBoolean(int index, bool on);
void StoreChar(int index, std::uint8_t value);
// A value in the number format.
std::string Number(std::int32_t format, double value);

// The routines SetInventoryAdjustmentRoutines installed (null until then).
InventoryAdjustmentAsk AskAdjustment();
InventoryAdjustmentCommit CommitAdjustment();

}  // namespace item_window_support
