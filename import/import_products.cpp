/*
 * Turns import lines into items of the product table, either creating them or, with the map's
 * update option, changing the stored item of the same code. ImportRecord derives item flags from
 * the accounts, has CheckRecord report what is wrong with the line, and in a pass after the first
 * hands an accepted line to WriteRecord. The incoming values sit in mRecord; mFound holds the
 * stored item that FindItem loads through mLookup, so code that reads mFound depends on a
 * preceding FindItem that returned 1. Buy price, currency, cost and the counts are set under the
 * item's lock in a second step after the item itself is written.
 */
#include "import/import_products.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "foundation/app_flags.h"
#include "foundation/log.h"
#include "foundation/encodings.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "import/import_names.h"
#include "import/transaction_fields.h"
#include "records/field_numbers.h"
#include "records/product.h"
#include "records/record_factory.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "storage/text_scanner.h"

namespace {

constexpr char kJobMiscCode[] = "JOB_MISC";
// An updated item's flags that an imported Flags column replaces.
constexpr std::uint32_t kImportedFlagsMask = 0xFFF381;
// Control accounts an update may change but never clear.
constexpr std::int16_t kControlAccounts[] = {ProductFields::SalesAcct, ProductFields::COGAcct, ProductFields::StockAcct};
// Length to which a stored control account is cut when FindExisting carries it into the incoming
// record.
constexpr std::size_t kControlAccountKept = 13;
// Length to which UpdateExisting cuts the currency before using it for conversion and storing it.
constexpr std::size_t kBuyCurrencyKept = 3;

// The price levels A to F: the sell price field and its tax-inclusive flag.
struct PriceLevel {
  std::int16_t field;
  std::uint32_t inclusive;
};
// The flag bits follow no regular sequence, so a level's bit has to be looked up here and cannot
// be computed from its position.
constexpr PriceLevel kLevels[] = {
    {ProductFields::SellPrice, 0x200},  {ProductFields::SellPriceB, 0x1},    {ProductFields::SellPriceC, 0x80},
    {ProductFields::SellPriceD, 0x1000}, {ProductFields::SellPriceE, 0x2000}, {ProductFields::SellPriceF, 0x4000},
};
// The flags the accounts decide on a new item.
constexpr std::uint32_t kAccountFlags = kItemSold | kItemBought | kItemSalesAccountNoDepartment |
                                        kItemCostAccountNoDepartment | kItemStocked | kItemCounted;

// Puts the code in the first ParamText slot, which has to happen before the message that shows it
// is reported.
void ParamCode(const std::string& code) {
  Str255 p;
  StringToPStr(code, p);
  ParamText(p, nullptr, nullptr, nullptr);
}

// A system code counts as blank both when it is zero and when it is two spaces.
bool BlankSystem(CRecord& record, std::int16_t field) {
  const std::uint16_t system = RawField16(record, field);
  return system == 0 || system == TwoCharCode(' ', ' ');
}

// An account given without a department whose group splits it by department.
bool DepartmentalisedWithoutDepartment(const std::string& code) {
  // A dash means the code already carries its department, so no lookup is made. An account that is
  // not found also gives false.
  if (code.find('-') != std::string::npos) return false;
  Owned<CRecord> account = FindOneByCode(kAccountTable, AccountFields::Code, code);
  return account && !TextOf(*account, AccountFields::Group).empty();
}

// The ledger a control account of an item names: the code with a dash when it has none.
Owned<CRecord> ItemLedger(const std::string& code) {
  // For example, "1000" is looked up as "1000-", while "1000-AB" is looked up as it stands.
  return FindOneByCode(kLedgerTable, LedgerFields::Concat, code.find('-') == std::string::npos ? code + "-" : code);
}

// A sales or cost-of-goods account: the bare account when the item takes the department
// from the line, else exactly one ledger; neither a control account.
bool OrdinaryAccount(const std::string& code, bool withoutDepartment) {
  // An item without a department names no single ledger, so here the account itself must exist and
  // have a blank system code.
  if (withoutDepartment) {
    Owned<CRecord> account = FindOneByCode(kAccountTable, AccountFields::Code, code);
    return account && BlankSystem(*account, AccountFields::System);
  }
  Owned<CRecord> ledger = ItemLedger(code);
  return ledger && BlankSystem(*ledger, LedgerFields::System);
}

// Lets messages show "1000" for an account held as "1000-".
std::string WithoutTrailingDash(std::string code) {
  if (!code.empty() && code.back() == '-') code.pop_back();
  return code;
}

}  // namespace

