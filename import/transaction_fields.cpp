// Working out the fields of an imported transaction that its map asks to be worked out:
// each rule first works out what it needs that is neither given nor worked out yet (at
// most ten deep), then computes its field and records it among the given fields.
#include "import/transaction_fields.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "accounting/detail_lines.h"
#include "accounting/due_dates.h"
#include "accounting/job_effects.h"
#include "documents/global.h"
#include "foundation/dates.h"
#include "foundation/encodings.h"
#include "foundation/pstring.h"
#include "import/import_fast_paths.h"
#include "import/transaction_importer.h"
#include "records/account.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/tax_rate.h"
#include "records/transaction.h"
#include "records/transaction_services.h"

namespace {

constexpr int kSmartDepthLimit = 10;
constexpr std::int16_t kDefaultTerms = 20;
constexpr std::int64_t kSecondsPerDay = 86400;

// Product Flags: sold, bought, and the department of sales / of purchases follows the
// salesperson.
constexpr std::uint32_t kProductSalesDept = 0x40;
constexpr std::uint32_t kProductPurchaseDept = 0x20;

std::string Cut(const std::string& text, std::size_t limit) { return text.substr(0, std::min(text.size(), limit)); }

char PriceCodeLetter(const std::string& code) {
  return code.size() == 1 && code[0] >= 'A' && code[0] <= 'F' ? code[0] : 'A';
}

std::string StockCodeOf(CDetail& line) {
  Str255 code;
  return PStrToString(line.GetStockCode(code));
}

// The item of a line's stock code; null when there is none.
Owned<CRecord> ItemOfLine(CDetail& line) {
  return FindOneByCode(kProductTable, ProductFields::Code, StockCodeOf(line));
}

// The line's time and service flags follow the item's type.
void SetItemKind(CDetail& line, CRecord& item) {
  const std::string kind = TextOf(item, ProductFields::Type);
  std::uint16_t flags = Flags16(line, DetailFields::Flags) & ~(kDetailTimeItem | kDetailServiceItem);
  if (kind == "T") flags |= kDetailTimeItem;
  if (kind == "S") flags |= kDetailServiceItem;
  SetFlags16(line, DetailFields::Flags, flags);
}

}  // namespace

bool IsSalesSideType(std::uint16_t type) {
  return type == kTransCR || type == kTransDI || type == kTransQU || type == kTransSO;
}
bool IsPurchaseSideType(std::uint16_t type) { return type == kTransCP || type == kTransCI || type == kTransPO; }
bool IsOrderType(std::uint16_t type) { return type == kTransPO || type == kTransQU || type == kTransSO; }

std::string UpperText(const std::string& text) {
  // Seven-bit text without a lower-case letter (codes as they are mostly given) is its own
  // upper case.
  if (gFastPaths.import && text.size() <= 255 &&
      std::none_of(text.begin(), text.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c & 0x80); }))
    return text;
  Str255 p;
  StringToPStr(text, p);
  PStrToUpper(p);
  return PStrToString(p);
}

Owned<CRecord> FindOneByCode(std::int16_t table, std::int16_t field, const std::string& code) {
  if (code.empty()) return nullptr;
  OwnedRecord record = NewRecordOnSelection(table);
  Str255 key = {0};
  StringToPStr(code, key);
  CSelection* selection = record->Selection();
  if (selection->Search(kSearchNew, field, kRelationEqual, std::intptr_t(key)) != noErr) return nullptr;
  // Searches on text match without case; a code is what it says.
  for (std::int32_t i = 0; i < selection->Count(); ++i)
    if (record->LoadAt(i) && TextOf(*record, field) == code) {
      if (selection->Count() != 1 && selection->Count() > 1) {
        // Codes are unique in a sound document; a second one with the same bytes is refused.
        std::int32_t same = 0;
        OwnedRecord other = NewRecordOnSelection(table);
        other->Selection()->Search(kSearchNew, field, kRelationEqual, std::intptr_t(key));
        for (std::int32_t j = 0; j < other->Selection()->Count(); ++j)
          if (other->LoadAt(j) && TextOf(*other, field) == code) ++same;
        if (same != 1) return nullptr;
        record->LoadAt(i);
      }
      return record;
    }
  return nullptr;
}

std::string AccountSystem(CRecord& account) {
  const std::uint16_t code = RawField16(account, AccountFields::System);
  if (code == 0 || code == TwoCharCode(' ', ' ')) return {};
  return {char(code >> 8), char(code & 0xFF)};
}

