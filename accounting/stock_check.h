// The stock check before an outgoing transaction posts, and the builder of items made from
// components (a bill of materials: the item's Build records). Items set to be built
// automatically are built at once when a sale would take them below zero: a build journal
// takes the components out of stock, puts the item in, and is posted inside the running
// posting. The Build Products window uses the same builder and component check.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "accounting/build_serials.h"
#include "foundation/dates.h"

class CProduct;
class CStringTable;

// Item Flags bits of building.
constexpr std::uint32_t kItemBuilt = 0x400;           // has Build records
constexpr std::uint32_t kItemBuiltAutomatically = 0x800;

// Most lines a build journal may have.
constexpr std::int32_t kMaxBuildJournalLines = 10000;

// For each entry of a transaction's stock table (made by its system lines) that takes
// stock out and leaves the item below zero, an item built automatically is built for the
// shortfall (at least its NormalBuildQty) on date at the entry's location; built is set
// when a build was posted. Other items are left to go negative. Entries of a location are
// examined when stock locations are in use, else entries of a whole item. An item of the
// table that no longer exists is a broken invariant (the stock pass made the entry from it).
// An entry the check leaves short (not built) is marked so in the table; the marks of an
// earlier check are cleared.
void CheckStockRequirements(CStringTable& stockTable, bool& built, Date1904 date);

// What the last CheckStockRequirements over the table left short, by item code as the
// lines name it: how far each item's stock would go below zero, summed over
// its locations when stock is kept by location.
std::map<std::string, double> RecordedShortages(const CStringTable& stockTable);

// Builds quantity of the item (rounded up to a whole multiple of MinBuildQty) on date at
// the location: writes the build journal and posts it. serials (may be null) supplies the
// serial and batch numbers of tracked items; without it a tracked item or component is not
// built. A missing component, a component without the account its line needs, a journal
// of more than kMaxBuildJournalLines lines or a journal that does not post writes nothing
// (the reason is logged) and answers false.
bool AutoBuild(Date1904 date, CProduct& item, double quantity, const std::string& location,
               BuildSerialList* serials);

// Whether the components in stock suffice to build quantity of the item (rounded up to
// MinBuildQty); buildable gets the largest quantity they allow (0 with a missing component)
// and limits the components that limit it: "code (SOH = n)" or "code (missing!)", joined by
// ", ". With serials, the rows the build needs are added to the list.
bool CheckBuildComponents(CProduct& item, double quantity, double& buildable, std::string& limits,
                          BuildSerialList* serials);