CImportProd::CImportProd() : CImport(kProductTable) {}

CImportProd::~CImportProd() = default;

void CImportProd::OpenSource(CTextFile* source) {
  CImport::OpenSource(source);
  // Both options are copied once here; the checks and writes use the copies, so changing
  // mMap.options later does not affect them.
  mUpdateIfExists = (mMap.options & kMapUpdateIfExists) != 0;
  mTaxInclusive = (mMap.options & kMapPricesInclusive) != 0;
}

void CImportProd::SetUpParser() {
  // Codes left from an earlier set-up would make CheckRecord refuse the same lines as duplicates.
  mKeys.clear();
  // Stored items are looked up through a selection of their own, apart from mSelection, whose
  // sequence number WriteRecord reads after creating an item.
  mLookup.reset(NewSelection(kProductTable));
  mFound.reset(NewRecordForTable(kProductTable));
  mFound->AttachSelection(mLookup.get());
  CImport::SetUpParser();
}

// Returns the number of stored items with this code and loads the item into mFound when there is
// exactly one. An empty code, a failed search or a failed load gives 0. With two matches the
// result is 2 and mFound is not loaded, which is why callers compare with 1.
std::int32_t CImportProd::FindItem(const std::string& code) {
  Str255 key;
  StringToPStr(code, key);
  if (code.empty() || mLookup->Search(kSearchNew, ProductFields::Code, kRelationEqual, std::intptr_t(key)) != noErr)
    return 0;
  const std::int32_t count = mLookup->Count();
  if (count == 1 && !mFound->LoadAt(0)) return 0;
  return count;
}

// For an update, fills the control accounts the map does not set from the stored item.
// ImportRecord derives the flags before MergeIntoExisting copies the other fields, so accounts
// left empty here would count as absent: an import of prices alone would not see that the item has
// a sales account.
bool CImportProd::FindExisting() {
  if (!mUpdateIfExists || FindItem(FieldText(ProductFields::Code)) != 1) return false;
  for (const std::int16_t field : kControlAccounts)
    if (!IsApplied(field)) SetTextField(*mRecord, field, CutUTF8(TextOf(*mFound, field), kControlAccountKept));
  return true;
}

// The Flags column holds an expression to be evaluated, not text to be stored, so it bypasses the
// base class. An empty column leaves the field unassigned.
void CImportProd::MapColumn(std::int32_t column, const CMapEntry& entry) {
  if (entry.table != kProductTable || entry.field != ProductFields::Flags) {
    CImport::MapColumn(column, entry);
    return;
  }
  Str255 text;
  mScanner->GetField(column, text, false);
  const std::string expression = PStrToString(text);
  if (expression.empty()) return;
  // A failed expression is reported (message 87) and leaves the flags unset.
  if (StashExpression(entry.table, entry.field, entry.line, expression)) NoteAssigned(entry.field);
}

void CImportProd::StashSmart(std::int16_t table, std::int16_t field, std::int16_t) {
  // A worked-out field is just noted as assigned; no value is computed at this point.
  if (table == kProductTable) NoteAssigned(field);
}