// ---- The importer's rules ----

void CImportTrn::StashSmart(std::int16_t table, std::int16_t field, std::int16_t line) {
  if (table == kDetailTable && DetailGiven(line, field)) return;
  if (++mSmartDepth > kSmartDepthLimit) {
    // Left raised: the caller reports that the dependencies are too deep.
    mDependencyError = true;
    return;
  }
  if (table == kTransactionTable) {
    SmartTransactionField(field);
    NoteAssigned(field);
  } else if (table == kDetailTable) {
    SmartDetailField(field, line);
    if (line <= mHighestLine) NoteDetailGiven(line, field);
  } else if (table == kNameTable) {
    SmartNameField(field);
    mGivenName.Mark(field);
  }
  --mSmartDepth;
}

void CImportTrn::NeedHeader(std::int16_t field) {
  if (!HeaderGiven(field) && !mDependencyError) StashSmart(kTransactionTable, field, 0);
}

void CImportTrn::NeedDetail(std::int16_t field, std::int16_t mapLine) {
  if (!DetailGiven(mapLine, field) && !mDependencyError) StashSmart(kDetailTable, field, mapLine);
}

Owned<CRecord> CImportTrn::LineItem(CDetail& line) {
  mUnrepeatable = true;
  return ItemOfLine(line);
}

double CImportTrn::LineRate(CDetail& line) {
  Str255 code;
  line.ShortFieldText(DetailFields::TaxCode, code);
  return DocumentTaxTable().RateForCode(code, RawField32(Trans(), TransactionFields::TransDate));
}

