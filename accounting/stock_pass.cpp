/*
 * Costs the detail lines of a transaction in order, keeping running stock figures and summing cost
 * of sales by account. For a stocked item StockPass loads a copy of its figures, derives a signed
 * quantity and a unit cost from the transaction type, and has AverageCostMovement split the
 * movement into stock value and cost of sales. The copy is stored before the next line is read, so
 * a later line of the same item starts from the earlier one's result.
 */
#include "accounting/stock_pass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/system_lines.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/sub_file.h"
#include "records/transaction.h"

namespace {

// On-hand quantities smaller than this count as none, so no average is divided out of a rounding
// residue.
constexpr double kQuantityEpsilon = 0.00005;
// A smaller movement gets no unit cost from its net amount and leaves the item's cost and price
// figures alone.
constexpr double kMovingQuantity = 0.0001;
// Product.Flags bits read by the pass.
constexpr std::uint32_t kProductReturnAtTodaysRate = 0x4;
constexpr std::uint32_t kProductCostByDepartment = 0x20;
constexpr std::uint32_t kProductPurchaseUnconverted = 0x1000000;

// Copied byte for byte to and from a table value, so it must stay plain doubles of exactly the
// table's value width.
struct StockFigures {
  double figure[7] = {};
  double& operator[](int index) { return figure[index]; }
};
static_assert(sizeof(StockFigures) == kStockValueWidth);

// For these types a positive quantity leaves stock; for the others it comes in.
bool IsOutflow(std::uint16_t type) {
  return type == kTransDI || type == kTransCR || type == kTransQU || type == kTransSO;
}

// The table key: the text cut to the key area, never splitting a UTF-8 sequence.
void MakeKey(const std::string& text, std::int32_t width, StringPtr key) {
  // One byte of the width is for the length, so width 32 keeps 31 bytes. If byte 31 continues a
  // character, the cut moves back to that character's start.
  std::size_t length = std::min<std::size_t>(text.size(), std::size_t(width - 1));
  while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  CToPStr(text.substr(0, length).c_str(), key);
}

// One entry of the running stock table: read (or started from the item) and written back.
class StockEntry {
 public:
  // The figures are a private copy: changes reach the table only through Store. For an unknown key
  // they stay zero until Start is called.
  StockEntry(CStringTable& table, const std::string& key) : mTable(table) {
    MakeKey(key, kStockKeyWidth, mKey);
    mIndex = table.FindKey(mKey);
    if (mIndex >= 0) std::memcpy(&figures, table.ValueAt(mIndex), sizeof figures);
  }
  bool IsNew() const { return mIndex < 0; }
  // onHand is passed in because a location has its own count, while the value always comes from
  // the whole item. The figures not set here start at zero.
  void Start(CProduct& product, double onHand) {
    figures[kStockFigureValue] = product.GetNumber(ProductFields::StockValue);
    figures[kStockFigureOnHand] = onHand;
    figures[kStockFigureUnitCost] = product.GetCostPrice();
    figures[kStockFigureBuyPrice] = product.GetNumber(ProductFields::BuyPrice);
  }
  void Store() {
    // Looked up again because another entry may have been added since construction, as when the
    // item is stored before its location.
    mIndex = mTable.FindKey(mKey);
    if (mIndex >= 0) {
      mTable.SetValueAt(mIndex, &figures);
      return;
    }
    unsigned char keyArea[kStockKeyWidth] = {};
    std::memcpy(keyArea, mKey, std::size_t(mKey[0]) + 1);
    mTable.Add(keyArea, &figures);
  }

  StockFigures figures;