void CImportProd::FitToField(StringPtr text, std::int16_t table, std::int16_t field) {
  if (table != kProductTable) {
    CImport::FitToField(text, table, field);
    return;
  }
  switch (field) {
    case ProductFields::Code:
      FitCode(text, ProductTextMax::Code);
      return;
    case ProductFields::Description:
    case ProductFields::Comment:
      // These two texts are left at their full length.
      return;
    case ProductFields::SalesAcct:
    case ProductFields::StockAcct:
    case ProductFields::Type:
    case ProductFields::BuyPriceCurrency:
      CImport::FitToField(text, table, field);
      // CheckRecord compares the type with capital letters, so a "p" in the source has to become
      // "P" here.
      PStrToUpper(text);
      return;
    default:
      CImport::FitToField(text, table, field);
  }
}

// Tells whether the import decides this field, which settles whether an update overwrites the
// stored value or keeps it. Without map entries, the fields actually assigned count. With a map, a
// worked-out entry does not count unless it is forced.
bool CImportProd::IsApplied(std::int16_t field) const {
  if (mMap.entries.empty()) return IsAssigned(field);
  const CMapEntry* entry = mMap.Find(kProductTable, field);
  return entry && (entry->kind == kMapFromColumn || entry->force != 0);
}

std::string CImportProd::FieldText(std::int16_t field) {
  // Long text fields are read through the record's own string access, the others through TextOf.
  if (mRecord->Field(field).IsLongText()) return mRecord->GetFieldString(field);
  return TextOf(*mRecord, field);
}

void CImportProd::ReportCode(std::int16_t message, const std::string& code) {
  ParamCode(code);
  ReportError(mLine, message);
}

// Works out the flags that follow from accounts, prices and count. The levels result holds the
// tax-inclusive bits of the price levels the import sets, whether or not prices are inclusive:
// setting SellPrice and SellPriceB gives 0x201. Those bits enter the returned flags just when the
// map says prices include tax.
std::uint32_t CImportProd::DerivedFlags(std::uint32_t& levels) {
  levels = 0;
  for (const PriceLevel& level : kLevels)
    if (IsApplied(level.field)) levels |= level.inclusive;
  std::uint32_t derived = mTaxInclusive ? levels : 0;
  const std::string sales = FieldText(ProductFields::SalesAcct);
  const std::string stock = FieldText(ProductFields::StockAcct);
  const std::string cost = FieldText(ProductFields::COGAcct);
  if (!sales.empty()) {
    derived |= kItemSold;
    if (DepartmentalisedWithoutDepartment(sales)) derived |= kItemSalesAccountNoDepartment;
  }
  // The JOB_MISC item is not derived as stocked even when it has a stock account.
  if (!stock.empty() && FieldText(ProductFields::Code) != kJobMiscCode) derived |= kItemStocked;
  if (cost.empty()) {
    // With no cost account, an item that is both sold and stocked must also be bought. Sales and
    // stock accounts alone thus give sold, stocked and bought.
    if ((derived & kItemSold) && (derived & kItemStocked)) derived |= kItemBought;
  } else {
    // A cost account means bought, except beside a stock account with no sales account: that item
    // is derived as stocked alone.
    if ((derived & kItemSold) || !(derived & kItemStocked)) derived |= kItemBought;
    if (DepartmentalisedWithoutDepartment(cost)) derived |= kItemCostAccountNoDepartment;
  }
  // Keeps an incoming bought flag for an item whose one account is the stock account, since the
  // rules above would not derive it.
  if ((RawField32(*mRecord, ProductFields::Flags) & kItemBought) && !stock.empty() && cost.empty() && sales.empty())
    derived |= kItemBought;
  // A negative count qualifies too: -2 on an item not derived as stocked makes it a counted one.
  if (std::fabs(mRecord->GetNumber(ProductFields::Count)) > 0 && !(derived & kItemStocked)) derived |= kItemCounted;
  return derived;
}