void CImportTrn::SmartTransactionField(std::int16_t field) {
  CTransaction& trans = Trans();
  const std::string nameCode = Text(trans, TransactionFields::NameCode);
  CRecord* name = Lookup(kNameTable, NameFields::Code, nameCode);
  switch (field) {
    case TransactionFields::OurRef: {
      // Left empty for the save to number from the type's sequence (a payment's from its bank
      // account's), as every road's new transaction is numbered.
      NeedHeader(TransactionFields::Type);
      if (TypeCode() == kTransJN) mJournalRefDone = true;
      StashText(trans, TransactionFields::OurRef, "");
      break;
    }
    case TransactionFields::TransDate:
    case TransactionFields::EnterDate:
      SetField32(trans, field, DateToday());
      break;
    case TransactionFields::DueDate: {
      NeedHeader(TransactionFields::Type);
      NeedHeader(TransactionFields::TransDate);
      const std::uint16_t type = TypeCode();
      const Date1904 date = RawField32(trans, TransactionFields::TransDate);
      if (type == kTransCI || type == kTransDI) {
        std::int16_t terms = kDefaultTerms;
        if (name)
          terms = std::int16_t(RawField16(*name, type == kTransCI ? NameFields::CreditorTerms : NameFields::DebtorTerms));
        SetField32(trans, field, DueDateForTerms(date, terms));
      } else {
        SetField32(trans, field, date);
      }
      break;
    }
    case TransactionFields::Type: {
      std::string type = "??";
      if (LineCount() > 0) {
        Str255 part;
        CRecord* account = Lookup(kAccountTable, AccountFields::Code, PStrToString(Line(1).GetAccountCode(part)));
        const std::uint16_t accountType = account ? RawField16(*account, AccountFields::Type) : 0;
        const bool income = accountType == TwoCharCode('I', 'N') || accountType == TwoCharCode('S', 'A');
        type = income ? (nameCode.empty() ? "CR" : "DI") : (nameCode.empty() ? "CP" : "CI");
      }
      StashText(trans, TransactionFields::Type, type);
      break;
    }
    case TransactionFields::Gross: {
      NeedHeader(TransactionFields::Type);
      const bool journal = TypeCode() == kTransJN;
      double gross = 0;
      for (std::int32_t position = LineCount(); position >= 1; --position) {
        NeedDetail(DetailFields::Gross, MapLineOf(position));
        CDetail& line = Line(position);
        if (journal && line.GetNumber(DetailFields::Debit) < 0) continue;
        gross += line.GetNumber(DetailFields::Gross);
      }
      trans.WGross(gross);
      break;
    }
    case TransactionFields::Contra: {
      NeedHeader(TransactionFields::Type);
      const std::uint16_t type = TypeCode();
      std::string contra;
      if (type == kTransCI || type == kTransDI) {
        if (name) {
          contra = TextOf(*name, type == kTransCI ? NameFields::PayAccount : NameFields::RecAccount);
        } else {
          contra = mLookups.ControlAccount(type == kTransCI ? "AP" : "AR", Text(trans, TransactionFields::Currency));
        }
        contra = Cut(contra, TransactionTextMax::Contra);
      } else if (type == kTransCP || type == kTransCR) {
        Str255 bank = {0};
        TransactionServices().DefaultBankAccount(type == kTransCP, bank);
        contra = PStrToString(bank);
      }
      StashText(trans, TransactionFields::Contra, contra);
      break;
    }
    case TransactionFields::ToFrom:
      if (name) StashText(trans, TransactionFields::ToFrom, TextOf(*name, NameFields::Name));
      break;
    case TransactionFields::Hold: {
      mUnrepeatable = true;
      if (mPass == 0) break;
      NeedHeader(TransactionFields::Type);
      if (TypeCode() != kTransDI) break;
      NeedHeader(TransactionFields::Gross);
      mGivenName.Mark(NameFields::CreditLimit);
      const double limit = double(std::int32_t(RawField32(*mNameTemplate, NameFields::CreditLimit)));
      // With the document's Auto Credit Hold, the customer's unposted invoices count too: one
      // overdue by more than the grace days holds the invoice, and what they owe adds to it.
      double owing = 0;
      const bool overdue = name && gGlobal->Boolean(kBooleanAutoCreditHold) &&
                           OverdueInvoices(Text(trans, TransactionFields::NameCode), owing);
      const bool held = (name && RawField16(*name, NameFields::Hold) != 0) || overdue ||
                        (limit > 0.001 && limit < trans.GetNumber(TransactionFields::Gross) + owing);
      if (held) SetField16(trans, TransactionFields::Hold, 1);
      break;
    }
    case TransactionFields::PromptPaymentDate:
    case TransactionFields::PromptPaymentAmt: {
      NeedHeader(TransactionFields::Type);
      NeedHeader(TransactionFields::Gross);
      NeedHeader(TransactionFields::TransDate);
      if (field == TransactionFields::PromptPaymentAmt) NeedHeader(TransactionFields::PromptPaymentDate);
      const std::uint16_t type = TypeCode();
      const double gross = trans.GetNumber(TransactionFields::Gross);
      if ((type != kTransCI && type != kTransDI) || gross <= 0) break;
      const bool purchase = type == kTransCI;
      if (field == TransactionFields::PromptPaymentDate) {
        const std::int16_t terms = name ? std::int16_t(RawField16(*name, purchase ? NameFields::SuppPromptPaymentTerms
                                                                                   : NameFields::CustPromptPaymentTerms))
                                        : std::int16_t(0);
        if (terms != 0)
          SetField32(trans, field, DueDateForTerms(RawField32(trans, TransactionFields::TransDate), terms));
      } else if (RawField32(trans, TransactionFields::PromptPaymentDate) != 0) {
        const double percent =
            name ? name->GetNumber(purchase ? NameFields::SuppPromptPaymentDiscount : NameFields::CustPromptPaymentDiscount)
                 : 0;
        SetMoneyField(trans, TransactionFields::PromptPaymentAmt, gross - percent * gross / 100);
        const float disc = float(percent);
        trans.SetField(TransactionFields::PromptPaymentDisc, &disc);
      }
      break;
    }
    case TransactionFields::ProdPriceCode: {
      const std::string letter(1, PriceCodeLetter(name ? TextOf(*name, NameFields::ProductPricing) : std::string()));
      StashText(trans, TransactionFields::ProdPriceCode, letter);
      break;
    }
    default:
      break;
  }
}

void CImportTrn::SmartDetailField(std::int16_t field, std::int16_t mapLine) {
  // The rule of each detail field that can be worked out; any other field is left as it is.
  using Rule = void (CImportTrn::*)(std::int16_t field, std::int16_t mapLine);
  static constexpr struct {
    std::int16_t field;
    Rule rule;
  } kRules[] = {
      {DetailFields::Account, &CImportTrn::WorkOutLineAccounts},
      {DetailFields::TaxCode, &CImportTrn::WorkOutLineTaxCodes},
      {DetailFields::Gross, &CImportTrn::WorkOutLineGross},
      {DetailFields::Tax, &CImportTrn::WorkOutLineTax},
      {DetailFields::Debit, &CImportTrn::WorkOutLineNet},
      {DetailFields::Credit, &CImportTrn::RefuseLineCredit},
      {DetailFields::Description, &CImportTrn::WorkOutLineFromItem},
      {DetailFields::CostPrice, &CImportTrn::WorkOutLineFromItem},
      {DetailFields::UnitPrice, &CImportTrn::WorkOutLineFromItem},
      {DetailFields::SaleUnit, &CImportTrn::WorkOutLineFromItem},
      {DetailFields::Discount, &CImportTrn::WorkOutLineDiscount},
  };
  for (const auto& row : kRules) {
    if (row.field == field) return (this->*row.rule)(field, mapLine);
  }
}

