// CProduct: the record object of table 13 Product, the items. Beside the record rules it
// carries the pricing of an item (price codes A to F, quantity breaks, markups on cost,
// discounts off price A, tax-inclusive prices), its cost and its stock by location in the
// Inventory table.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/types.h"
#include "records/record.h"

// Bits of Product.Flags.
constexpr std::uint32_t kProductStocked = 0x8;
constexpr std::uint32_t kProductProgressiveBreaks = 0x8000;
constexpr std::uint32_t kProductCountedStock = 0x800000;
constexpr std::uint32_t kProductSerialTracked = 0x1000000;
constexpr std::uint32_t kProductTracked = 0x3000000;  // serial or batch

// What items ask of the document: the user's privilege, stock locations, the home
// currency and today's rate of a currency. Defaults: deletion allowed, no locations, no
// home currency, rate 1. The document layer installs its own at open. Main thread.
class MProductServices {
 public:
  virtual ~MProductServices() = default;
  // Privilege 94 "Delete Products" (tested quietly) where privileges are in force.
  virtual bool MayDeleteProducts() { return true; }
  virtual bool StockLocationsInUse() { return false; }
  virtual std::string LocalCurrency() { return {}; }
  // The rate of the currency for the period of today (1 unit of home = rate units).
  virtual double CurrencyRateToday(ConstStr255Param) { return 1; }
};

MProductServices& ProductServices();
void SetProductServices(MProductServices* services);  // null restores the defaults

// A record of Product; owns what CRecord owns.
class CProduct : public CRecordOf<CProduct> {
 public:
  // ---- CRecord ----
  // Prices B to F and the break prices formatted as prices; others as the base.
  void GetFieldText(std::int16_t field, StringPtr text) override;
  // A search-and-replace may change only the bits 0xFFF381 of Flags: the flags are noted
  // before a change and the other bits put back after it.
  void BeforeFieldChange(std::int16_t field) override;
  void AfterFieldChange(std::int16_t field) override;
  std::uint16_t GetColour() override;
  // An empty Code is a broken invariant; Hash = Flags & 0xE; a tracked item drops 0x800,
  // a stocked item drops 0x800000.
  OSErr Write() override;
  // Units "ea", discount mode 1, conversion factor 1, job pricing 1, build quantities 1,
  // type P, no flags.
  void Clear() override;
  // Stock figures zeroed; StockTakeValue the cost price.
  void PrepareDuplicate() override;
  // Prices, factors, modes, Type and Colour (see the .cpp); others only in debug mode.
  bool AcceptsFieldText(std::int16_t field, ConstStr255Param text) override;
  // The privilege; a stocked item only with no stock (and no Inventory records when it is
  // tracked or locations are in use).
  bool CanDelete() override;
  bool IsOpenInWindow() override;

  // Description's bytes (at most 255) and their count.
  void GetDescription(unsigned char* bytes, std::uint16_t* length);
  // Category1-4 for n = 1-4 (cut to 15 bytes); another n does nothing.
  void SetCategory(ConstStr255Param text, std::int16_t n);

  // ---- Pricing ----
  // Break n (1 to 4); 0 means none and answers +infinity. Another n is a broken invariant.
  double RPriceBreak(std::int16_t n);
  // The unit price of the code for the quantity. kind 0: as stored; 1: without tax; 2: the
  // raw field (a markup or discount percentage). inclusive (may be null) tells whether the
  // kind-0 price includes tax.
  double GetSellPrice(char priceCode, std::int16_t kind, double quantity, bool* inclusive, bool progressiveAllowed);
  // Average cost; an item without stock bought in a foreign currency: the buy price per
  // selling unit at today's rate.
  double GetCostPrice();
  // Stock value per unit of a stocked P item with stock; else GetCostPrice.
  double GetUnitCost();
  // Today's rate of the default tax code of the sales account.
  double SalesTaxRate();

  // ---- Stock ----
  // What the item's Inventory records hold in ProductSeq: its SequenceNumber, the item's
  // for the life of the table (a slot is reused after a delete); stored documents link so.
  std::uint32_t InventoryLink();
  // A new selection of the item's Inventory records (empty when the search is refused).
  Owned<CSelection> InventoryRecords();
  // StockOnHand, or with locations in use the stock at the location (the unnamed one for
  // an empty location); null answers StockOnHand.
  double StockForLocation(const unsigned char* location);
  // The stocktake counts at the location: for an identifier beginning with "@" the sum over
  // every serial or batch number there, else the count of that one (0 when none). An empty
  // location answers the unnamed location's share of the item's total; without locations
  // in use the item's own figure.
  double StocktakeNewQtyForLocation(const unsigned char* location, const unsigned char* identifier);
  double StocktakeStartQtyForLocation(const unsigned char* location, const unsigned char* identifier);
  // Records a counted quantity at the location for the serial or batch number (writing its
  // Inventory record) and sets the item's StockTakeNewQty to the new total; the item itself
  // is not written. A number for an untracked item, or none for a tracked one, is logged
  // and refused (false, nothing changed).
  bool SetStocktakeQuantity(double quantity, const unsigned char* location, const unsigned char* identifier);
  // The stock of a batch at a location (its single Inventory record) less what the sales
  // orders other than leaveOut (0 for none) hold of it; 0 unless exactly one record matches.
  static double AvailableStockForBatch(std::uint32_t productSeq, const unsigned char* code,
                                       const unsigned char* batch, const unsigned char* location,
                                       std::uint32_t leaveOut);
  // Stock on hand (Count for a counted item, 0 unstocked) less unposted sales orders, plus
  // unposted purchase orders (in selling units) and stock journals. The unposted lines are
  // kept between calls until the Transaction or Detail table changes; null drops them and
  // answers 0.
  static double EffectiveStockOnHand(CProduct* product);
  // The item window's figures: StockOnHand less committed plus on order plus transfers, the
  // three given back when asked for, and in lines the unposted lines that count. historic
  // leaves in lines the item's posted lines and answers StockOnHand.
  double OrderAwareStock(double* committed, double* onOrder, double* transfers, CSelection* lines, bool historic,
                         bool includeUnposted);

 private:
  std::uint32_t Flags();
  double BreakPrice(std::int16_t base, std::int16_t firstBreakPrice, double quantity, bool progressive);
  // The Inventory field over the item's records at the location (see the stocktake
  // readers; a null identifier sums), or the item's own field without locations in use.
  double LocationFigure(std::int16_t inventoryField, std::int16_t productField, const unsigned char* location,
                        const unsigned char* identifier);
};

// Drops the unposted lines EffectiveStockOnHand keeps (the document closes).
void ForgetUnpostedStockLines();