std::int32_t CImportProd::ImportRecord() {
  // Only a P item holds stock: the stock account of any other goes before the flags are
  // derived from the accounts, so that it does not make the item a stocked one.
  const std::string type = FieldText(ProductFields::Type);
  if (!type.empty() && type[0] != 'P') SetTextField(*mRecord, ProductFields::StockAcct, "");
  std::uint32_t levels = 0;
  const std::uint32_t derived = DerivedFlags(levels);
  const std::int32_t errors = CheckRecord(derived);
  // Pass 0 just checks. In a later pass the checks run again, and a line that fails them is not
  // written.
  if (mPass == 0 || errors > 0) return errors;
  return WriteRecord(derived, levels);
}

// Counts and reports all problems of the line instead of stopping at the first, so one run shows
// them together.
std::int32_t CImportProd::CheckRecord(std::uint32_t derived) {
  std::int32_t errors = 0;
  const std::string code = FieldText(ProductFields::Code);
  if (code.empty()) {
    ReportError(mLine, kMsgProductCodeMissing);
    ++errors;
  }
  // Merging comes before the remaining checks, so that they judge the item as it will stand after
  // the update. Without the update option, a code is refused both when an earlier line used it and
  // when it is already stored.
  if (mUpdateIfExists && FindItem(code) == 1) {
    errors += MergeIntoExisting();
  } else if (!mUpdateIfExists && !code.empty() &&
             (mKeys.count(code) || FindOneByCode(kProductTable, ProductFields::Code, code))) {
    ReportCode(kMsgProductCodeInUse, code);
    ++errors;
  }
  // Read after the merge, so an update that brings no type is judged by the stored one.
  const std::string type = FieldText(ProductFields::Type);
  if (type.empty() || std::string("PRST").find(type[0]) == std::string::npos) {
    ReportError(mLine, kMsgProductType);
    ++errors;
  }
  for (const std::int16_t field : {ProductFields::BuyTaxCodeOverride, ProductFields::SellTaxCodeOverride}) {
    const std::string taxCode = UpperText(CutUTF8(FieldText(field), ProductTextMax::SellTaxCodeOverride));
    // An empty override is allowed and skips the lookup.
    if (taxCode.empty()) continue;
    Str255 p;
    StringToPStr(taxCode, p);
    // A code beginning with "*" is refused before the tax table is searched.
    if (taxCode[0] == '*' || !DocumentTaxTable().FindRate(p)) {
      ReportCode(kMsgTaxCodeMissing, taxCode);
      ++errors;
    }
  }
  // Noted after the duplicate check, or the line would collide with itself, and noted even if the
  // line has errors, so a repeat of its code is still reported.
  mKeys.insert(code);
  const std::string currency = FieldText(ProductFields::BuyPriceCurrency);
  if (!currency.empty()) {
    Str255 p;
    StringToPStr(currency, p);
    if (!CurrencyExists(p)) {
      ReportError(mLine, kMsgCurrencyError);
      ++errors;
    }
  }
  // The sales and cost-of-goods accounts the map sets: ordinary ones.
  const auto checkOrdinary = [&](std::int16_t field, std::uint32_t withoutDepartment, std::int16_t message) {
    const std::string account = FieldText(field);
    // Accounts the import does not set are passed over. The derived no-department flag picks which
    // lookup applies: the bare account or one ledger.
    if (account.empty() || !IsApplied(field) || OrdinaryAccount(account, derived & withoutDepartment)) return;
    ReportCode(message, WithoutTrailingDash(account));
    ++errors;
  };
  checkOrdinary(ProductFields::SalesAcct, kItemSalesAccountNoDepartment, kMsgSalesAccount);
  const std::string stock = FieldText(ProductFields::StockAcct);
  if (!stock.empty()) {
    Owned<CRecord> ledger = ItemLedger(stock);
    // The stock account must be a ledger of type CA with a blank system code. Unlike the other two
    // accounts, it is checked even when the import does not set it.
    if (!ledger || RawField16(*ledger, LedgerFields::Type) != TwoCharCode('C', 'A') ||
        !BlankSystem(*ledger, LedgerFields::System)) {
      ReportCode(kMsgStockAccount, WithoutTrailingDash(stock));
      ++errors;
    }
  }
  checkOrdinary(ProductFields::COGAcct, kItemCostAccountNoDepartment, kMsgCostAccount);
  const std::string supplier = FieldText(ProductFields::Supplier);
  if (!supplier.empty()) {
    Owned<CRecord> name = FindOneByCode(kNameTable, NameFields::Code, supplier);
    // A name whose supplier type is zero is not accepted as the item's supplier.
    if (!name || RawField16(*name, NameFields::SupplierType) == 0) {
      ReportCode(kMsgNameWrongType, supplier);
      ++errors;
    }
  }
  const double factor = (RawField32(*mRecord, ProductFields::Flags) & kItemNoConversion)
                            ? 1
                            : mRecord->GetNumber(ProductFields::ConversionFactor);
  // WriteRecord divides the cost price by this factor, so a value near zero is refused: 0.00005
  // fails and 0.0001 passes. Items flagged as having no conversion use 1 and pass whatever the
  // field holds.
  if (factor > -0.0001 && factor < 0.0001) {
    ReportError(mLine, kMsgConversionZero);
    ++errors;
  }
  return errors;
}