// Account: the item's sales account on the sales side (with the salesperson's department
// when the item's sales go by department), its stock account when it is stocked (its cost
// of goods account for a purchase coded to a job under job costing), else its cost of
// goods account (with the department of purchases); a code that is no item is the account.
void CImportTrn::WorkOutLineAccounts(std::int16_t, std::int16_t mapLine) {
  NeedHeader(TransactionFields::Type);
  if (!DetailGiven(mapLine, DetailFields::StockCode)) return;
  const std::uint16_t type = TypeCode();
  const std::string salesperson = Text(Trans(), TransactionFields::Salesperson);
  for (std::int32_t position : LinesOf(mapLine)) {
    CDetail& line = Line(position);
    const std::string code = StockCodeOf(line);
    if (code.empty()) break;
    Owned<CRecord> item = LineItem(line);
    std::string account = code;
    if (item) {
      SetItemKind(line, *item);
      const std::uint32_t flags = RawField32(*item, ProductFields::Flags);
      if (IsSalesSideType(type)) {
        account = TextOf(*item, ProductFields::SalesAcct);
        if (flags & kProductSalesDept) account += "-" + salesperson;
      } else if (flags & kProductStocked) {
        const bool jobCost = (type == kTransCI || type == kTransCP || type == kTransPO) &&
                             !TextOf(line, DetailFields::JobCode).empty() && JobPostingServices().JobCosting();
        account = TextOf(*item, jobCost ? ProductFields::COGAcct : ProductFields::StockAcct);
      } else {
        account = TextOf(*item, ProductFields::COGAcct);
        if (flags & kProductPurchaseDept) account += "-" + salesperson;
      }
    }
    Str255 p;
    StringToPStr(account, p);
    line.SetAccountCode(p);
  }
}

// TaxCode: the name's tax code, else the default code of the line's account.
void CImportTrn::WorkOutLineTaxCodes(std::int16_t, std::int16_t mapLine) {
  NeedDetail(DetailFields::Account, mapLine);
  NeedHeader(TransactionFields::NameCode);
  CRecord* name = Lookup(kNameTable, NameFields::Code, Text(Trans(), TransactionFields::NameCode));
  const std::string nameCode = name ? TextOf(*name, NameFields::TaxCode) : std::string();
  for (std::int32_t position : LinesOf(mapLine)) {
    CDetail& line = Line(position);
    std::string code = nameCode;
    if (code.empty()) {
      Str255 account, taxCode;
      line.GetAccountCode(account);
      code = PStrToString(DefaultTaxCodeForAccount(account, taxCode));
    }
    StashText(line, DetailFields::TaxCode, Cut(code, DetailTextMax::TaxCode));
  }
}

// Gross: net plus tax (the net's size alone on a journal).
void CImportTrn::WorkOutLineGross(std::int16_t, std::int16_t mapLine) {
  NeedDetail(DetailFields::Debit, mapLine);
  NeedDetail(DetailFields::Tax, mapLine);
  const bool journal = TypeCode() == kTransJN;
  for (std::int32_t position : LinesOf(mapLine)) {
    CDetail& line = Line(position);
    const double net = line.GetNumber(DetailFields::Debit);
    SetMoneyField(line, DetailFields::Gross, journal ? std::fabs(net) : net + line.GetNumber(DetailFields::Tax));
  }
  mGrossWorkedOut = true;
}

