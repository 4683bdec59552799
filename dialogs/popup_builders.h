// Popup and menu entries taken from the document: the values of a field over a record's
// selection, the stock locations, the company's contact line, and the contact-role popups
// with ticks on the roles a mask holds. Record texts are added as literal entries (a ";"
// in one does not split it). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/menus.h"

class CPopup;
class CRecord;

// Menu commands of stock locations: this plus the menu's item count before the addition.
constexpr std::int32_t kStockLocationCommandBase = 1999999000;

// The field's text of each record of the record's selection, in its order, ";"-joined.
std::string JoinFieldValues(CRecord& record, std::int16_t field);
// Appends the field's text of each record of the selection to the popup.
void FillPopupFromSelection(CRecord& record, std::int16_t field, CPopup& popup);

// The item codes of the list "Stock Locations" (empty codes left out), in code order.
std::string StockLocationCodes();
void FillStockLocationPopup(CPopup& popup);
void AppendStockLocationsToMenu(Hmenu menu);

// The company's name, then (each only when not empty) the separator and the first and
// second address lines, and ". Ph. " and the phone (the phone alone when nothing comes
// before it); at most 255 bytes.
std::string GetCompanyContactLine(const std::string& separator);

// Appends the document's role names to the popup.
void FillRolesPopup(CPopup& popup);
// Entry 1 names the mask's roles ("None Specified" for none); entries 3 on are the roles,
// ticked when the mask holds them. An empty popup is filled first.
void SetRolesPopup(CPopup& popup, std::uint16_t mask);
// The text of a role entry with or without the tick (a previous tick removed).
std::string TickedRole(const std::string& entry, bool ticked);