// Completes the incoming record with the stored values of fields the import does not set. Requires
// that FindItem has just loaded the item into mFound. The record's header fields are left out.
std::int32_t CImportProd::MergeIntoExisting() {
  std::int32_t errors = 0;
  for (std::int16_t field = kRecordHeaderFields; field < mRecord->Table()->fieldCount; ++field) {
    const bool control = std::find(std::begin(kControlAccounts), std::end(kControlAccounts), field) != std::end(kControlAccounts);
    if (IsApplied(field) && !(control && FieldText(field).empty() && !TextOf(*mFound, field).empty())) continue;
    if (IsApplied(field)) {
      // The import would empty a control account that the stored item has. That is an error, and
      // the stored account is put back below so that later checks do not see a blank.
      ReportError(mLine, kMsgControlAccountCleared);
      ++errors;
    }
    CopyImportedField(*mRecord, *mFound, field);
  }
  return errors;
}

// Brings dependent fields into line just before an item is written, for new and updated items
// alike. The flags must already be final, since type, stock account and conversion factor follow
// from them.
void CImportProd::SettleItem(CRecord& item) {
  SetField16(item, ProductFields::JobPricingMode, 1);
  bool multiple = false;
  for (const std::int16_t field : {ProductFields::SellPriceB, ProductFields::SellPriceC, ProductFields::SellPriceD,
                                   ProductFields::SellPriceE, ProductFields::SellPriceF, ProductFields::QtyBrkSellPriceB1,
                                   ProductFields::QtyBrkSellPriceB2, ProductFields::QtyBrkSellPriceB3,
                                   ProductFields::QtyBrkSellPriceB4})
    multiple = multiple || item.GetNumber(field) > 0;
  const bool levelAssigned = IsAssigned(ProductFields::SellPriceB) || IsAssigned(ProductFields::SellPriceC) ||
                             IsAssigned(ProductFields::SellPriceD) || IsAssigned(ProductFields::SellPriceE) ||
                             IsAssigned(ProductFields::SellPriceF);
  // Takes both a positive price beyond the first level and one of the levels B to F assigned by
  // the import; a quantity-break price alone gives 0.
  SetField16(item, ProductFields::UseMultiplePrices, multiple && levelAssigned ? 1 : 0);
  for (const std::int16_t field : {ProductFields::MinBuildQty, ProductFields::NormalBuildQty})
    if (item.GetNumber(field) == 0) SetDoubleField(item, field, 1);
  const std::uint32_t flags = RawField32(item, ProductFields::Flags);
  // Must precede the next step: a stocked item becomes type P first and so keeps its stock
  // account, which other types lose.
  if (flags & kItemStocked) SetTextField(item, ProductFields::Type, "P");
  if (TextOf(item, ProductFields::Type) != "P") SetTextField(item, ProductFields::StockAcct, "");
  if (flags & kItemNoConversion) SetDoubleField(item, ProductFields::ConversionFactor, 1);
}