// Tax (none on a journal): from the code's rate and whichever of net and gross is given
// when the code is given too, else gross less net.
void CImportTrn::WorkOutLineTax(std::int16_t, std::int16_t mapLine) {
  NeedHeader(TransactionFields::Type);
  if (TypeCode() == kTransJN) return;
  NeedDetail(DetailFields::TaxCode, mapLine);
  NeedHeader(TransactionFields::TransDate);
  const bool netGiven = DetailGiven(mapLine, DetailFields::Debit);
  const bool grossGiven = DetailGiven(mapLine, DetailFields::Gross);
  const bool codeGiven = DetailGiven(mapLine, DetailFields::TaxCode);
  if (!codeGiven || netGiven == grossGiven) {
    NeedDetail(DetailFields::Debit, mapLine);
    NeedDetail(DetailFields::Gross, mapLine);
    for (std::int32_t position : LinesOf(mapLine)) {
      CDetail& line = Line(position);
      SetMoneyField(line, DetailFields::Tax, line.GetNumber(DetailFields::Gross) - line.GetNumber(DetailFields::Debit));
    }
    return;
  }
  for (std::int32_t position : LinesOf(mapLine)) {
    CDetail& line = Line(position);
    const bool noCode = TextOf(line, DetailFields::TaxCode).empty();
    const double rate = noCode ? 0 : LineRate(line);
    const double amount = line.GetNumber(netGiven ? DetailFields::Debit : DetailFields::Gross);
    if (std::isinf(rate)) {
      // A code of infinite rate makes the whole line tax.
      SetMoneyField(line, DetailFields::Gross, amount);
      SetMoneyField(line, DetailFields::Tax, amount);
      SetMoneyField(line, DetailFields::Debit, 0);
    } else {
      SetMoneyField(line, DetailFields::Tax, netGiven ? rate * amount : amount - amount / (rate + 1));
    }
  }
}

// Debit, the net: from the item's price, quantity and discount on lines of items (the
// sales side through the line's own net), else gross less tax.
void CImportTrn::WorkOutLineNet(std::int16_t, std::int16_t mapLine) {
  const bool stockGiven = DetailGiven(mapLine, DetailFields::StockCode);
  if (stockGiven) {
    NeedHeader(TransactionFields::ProdPriceCode);
    NeedDetail(DetailFields::UnitPrice, mapLine);
    NeedDetail(DetailFields::Discount, mapLine);
  }
  const std::uint16_t type = TypeCode();
  bool withoutStock = !stockGiven;
  if (stockGiven) {
    for (std::int32_t position : LinesOf(mapLine)) {
      CDetail& line = Line(position);
      if (StockCodeOf(line).empty()) {
        withoutStock = true;
        break;
      }
      if (IsSalesSideType(type)) {
        line.ComputeNet(type);
        SetMoneyField(line, DetailFields::Debit, line.GetNumber(DetailFields::Credit));
        SetMoneyField(line, DetailFields::Credit, 0);
      } else {
        SetMoneyField(line, DetailFields::Debit,
                      line.GetNumber(DetailFields::CostPrice) * line.GetNumber(DetailFields::StockQty) *
                          (1 - line.GetNumber(DetailFields::Discount) / 100));
      }
    }
  }
  if (!withoutStock) return;
  NeedDetail(DetailFields::Gross, mapLine);
  NeedDetail(DetailFields::Tax, mapLine);
  for (std::int32_t position : LinesOf(mapLine)) {
    CDetail& line = Line(position);
    SetMoneyField(line, DetailFields::Debit, line.GetNumber(DetailFields::Gross) - line.GetNumber(DetailFields::Tax));
  }
}

// Credit: the import carries every net in Debit, so Credit is never worked out.
void CImportTrn::RefuseLineCredit(std::int16_t, std::int16_t) { mDependencyError = true; }

// Description, CostPrice, UnitPrice and SaleUnit of lines of items: the item's description
// and selling unit; its price (or cost) at the transaction's price code and the line's
// quantity, keeping the other of the two and the unit the line has.
void CImportTrn::WorkOutLineFromItem(std::int16_t field, std::int16_t mapLine) {
  if (!DetailGiven(mapLine, DetailFields::StockCode)) return;
  NeedHeader(TransactionFields::ProdPriceCode);
  const std::uint16_t type = TypeCode();
  const char priceCode = PriceCodeLetter(Text(Trans(), TransactionFields::ProdPriceCode));
  for (std::int32_t position : LinesOf(mapLine)) {
    CDetail& line = Line(position);
    if (StockCodeOf(line).empty()) break;
    Owned<CRecord> item = LineItem(line);
    if (!item) continue;
    SetItemKind(line, *item);
    if (field == DetailFields::Description) {
      line.SetTextFromString(field, Cut(TextOf(*item, ProductFields::Description), 255), kLongTextMax);
    } else if (field == DetailFields::SaleUnit) {
      StashText(line, field, Cut(TextOf(*item, ProductFields::SellUnit), DetailTextMax::SaleUnit));
    } else if (field == DetailFields::CostPrice || IsSalesSideType(type)) {
      const double quantity =
          line.GetNumber(type == kTransSO || type == kTransQU ? DetailFields::OrderQty : DetailFields::StockQty);
      const double keptPrice = line.GetNumber(DetailFields::UnitPrice);
      const double keptCost = line.GetNumber(DetailFields::CostPrice);
      const std::string keptUnit = TextOf(line, DetailFields::SaleUnit);
      line.SetPriceFromProduct(type, static_cast<CProduct&>(*item), priceCode, true, quantity);
      SetDoubleField(line, field == DetailFields::CostPrice ? DetailFields::UnitPrice : DetailFields::CostPrice,
                     field == DetailFields::CostPrice ? keptPrice : keptCost);
      StashText(line, DetailFields::SaleUnit, keptUnit);
    }
  }
}

