// Posting effects on items and stock: a posted line's movement of an item's stock (its
// count, its Inventory record by location and serial or batch number), the buy price and
// cost a purchase leaves, a revaluation's new value, the stock valuation the system lines
// computed for the whole transaction, and reorder reminders for items that fell to their
// reorder level. Progressive posting calls these in that order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/types.h"

class CRecord;
class CStringTable;

// Item Flags bits that posting reads.
constexpr std::uint32_t kItemWarnAtReorder = 0x100;
constexpr std::uint32_t kItemKeepBuyPrice = 0x400000;
constexpr std::uint32_t kItemBatchTracked = 0x2000000;
// Detail Flags bit 11: the line moves no stock.
constexpr std::uint16_t kDetailNoStockMovement = 0x800;

// The slots of the items that reached their reorder level during one posting slice.
using ReorderList = std::vector<std::int32_t>;

// Selects the item of that code in product's selection and reads it; false unless exactly
// one item has the code.
bool FindItem(CRecord& product, ConstStr255Param code);

// Adds quantity to the item's Inventory record at location for the identifier (either may
// be empty), making one when none exists and quantity is not 0; a positive quantity with a
// date sets Expiry; a record left at zero is deleted unless the document keeps empty stock
// records. The record is read with a lock (a refusal throws DieException).
void AdjustStockAtLocation(std::uint32_t productSeq, ConstStr255Param identifier, ConstStr255Param location,
                           Date1904 date, double quantity);

// The item effects of one posted detail line with a StockCode (nothing without one): stock
// count or location and serial records, a purchase's buy price and unit cost, a
// revaluation's value. transaction is the posted transaction.
void PostItemLine(CRecord& transaction, CRecord& detail);

// After all lines: the new stock on hand and stock value of each item of the stock table
// (entries of item codes; entries of a code, tab and location are passed over), adding to
// reorder the slot of each warned item whose stock fell to its reorder level.
void ValueStock(CRecord& transaction, const CStringTable& stockTable, ReorderList& reorder);

// The reminder text of an item at its reorder level (at most 255 bytes).
std::string ReorderReminderText(CRecord& product);

// One reminder message, dated today, for each item of the list (none on a read-only
// document).
void PostReorderReminders(const ReorderList& reorder);