// Writes the imported fields into the stored item that WriteRecord has just loaded into mFound.
// The item is locked, changed, written and unlocked, then locked again for the maintained fields
// if the import sets one of them.
std::int32_t CImportProd::UpdateExisting(std::uint32_t derived, std::uint32_t levels) {
  CRecord& item = *mFound;
  // An item that cannot be locked is skipped with a warning and counted in mLockedOut; returning 0
  // keeps it from counting as an error of the line.
  if (!item.LoadWithLock()) {
    ++mLockedOut;
    ReportWarning(kMsgRecordLocked);
    LogMessage("[ERROR] locked");
    return 0;
  }
  // The maintained fields go in by the priority update after the write.
  bool buyPrice = false, stocktake = false, count = false, currency = false;
  for (std::int16_t field = kRecordHeaderFields; field < item.Table()->fieldCount; ++field) {
    // Flags are left out because they are combined bit by bit below, not copied whole.
    if (field == ProductFields::Flags || !IsFieldImportable(kProductTable, field) || !IsApplied(field)) continue;
    CopyImportedField(item, *mRecord, field);
    buyPrice = buyPrice || field == ProductFields::BuyPrice;
    stocktake = stocktake || field == ProductFields::StockTakeNewQty;
    count = count || field == ProductFields::Count;
    currency = currency || field == ProductFields::BuyPriceCurrency;
  }
  if (IsApplied(ProductFields::Flags)) {
    // An update only adds the flags the accounts give.
    std::uint32_t flags = RawField32(item, ProductFields::Flags) & ~kImportedFlagsMask;
    // The six price-level bits all lie within the mask, so the stored ones have just been dropped;
    // they return through the inclusive option here or through the Flags column on the next line.
    if (mTaxInclusive) flags |= levels;
    flags |= RawField32(*mRecord, ProductFields::Flags) & kImportedFlagsMask;
    flags |= derived & (kItemSold | kItemBought | kItemSalesAccountNoDepartment | kItemCostAccountNoDepartment);
    flags |= (derived & kItemStocked) ? kItemStocked : derived & kItemCounted;
    SetField32(item, ProductFields::Flags, flags);
  }
  SettleItem(item);
  const OSErr error = item.Write();
  // Unlocks before the result is tested, so a failed write does not leave the item locked.
  mLookup->UnlockCurrentRecord();
  if (error != noErr) {
    ReportError(mLine, 0, "The record could not be written (error " + std::to_string(error) + ").");
    return 1;
  }
  mLastSequence = mLookup->CurrentSequenceNumber();
  ++mResult->updated;
  mResult->nextSequence = mLastSequence;
  // With no maintained field to set, the second lock is not needed.
  if (!buyPrice && !stocktake && !count && !currency) return 0;
  const double factor =
      (RawField32(item, ProductFields::Flags) & kItemNoConversion) ? 1 : item.GetNumber(ProductFields::ConversionFactor);
  Str255 buyCurrency;
  StringToPStr(CutUTF8(FieldText(ProductFields::BuyPriceCurrency), kBuyCurrencyKept), buyCurrency);
  item.ReadLocked();
  if (currency) SetTextField(item, ProductFields::BuyPriceCurrency, PStrToString(buyCurrency));
  if (buyPrice) {
    const double price = mRecord->GetNumber(ProductFields::BuyPrice);
    double cost = factor * price;
    // The cost is kept in the home currency, as a new item's is.
    double converted = 0;
    // If the conversion fails, the cost stays at factor times price, unconverted. A price of 10
    // with a factor of 12 gives 120.
    if (ToHomeCurrency(factor * price, buyCurrency, converted)) cost = converted;
    SetDoubleField(item, ProductFields::BuyPrice, price);
    SetDoubleField(item, ProductFields::CostPrice, cost);
  }
  if (stocktake) SetDoubleField(item, ProductFields::StockTakeNewQty, mRecord->GetNumber(ProductFields::StockTakeNewQty));
  // An imported count is set just when the item's final flags mark it as counted.
  if (count && (RawField32(item, ProductFields::Flags) & kItemCounted))
    SetDoubleField(item, ProductFields::Count, mRecord->GetNumber(ProductFields::Count));
  item.Unlock();
  return 0;
}