// Discount of sales lines of items: the item's at the customer's discount and the price
// code; a line without an item gets its net from gross and tax instead.
void CImportTrn::WorkOutLineDiscount(std::int16_t, std::int16_t mapLine) {
  NeedHeader(TransactionFields::ProdPriceCode);
  const std::uint16_t type = TypeCode();
  if (type == kTransJN || !DetailGiven(mapLine, DetailFields::StockCode)) return;
  CTransaction& trans = Trans();
  CRecord* name = Lookup(kNameTable, NameFields::Code, Text(trans, TransactionFields::NameCode));
  const double customerDiscount = name ? name->GetNumber(NameFields::Discount) : 0;
  const char priceCode = PriceCodeLetter(Text(trans, TransactionFields::ProdPriceCode));
  for (std::int32_t position : LinesOf(mapLine)) {
    CDetail& line = Line(position);
    if (StockCodeOf(line).empty()) {
      WorkOutLineNet(DetailFields::Debit, mapLine);
      return;
    }
    if (!IsSalesSideType(type)) continue;
    if (Owned<CRecord> item = LineItem(line)) line.SetDiscount(type, *item, customerDiscount, priceCode);
  }
}

void CImportTrn::SmartNameField(std::int16_t field) {
  if (field != NameFields::RecAccount && field != NameFields::PayAccount) return;
  const char* system = field == NameFields::RecAccount ? "AR" : "AP";
  CRecord& name = *mNameTemplate;
  if (!gFastPaths.import || name.Field(NameFields::Currency).IsLongText()) {
    const std::string code = mLookups.ControlAccount(system, TextOf(name, NameFields::Currency));
    StashText(name, field, Cut(code, NameTextMax::RecAccount));
    return;
  }
  // The control account of a currency is the same all pass: its code is looked up and its
  // bytes worked out again only for another currency.
  SControlStash& kept = mControlStashes[field == NameFields::RecAccount ? 0 : 1];
  std::string spill;
  const std::string_view currency = TextView(name, NameFields::Currency, spill);
  const std::string_view keptCurrency(reinterpret_cast<const char*>(kept.currency + 1), kept.currency[0]);
  if (!kept.made || keptCurrency != currency) {
    StringToPStr(currency, kept.currency);
    kept.code = Cut(mLookups.ControlAccount(system, std::string(currency)), NameTextMax::RecAccount);
    Str255 text;
    StringToPStr(kept.code, text);
    kept.bytes.Resolve(kNameTable, field, text);
    kept.made = true;
  }
  if (kept.bytes.Resolved())
    kept.bytes.Apply(name);
  else
    StashText(name, field, kept.code);
}

bool CImportTrn::OverdueInvoices(const std::string& nameCode, double& owing) {
  owing = 0;
  OwnedRecord invoices = NewRecordOnSelection(kTransactionTable);
  Str255 key;
  StringToPStr(nameCode, key);
  if (invoices->Selection()->Search(kSearchNew, TransactionFields::NameCode, kRelationEqual, std::intptr_t(key)) != noErr)
    return false;
  const std::int64_t grace = std::int64_t(gGlobal->Short(kShortCreditHoldGraceDays)) * kSecondsPerDay;
  const std::int64_t today = std::int64_t(DateToday());
  bool overdue = false;
  for (std::int32_t i = 0; i < invoices->Selection()->Count(); ++i) {
    if (!invoices->LoadAt(i) || TextOf(*invoices, TransactionFields::Type) != "DII" ||
        TextOf(*invoices, TransactionFields::Status).substr(0, 1) != "U")
      continue;
    owing += invoices->GetNumber(TransactionFields::Gross) - invoices->GetNumber(TransactionFields::AmtPaid);
    if (today - std::int64_t(RawField32(*invoices, TransactionFields::DueDate)) > grace) overdue = true;
  }
  return overdue;
}