 private:
  CStringTable& mTable;
  Str255 mKey = {0};
  std::int32_t mIndex = -1;
};

void AccumulateCost(CStringTable& costs, const std::string& account, double amount) {
  Str255 key = {0};
  MakeKey(account, kCostKeyWidth, key);
  const std::int32_t index = costs.FindKey(key);
  if (index >= 0) {
    const double total = costs.ValueAsDouble(index) + amount;
    costs.SetValueAt(index, &total);
    return;
  }
  unsigned char keyArea[kCostKeyWidth] = {};
  std::memcpy(keyArea, key, std::size_t(key[0]) + 1);
  costs.Add(keyArea, &amount);
}

double Number(CRecord& record, std::int16_t field) { return record.GetNumber(field); }

// Average cost of the item record: its stock value per unit for a product with stock, else
// its cost price.
double OriginalUnitCost(CProduct& product) {
  // Uses the figures stored in the record, unlike AverageOrCost, which is given the running ones.
  const double onHand = Number(product, ProductFields::StockOnHand);
  if (TextOf(product, ProductFields::Type) == "P" && std::fabs(onHand) > 0.00001) {
    return Number(product, ProductFields::StockValue) / onHand;
  }
  return product.GetCostPrice();
}

double AverageOrCost(CProduct& product, double onHand, double value) {
  return std::fabs(onHand) >= kQuantityEpsilon ? value / onHand : product.GetCostPrice();
}

}  // namespace

double PurchaseDivisor(CProduct& product, std::uint32_t productFlags) {
  if (productFlags & kProductPurchaseUnconverted) return 1;
  const double factor = Number(product, ProductFields::ConversionFactor);
  return factor == 0 ? 1 : factor;  // an unset factor counts as one, not a division by zero
}

namespace {

// A line of an item that is not stocked: costs and quantities only.
void CostUnstockedLine(CDetail& line, CProduct& product, std::uint16_t type, std::uint32_t productFlags,
                       bool cancellation) {
  if (type == kTransCI || type == kTransCP || type == kTransPO) {
    SetDoubleField(line, DetailFields::UnitPrice, Number(line, DetailFields::CostPrice));
    double quantity = Number(line, DetailFields::StockQty) / PurchaseDivisor(product, productFlags);
    // A cancellation takes the size already posted and only the sign of the new quantity: with
    // StockQty -24, PostedQty 2 and a factor now 10, the result is -2, not -2.4.
    if (cancellation) quantity = std::copysign(std::fabs(Number(line, DetailFields::PostedQty)), quantity);
    SetDoubleField(line, DetailFields::PostedQty, quantity);
  } else if (IsOutflow(type)) {
    SetDoubleField(line, DetailFields::CostPrice, product.GetCostPrice());
  }
}

}  // namespace

void AverageCostMovement(std::uint16_t code, double e, double f, double t, double q, double& valueChange,
                         double& costOfSales) {
  // Here e is the quantity on hand, f its value, t the quantity moved and q its unit cost. Before
  // rounding, value + cost equals t * q for a purchase and 0 for a sale, and a changed branch must
  // keep that.
  constexpr double eps = kQuantityEpsilon;
  double value = 0;
  double cost = 0;
  if (std::fabs(t) <= eps) return;
  if (code == kTransCI || code == kTransCP) {
    if (t > eps) {
      // Still short afterwards: the units go in at the old average and the price difference goes
      // to cost. With e -10, f -80, t 5 and q 4, value is 40 and cost -20.
      if (e < -eps && e + t < -eps) {
        value = (f / e) * t;
        cost = (q - f / e) * t;
      } else if (e < -eps) {
        // The shortage is filled and the rest is stock at the new cost: e -2, f -16, t 5 and q 4
        // give value 28, leaving 3 units worth 12, and cost -8.
        value = (e + t) * q - f;
        cost = -e * (q - f / e);
      } else {
        value = t * q;
      }
    } else if (e > eps && e + t <= eps) {
      // A return that uses up the stock clears the old value and prices any shortage at q: e 3, f
      // 15, t -5 and q 4 give value -23, leaving -8, and cost 3.
      value = (e + t) * q - f;
      cost = f - q * e;
    } else {
      value = t * q;
    }
  } else if (code == kTransCR || code == kTransDI) {
    if (t > eps) {
      // While there is a quantity on hand its average overrides q, even if the sale takes more
      // than is there.
      const double u = std::fabs(e) > eps ? f / e : q;
      value = -(t * u);
      cost = t * u;
    } else if (e < 0 && e - t >= 0) {
      // Units coming back fill a shortage and what remains is valued at q: e -2, f -10, t -3 and q
      // 5 give value 15, leaving 1 unit worth 5.
      value = (e - t) * q - f;
      cost = t * q - e * q + f;
    } else {
      value = -(t * q);
      cost = t * q;
    }
  } else {
    // Orders end here without amounts, though StockPass still moves their quantities. It passes
    // journals in as kTransCI, or as kTransDI for a return at today's rate.
    return;
  }
  valueChange += RoundMoneySigned(value);
  costOfSales += RoundMoneySigned(cost);
}