std::int32_t CImportProd::WriteRecord(std::uint32_t derived, std::uint32_t levels) {
  // This lookup also loads mFound, which UpdateExisting works on.
  if (mUpdateIfExists && FindItem(FieldText(ProductFields::Code)) == 1) return UpdateExisting(derived, levels);
  CRecord& item = *mRecord;
  // On a new item the account flags come from the accounts alone: a sold bit in the Flags column
  // is dropped if there is no sales account. Other bits stay as imported.
  std::uint32_t flags = (RawField32(item, ProductFields::Flags) & ~kAccountFlags) | (derived & kAccountFlags);
  // For price levels the import sets, the tax-inclusive bit follows the map's option; the
  // remaining levels keep the bit they came with.
  for (const PriceLevel& level : kLevels)
    if (levels & level.inclusive) flags = (flags & ~level.inclusive) | (derived & level.inclusive);
  SetField32(item, ProductFields::Flags, flags);
  const bool noConversion = (flags & kItemNoConversion) != 0;
  const double factor = noConversion ? 1 : item.GetNumber(ProductFields::ConversionFactor);
  Str255 currency;
  StringToPStr(FieldText(ProductFields::BuyPriceCurrency), currency);
  const double buyPrice = item.GetNumber(ProductFields::BuyPrice);
  double costPrice = item.GetNumber(ProductFields::CostPrice);
  double converted = 0;
  // A missing cost is worked out from the buy price: 10 with a factor of 12 is 120, then converted
  // to the home currency.
  if (buyPrice != 0 && costPrice == 0 && ToHomeCurrency(factor * buyPrice, currency, converted)) costPrice = converted;
  double newBuyPrice = buyPrice;
  // The reverse case: a cost of 120 with a factor of 12 gives 10, converted to the buying
  // currency. When both prices are given, neither is changed.
  if (buyPrice == 0 && FromHomeCurrency(costPrice / factor, currency, converted)) newBuyPrice = converted;

  SettleItem(item);
  // The maintained prices and counts are written under the item's lock after the item.
  const double count = item.GetNumber(ProductFields::Count);
  // Taken out before Write and ReadLocked, so nothing those do to the record can alter the values
  // set afterwards.
  const double stocktake = item.GetNumber(ProductFields::StockTakeNewQty);
  const std::string buyCurrency = PStrToString(currency);
  const OSErr error = item.Write();
  if (error != noErr) {
    ReportError(mLine, 0, "The record could not be written (error " + std::to_string(error) + ").");
    return 1;
  }
  mLastSequence = mSelection->CurrentSequenceNumber();
  item.ReadLocked();
  // These are the prices as completed above, so a cost or buy price worked out from the other is
  // stored here.
  SetDoubleField(item, ProductFields::CostPrice, costPrice);
  SetDoubleField(item, ProductFields::BuyPrice, newBuyPrice);
  SetTextField(item, ProductFields::BuyPriceCurrency, buyCurrency);
  SetDoubleField(item, ProductFields::StockTakeNewQty, stocktake);
  if (flags & kItemCounted) SetDoubleField(item, ProductFields::Count, count);
  item.Unlock();
  // Counted after the write has succeeded, so a failed item does not appear in the total.
  ++mResult->created;
  mResult->nextSequence = mLastSequence;
  return 0;
}