Owned<CStringTable> StockPass(CTransaction& trans, CSubFile& details, CStringTable* stockTable) {
  // Without the caller's table one is made for the first stocked line (most transactions
  // have none).
  CStringTable ownTable;
  const std::uint16_t type = trans.TypeCode();
  const std::uint32_t transFlags = RawField32(trans, TransactionFields::Flags);
  const bool cancellation = (transFlags & kTransCancellation) != 0;
  const bool revaluation = type == kTransJN && (transFlags & kJournalKindMask) == kJournalRevalue;
  const bool byLocation = ProductServices().StockLocationsInUse();
  Owned<CStringTable> costs;

  for (std::int32_t position = 1; position <= details.Count(); ++position) {
    CDetail& line = DetailAt(details, position);
    // The no-stock flag is set first and removed once a stocked item is found, so the early exits
    // below leave it set.
    const std::uint16_t lineFlags = Flags16(line, DetailFields::Flags) | kLineNoStock;
    SetFlags16(line, DetailFields::Flags, lineFlags);
    const std::string code = TextOf(line, DetailFields::StockCode);
    if (code.empty() || revaluation) continue;
    Owned<CRecord> record = FindRecordByText(kProductTable, ProductFields::Code, code);
    auto* product = dynamic_cast<CProduct*>(record.get());
    if (!product) {
      LogMessage("[ERROR] item %s of a detail line does not exist: not costed", code.c_str());
      continue;
    }
    const std::uint32_t productFlags = RawField32(*product, ProductFields::Flags);
    if ((productFlags & kProductStocked) == 0) {
      CostUnstockedLine(line, *product, type, productFlags, cancellation);
      continue;
    }
    SetFlags16(line, DetailFields::Flags, lineFlags & std::uint16_t(~kLineNoStock));
    // Created at the first stocked line even if no cost follows, so an empty table differs from
    // null.
    if (!costs) costs.reset(new CStringTable(kCostKeyWidth, kCostValueWidth));
    if (!stockTable) {
      ownTable.Init(kStockKeyWidth, kStockValueWidth);
      stockTable = &ownTable;
    }

    StockEntry item(*stockTable, code);
    if (item.IsNew()) item.Start(*product, Number(*product, ProductFields::StockOnHand));
    std::unique_ptr<StockEntry> place;
    if (byLocation) {
      const std::string location = TextOf(line, DetailFields::StockLocation);
      // The tab keeps the location's entry apart from the item's own, even when the location is
      // empty.
      place = std::make_unique<StockEntry>(*stockTable, code + "\t" + location);
      if (place->IsNew()) {
        Str255 where = {0};
        CToPStr(location.c_str(), where);
        place->Start(*product, product->StockForLocation(where));
      }
    }
    const double e = item.figures[kStockFigureOnHand];
    const double f = item.figures[kStockFigureValue];

    double t = 0, q = 0, adjustment = 0;
    std::uint16_t costedAs = type;
    if (IsOutflow(type)) {
      t = Number(line, DetailFields::StockQty);
      if (cancellation) {
        // Goods come back at the cost they left with, not at the present average.
        q = Number(line, DetailFields::CostPrice);
      } else {
        q = AverageOrCost(*product, e, f);
        SetDoubleField(line, DetailFields::CostPrice, q);
      }
    } else if (type == kTransCI || type == kTransCP || type == kTransPO || type == kTransJN) {
      const bool journal = type == kTransJN;
      const double divisor = journal ? 1 : PurchaseDivisor(*product, productFlags);
      if (journal) costedAs = kTransCI;
      t = Number(line, DetailFields::StockQty) / divisor;
      if (cancellation) t = std::copysign(std::fabs(Number(line, DetailFields::PostedQty)), t);
      SetDoubleField(line, DetailFields::PostedQty, t);
      if (t >= 0 || cancellation) {
        // Net and quantity carry the same sign in a cancelled purchase, so the unit cost stays
        // positive: -20 / -5 is 4.
        q = std::fabs(t) < kMovingQuantity ? 0 : Number(line, DetailFields::BaseCurrencyNet) / t;
      } else {
        q = AverageOrCost(*product, e, f);
        if (productFlags & kProductReturnAtTodaysRate) {
          const double amount = journal ? Number(line, DetailFields::CostPrice) * Number(line, DetailFields::StockQty)
                                        : line.RNet(kTransCI);
          Str255 currency = {0};
          if (!ToHomeCurrency(amount, trans.GetCurrency(currency), adjustment)) {
            throw Exception(0, ("no exchange rate today for currency " + PStrToString(currency)).c_str());
          }
          item.figures[kStockFigureCurrencyAdjustment] += adjustment;
          // Costed as a sale, hence the turned sign; PostedQty above keeps the negative one.
          // Returning 2 at an average of 5 for a credit of 12 gives cost 10 and adjustment -12, so
          // -2 goes to cost of sales.
          costedAs = kTransDI;
          t = -t;
        }
      }
      if (std::fabs(t) >= kMovingQuantity) {
        if (journal) {
          item.figures[kStockFigureUnitCost] = q;
        } else {
          // q is per posted unit, so this brings it back to one unit of StockQty: net 48 for 24
          // with a factor of 12 gives t 2, q 24 and a unit cost of 2.
          item.figures[kStockFigureUnitCost] = q / divisor;
          item.figures[kStockFigureBuyPrice] = Number(line, DetailFields::CostPrice);
        }
        SetDoubleField(line, DetailFields::UnitPrice, Number(line, DetailFields::CostPrice));
        SetDoubleField(line, DetailFields::OriginalUnitCost, OriginalUnitCost(*product));
      }
    } else {
      throw Exception(0, "Bad trans type[TransUtil]");
    }

    double valueChange = 0, costOfSales = 0;
    AverageCostMovement(costedAs, e, f, t, q, valueChange, costOfSales);
    // Tests costedAs, not type, so that a return with its sign turned still lowers the stock.
    // Incoming goods make out negative, which makes the taken-out figure a net one.
    const double out = IsOutflow(costedAs) ? t : -t;
    item.figures[kStockFigureOnHand] = e - out;
    item.figures[kStockFigureTakenOut] += out;
    item.figures[kStockFigureValue] = f + valueChange;
    item.Store();
    if (place) {
      // The location's value is left as it started; only its quantities move.
      place->figures[kStockFigureOnHand] -= out;
      place->figures[kStockFigureTakenOut] += out;
      place->Store();
    }

    const double amount = RoundMoneySigned(costOfSales + adjustment);
    if (std::fabs(amount) <= 0.005) continue;
    // The two entries cancel out, so the table as a whole sums to zero: a cost of 15 gives -15 on
    // the stock account and 15 on the cost account.
    AccumulateCost(*costs, TextOf(*product, ProductFields::StockAcct), -amount);
    std::string costAccount = TextOf(*product, ProductFields::COGAcct);
    if (productFlags & kProductCostByDepartment) {
      Str255 salesperson = {0};
      // With account 5100 and salesperson AB the key is 5100-AB, cut to the key width if longer.
      costAccount += "-" + PStrToString(trans.GetSalesperson(salesperson));
    }
    AccumulateCost(*costs, costAccount, amount);
  }
  return costs;
}
