// The system lines of a transaction, added in one fixed order (journal stock line, blank lines
// dropped, contra, expensed tax, currency lines, stock pass, tax totals, tax control lines,
// cost-of-sales lines) and removed again by their Flags bit 0x8000. Data the passes cannot
// complete throws Exception with its message: the caller refuses that one transaction and
// rolls its database transaction back.
#include "accounting/system_lines.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/posting_fast_paths.h"
#include "accounting/stock_pass.h"
#include "accounting/tax_table.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/ledger.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/string_space.h"
#include "records/sub_file.h"
#include "records/tax_rate.h"
#include "records/transaction.h"

namespace {

constexpr double kCent = 0.005;
constexpr std::uint32_t kTransExpensedTaxApplied = 0x80000;
constexpr std::uint16_t kSystemAP = TwoCharCode('A', 'P');
constexpr std::uint16_t kSystemAR = TwoCharCode('A', 'R');
constexpr std::uint16_t kSystemBK = TwoCharCode('B', 'K');
constexpr std::size_t kLedgerCodeBytes = 30;
constexpr std::size_t kTaxCodeBytes = 5;


double Amount(CRecord& record, std::int16_t field) { return record.GetNumber(field); }
void SetAmount(CRecord& record, std::int16_t field, double amount) { SetMoneyField(record, field, amount); }
std::uint16_t LineFlags(CDetail& line) { return Flags16(line, DetailFields::Flags); }
void AddLineFlags(CDetail& line, std::uint16_t bits) { SetFlags16(line, DetailFields::Flags, LineFlags(line) | bits); }
bool IsSystemLine(CDetail& line) { return (LineFlags(line) & kLineSystem) != 0; }

bool IsKnownType(std::uint16_t type) {
  for (std::uint16_t known : {kTransCI, kTransCP, kTransCR, kTransDI, kTransJN, kTransPO, kTransQU, kTransSO}) {
    if (type == known) return true;
  }
  return false;
}
bool IsOrderType(std::uint16_t type) { return type == kTransPO || type == kTransQU || type == kTransSO; }

std::uint32_t TransFlags(CTransaction& trans) { return RawField32(trans, TransactionFields::Flags); }
std::int16_t TransPeriod(CTransaction& trans) { return std::int16_t(RawField16(trans, TransactionFields::Period)); }
Date1904 TransDate(CTransaction& trans) { return RawField32(trans, TransactionFields::TransDate); }

std::string AccountPart(const std::string& code) { return code.substr(0, code.find('-')); }
std::string DepartmentPart(const std::string& code) {
  const std::size_t dash = code.find('-');
  return dash == std::string::npos ? std::string() : code.substr(dash + 1);
}

double LedgerBalance(const std::string& code, std::int16_t period) {
  Owned<CRecord> record = FindRecordByText(kLedgerTable, LedgerFields::Concat, code);
  auto* ledger = dynamic_cast<CLedger*>(record.get());
  return ledger ? ledger->RBalance(period) : 0;
}
bool LedgerExists(const std::string& code) { return FindRecordByText(kLedgerTable, LedgerFields::Concat, code) != nullptr; }

// ---- Journal stock line ----

CDetail* LastStockJournalLine(CSubFile& details, std::int32_t* position = nullptr) {
  for (std::int32_t i = details.Count(); i >= 1; --i) {
    CDetail& line = DetailAt(details, i);
    if (LineFlags(line) & kLineStockJournal) {
      if (position) *position = i;
      return &line;
    }
  }
  return nullptr;
}

void CompleteJournalStockLine(CTransaction& trans, CSubFile& details) {
  const std::uint32_t kind = TransFlags(trans) & kJournalKindMask;
  if (kind == kJournalMake) {
    double parts = 0;
    for (std::int32_t i = 1; i <= details.Count(); ++i) {
      CDetail& line = DetailAt(details, i);
      if ((LineFlags(line) & kLineStockJournal) == 0) parts += Amount(line, DetailFields::Credit);
    }
    CDetail* made = LastStockJournalLine(details);
    if (!made) throw Exception(0, "missing stock jn line");
    const double quantity = Amount(*made, DetailFields::StockQty);
    // A made item without a quantity keeps its cost price rather than an infinite one.
    if (std::fabs(quantity) >= kMoneyTolerance) SetDoubleField(*made, DetailFields::CostPrice, parts / quantity);
    SetAmount(*made, DetailFields::Debit, parts);
  }
  if (kind == kJournalWriteOff || kind == kJournalCreate || kind == kJournalTransfer) return;
  for (std::int32_t i = 1; i <= details.Count(); ++i) {
    CDetail& line = DetailAt(details, i);
    SetTextField(line, DetailFields::SerialNumber, "");
    SetTextField(line, DetailFields::StockLocation, "");
  }
}

// ---- Blank lines and the total ----

// Whether the line's Account holds a department: a '-' after one to seven bytes of account.
bool HasDepartmentDash(CDetail& line) {
  Str255 account = {0};
  line.GetShortFieldText(DetailFields::Account, account, 255);
  const void* dash = std::memchr(account + 1, '-', account[0]);
  const std::ptrdiff_t at = dash ? static_cast<const unsigned char*>(dash) - (account + 1) : -1;
  return at > 0 && at < 8;
}

// What the lines left after the blank ones are dropped hold, read in the walk that completes
// them: the passes after it add only system lines without an item and remove only system
// lines, so these stay true to the end.
struct SLineFacts {
  bool items = false;         // a line has a StockCode
  std::int16_t security = 0;  // the highest SecurityLevel of the lines that are not system lines
};

// A line left: the transaction's Period and type, its base-currency net; its Debit less Credit.
double CompleteLine(CDetail& line, std::int16_t period, std::uint16_t type) {
  line.SetField(DetailFields::Period, &period);
  SetField16(line, DetailFields::TransactionType, type);
  SetAmount(line, DetailFields::BaseCurrencyNet, line.RNet(type));
  return Amount(line, DetailFields::Debit) - Amount(line, DetailFields::Credit);
}

// facts, when given, gets what the lines left hold.
double DropBlankLinesAndTotal(CTransaction& trans, CSubFile& details, std::uint16_t type, SLineFacts* facts) {
  // From the last line down, so that removing a line's long text renumbers only lines
  // already visited.
  for (std::int32_t i = details.Count(); i >= 1; --i) {
    CDetail& line = DetailAt(details, i);
    if (HasDepartmentDash(line)) continue;
    if (trans.stringSpace) trans.stringSpace->RemoveDetailString(std::int16_t(i));
    DisposeDetailLine(details, line);
  }
  double total = 0;
  const std::int16_t period = TransPeriod(trans);
  for (std::int32_t i = 1; i <= details.Count(); ++i) {
    CDetail& line = DetailAt(details, i);
    total += CompleteLine(line, period, type);
    if (!facts) continue;
    Str255 code = {0};
    line.GetShortFieldText(DetailFields::StockCode, code, 255);
    if (code[0] != 0) facts->items = true;
    if (!IsSystemLine(line))
      facts->security = std::max(facts->security, std::int16_t(RawField16(line, DetailFields::SecurityLevel)));
  }
  return total;
}

// ---- Contra line ----

// Whether the transaction's Flag says "magic" (in any letter case): the contra line of a
// payment or receipt then takes the lines' total instead of the Gross.
bool IsMagic(CTransaction& trans) {
  Str255 flag = {0};
  trans.GetShortFieldText(TransactionFields::Flag, flag, 255);
  return flag[0] == 5 && CompareBytesCaseless(flag + 1, 5, "magic", 5) == 0;
}

// The bank line of a payment (a credit) or receipt (a debit): the Gross, or the lines'
// total when magic; and its Statement.
void SetBankAmount(CTransaction& trans, CDetail& line, std::uint16_t type, double total, std::int32_t statement) {
  const bool magic = IsMagic(trans);
  if (type == kTransCP) {
    SetAmount(line, DetailFields::Credit, magic ? total : Amount(trans, TransactionFields::Gross));
  } else {
    SetAmount(line, DetailFields::Debit, magic ? -total : Amount(trans, TransactionFields::Gross));
  }
  line.SetField(DetailFields::Statement, &statement);
}

CDetail* AddContraAccount(CTransaction& trans, CSubFile& details, std::uint16_t type, double total,
                          std::int32_t statement, CDetail* stockLine, CKeptDetailLines* kept) {
  Str255 contra = {0};
  trans.GetContra(contra);
  const double gross = Amount(trans, TransactionFields::Gross);
  const auto append = [&]() -> CDetail& {
    return kept ? kept->Append(details, trans, contra, kLineSystem)
                : AppendDetailLine(details, trans, PStrToString(contra), kLineSystem);
  };
  if (type == kTransCP || type == kTransCR) {
    CDetail& line = append();
    SetBankAmount(trans, line, type, total, statement);
    return &line;
  }
  if (type == kTransCI || type == kTransDI) {
    CDetail& line = append();
    SetAmount(line, type == kTransCI ? DetailFields::Credit : DetailFields::Debit, gross);
    return &line;
  }
  if (IsOrderType(type)) {
    SetTextField(trans, TransactionFields::Contra, "");
    return nullptr;
  }
  const std::uint32_t kind = TransFlags(trans) & kJournalKindMask;
  if (kind == kJournalRevalue) {
    if (!stockLine) throw Exception(0, "No journal line");
    const double difference =
        total - (Amount(*stockLine, DetailFields::Debit) - Amount(*stockLine, DetailFields::Credit));
    SetAmount(*stockLine, DetailFields::Credit, difference > kCent ? difference : 0);
    SetAmount(*stockLine, DetailFields::Debit, difference > kCent ? 0 : std::fabs(difference));
    trans.WGross(std::fabs(difference));
  } else if (kind == kJournalBreak) {
    if (!stockLine) throw Exception(0, "No journal line");
    const std::string item = TextOf(*stockLine, DetailFields::StockCode);
    if (std::fabs(total) <= kCent || item.empty()) return nullptr;
    Owned<CRecord> product = FindRecordByText(kProductTable, ProductFields::Code, item);
    if (!product) return nullptr;
    std::string account = TextOf(*product, ProductFields::COGAcct);
    if (account.empty()) return nullptr;
    if (RawField32(*product, ProductFields::Flags) & 0x20) account += "-" + TextOf(trans, TransactionFields::Salesperson);
    CDetail& line = AppendDetailLine(details, trans, account, kLineSystem);
    SetAmount(line, total <= kCent ? DetailFields::Debit : DetailFields::Credit, std::fabs(total));
    trans.WGross(total);
  }
  return nullptr;
}

// ---- Expensed tax ----

// The parts of a combined code's Combination: the first part counts as "+", each later part
// is preceded by its operator ("+" added, "*" compounded).
std::vector<std::pair<char, std::string>> CombinationParts(CTaxRate& rate) {
  std::vector<std::pair<char, std::string>> parts;
  const std::string text = TextOf(rate, TaxRateFields::Combination);
  char op = '+';
  std::string code;
  for (char c : text) {
    if (c == '+' || c == '*') {
      parts.emplace_back(op, code);
      op = c;
      code.clear();
    } else {
      code += c;
    }
  }
  if (!code.empty() || !parts.empty()) parts.emplace_back(op, code);
  return parts;
}

std::int16_t RateType(CTaxRate& rate) { return rate.Type(); }

// The claimable (type 1) part of the line's tax under its code: a simple code of type 1 all
// of it, other simple types none, a combined code the shares of its type-1 parts (each share
// capped so that the parts never exceed the tax). A code missing from a loaded table is
// refused.
double ClaimableTax(MTaxTable& table, ConstStr255Param key, CDetail& line, Date1904 date) {
  const double tax = Amount(line, DetailFields::Tax);
  CTaxRate* rate = table.FindRate(key);
  if (!rate) {
    if (table.HasCode(key)) return tax;  // no table loaded: nothing is expensed
    throw Exception(0, ("The tax rate " + PStrToString(key) + " does not exist.").c_str());
  }
  if (RateType(*rate) != kTaxComposite) return RateType(*rate) == kTaxGST ? tax : 0;
  const double net = Amount(line, DetailFields::Gross) - tax;
  const double sign = tax < 0 ? -1 : 1;
  double factor = 1, given = 0, claimable = 0;
  for (const auto& [op, part] : CombinationParts(*rate)) {
    if (part.empty()) break;
    Str255 partKey = {0};
    CToPStr(part.c_str(), partKey);
    const double partRate = table.RateForCode(partKey, date);
    const double next = op == '*' ? factor * (1 + partRate) : factor + partRate;
    double share = RoundMoneySigned((next - factor) * net);
    if ((share + given) * sign > tax * sign) share = tax - given;
    if (share * sign < 0) share = 0;
    given += share;
    CTaxRate* entry = table.FindRate(partKey);
    if (entry && RateType(*entry) == kTaxGST) claimable += share;
    factor = next;
  }
  return claimable;
}

void ApplyExpensedTax(CTransaction& trans, CSubFile& details, std::uint16_t type, bool apply) {
  SetField32(trans, TransactionFields::Flags, TransFlags(trans) | kTransExpensedTaxApplied);
  if (type != kTransCI && type != kTransCP && type != kTransPO) return;
  for (std::int32_t i = 1; i <= details.Count(); ++i) {
    CDetail& line = DetailAt(details, i);
    if (IsSystemLine(line)) continue;
    Str255 code = {0};
    line.GetShortFieldText(DetailFields::TaxCode, code, 255);
    if (code[0] == 0) continue;
    const double tax = Amount(line, DetailFields::Tax);
    double expensed = 0;
    if (apply) {
      expensed = tax - ClaimableTax(DocumentTaxTable(), code, line, TransDate(trans));
      if (!((tax > 0 && expensed > 0) || (tax <= 0 && expensed < 0))) expensed = 0;
    } else {
      expensed = -Amount(line, DetailFields::ExpensedTax);
    }
    if (expensed == 0) continue;
    line.WNet(line.RNet(type) + expensed, type);
    SetAmount(line, DetailFields::Tax, tax - expensed);
    SetAmount(line, DetailFields::ExpensedTax, apply ? expensed : 0);
    SetAmount(trans, TransactionFields::TaxAmount, Amount(trans, TransactionFields::TaxAmount) - expensed);
  }
}

// ---- Currency lines ----

class CurrencyPass {
 public:
  CurrencyPass(CTransaction& trans, std::uint16_t type, CSubFile& details, CDetail* contra,
               const AccountCurrencyLookup& accountCurrency)
      : mTrans(trans), mDetails(details), mContraLine(contra), mType(type), mLookup(accountCurrency) {}

  void Run() {
    Str255 text = {0};
    mContra = PStrToString(mTrans.GetContra(text));
    if (mContra.empty()) return;
    const std::string currency = PStrToString(mTrans.GetCurrency(text));
    mAccountCurrency = ContraCurrency();
    if (!SameCaseless(currency, mAccountCurrency)) throw Exception(0, "currency mismatch");
    if (currency.empty() || SameCaseless(currency, Currencies().homeCode)) return;
    if (!mContraLine || (mType != kTransCI && mType != kTransCP && mType != kTransCR && mType != kTransDI)) {
      throw Exception(0, "wrong foreign currency trans type");
    }
    mCurrency = currency;
    CToPStr(currency.c_str(), text);
    mPeriodRate = GetCurrencyRateForPeriod(text, TransPeriod(mTrans));
    if (mPeriodRate == 0) throw Exception(0, ("no exchange rate for currency " + currency).c_str());
    mRate = mTrans.GetNumber(TransactionFields::ExchangeRate);
    if (mRate == 0) mRate = mPeriodRate;
    ConvertLines();
    ExchangeDifference();
    WriteDeltaLines();
  }

 private:
  std::string ContraCurrency() const {
    if (mLookup) return mLookup(mContra);
    Str255 code, currency = {0};
    CToPStr(mContra.c_str(), code);
    AccountCurrency(code, currency);
    return PStrToString(currency);
  }

  static std::string DeltaLedger(const std::string& account) { return AccountPart(account) + "-~~DEL"; }

  void ConvertLines() {
    const std::int32_t count = mDetails.Count();
    for (std::int32_t i = 1; i <= count; ++i) {
      CDetail& line = DetailAt(mDetails, i);
      const std::string account = TextOf(line, DetailFields::Account);
      if (&line == mContraLine) {
        AddLineFlags(line, kLineConverted);
        mContraDelta = &AppendDetailLine(mDetails, mTrans, DeltaLedger(account), kLineSystem | kLineCurrencyDelta);
        mDeltaLines.push_back(mContraDelta);
        continue;
      }
      Owned<CRecord> chart = FindRecordByText(kAccountTable, AccountFields::Code, AccountPart(account));
      const std::uint16_t system = chart ? RawField16(*chart, AccountFields::System) : 0;
      const std::string accountCurrency = chart ? TextOf(*chart, AccountFields::Currency) : std::string();
      const double gross = Amount(line, DetailFields::Gross);
      AddLineFlags(line, kLineConverted);
      if (system == kSystemAP || system == kSystemAR) {
        mSecondDelta = &AppendDetailLine(mDetails, mTrans, DeltaLedger(account), kLineSystem | kLineCurrencyDelta);
        mDeltaLines.push_back(mSecondDelta);
        mDelta = -(gross - gross / mRate);
      } else if (system == kSystemBK && !accountCurrency.empty() && SameCaseless(accountCurrency, mAccountCurrency) &&
                 count == 2) {
        mSecondDelta = &AppendDetailLine(mDetails, mTrans, DeltaLedger(account), kLineSystem | kLineConversion);
        mDeltaLines.push_back(mSecondDelta);
        mDelta = -(gross - gross / mRate);
        if (mRate != mPeriodRate) throw Exception(0, "bug: imported bank transfer must be at sysrate");
      } else {
        ConvertLine(line, account, count);
      }
    }
  }

  void ConvertLine(CDetail& line, const std::string& account, std::int32_t count) {
    const std::string taxCode = TextOf(line, DetailFields::TaxCode);
    CDetail* conversion = FindConversionLine(mDetails, count, account, taxCode);
    if (!conversion || std::find(mDeltaLines.begin(), mDeltaLines.end(), conversion) != mDeltaLines.end()) {
      conversion = &AppendDetailLine(mDetails, mTrans, account, kLineSystem | kLineConversion);
      SetTextField(*conversion, DetailFields::TaxCode, CutUTF8(taxCode, kTaxCodeBytes));
    }
    const double net = line.RNet(mType);
    const double gross = Amount(line, DetailFields::Gross);
    const double oldNet = conversion->RNet(mType);
    const double oldGross = Amount(*conversion, DetailFields::Gross);
    conversion->WNet(oldNet + net / mRate - net, mType);
    SetAmount(*conversion, DetailFields::Gross, oldGross + gross / mRate - gross);
    const double newNet = conversion->RNet(mType);
    const double newGross = Amount(*conversion, DetailFields::Gross);
    SetAmount(*conversion, DetailFields::Tax, newGross - newNet);
    mDelta += newGross - oldGross;
    SetAmount(line, DetailFields::BaseCurrencyNet, net + (newNet - oldNet));
    if (std::fabs(newGross) < kMoneyTolerance) DisposeDetailLine(mDetails, *conversion);
  }

  void ExchangeDifference() {
    const std::int16_t period = TransPeriod(mTrans);
    const double gross = Amount(mTrans, TransactionFields::Gross);
    const double balance =
        LedgerBalance(mContra + "-", period) + (mType == kTransCP || mType == kTransCI ? -gross : gross);
    double revaluation = RoundMoneySigned(balance / mPeriodRate) - balance - LedgerBalance(DeltaLedger(mContra), period);
    double difference = 0;
    if (mType == kTransCI || mType == kTransCP) {
      difference = -(revaluation + mDelta);
      revaluation = -revaluation;
    } else {
      difference = revaluation - mDelta;
    }
    difference = RoundMoneySigned(difference);
    mDelta = revaluation;
    if (std::fabs(difference) < 0.0099) return;

    Str255 code = {0}, account = {0};
    CToPStr(mCurrency.c_str(), code);
    const bool unrealised = mType == kTransCI || mType == kTransDI;
    if (unrealised) {
      CurrencyUnrealisedAccount(code, account);
    } else {
      CurrencyRealisedAccount(code, account);
    }
    if (account[0] == 0) throw Exception(0, ("currency " + mCurrency + " has no gain and loss account").c_str());
    CDetail& line = AppendDetailLine(mDetails, mTrans, PStrToString(account), kLineSystem | kLineConversion);
    SetTextField(line, DetailFields::TaxCode, "*");
    SetTextField(line, DetailFields::Description, RatesEqual(mRate, mPeriodRate) ? "rounding correction" : "rate difference");
    line.WNet(difference, mType);
    SetAmount(line, DetailFields::Gross, difference);
    SetAmount(line, DetailFields::Tax, 0);
    if (!mSecondDelta) return;
    CurrencyUnrealisedAccount(code, account);
    if (account[0] == 0) throw Exception(0, ("currency " + mCurrency + " has no gain and loss account").c_str());
    CDetail& other = AppendDetailLine(mDetails, mTrans, PStrToString(account), kLineSystem);
    if (mType == kTransCR) SetAmount(other, DetailFields::Debit, difference);
    if (mType == kTransCP) SetAmount(other, DetailFields::Credit, difference);
    SetAmount(other, DetailFields::Gross, difference);
    SetTextField(other, DetailFields::TaxCode, "*");
  }

  void WriteDeltaLines() {
    if (!mContraDelta) throw Exception(0, "wrong foreign currency trans type");
    if (!mSecondDelta) {
      const bool credit = mType == kTransCI || mType == kTransCP;
      SetAmount(*mContraDelta, credit ? DetailFields::Credit : DetailFields::Debit, mDelta);
    } else if (mType == kTransCP) {
      SetAmount(*mContraDelta, DetailFields::Credit, mDelta);
      SetAmount(*mSecondDelta, DetailFields::Debit, mDelta);
    } else if (mType == kTransCR) {
      SetAmount(*mContraDelta, DetailFields::Debit, mDelta);
      SetAmount(*mSecondDelta, DetailFields::Credit, mDelta);
    } else {
      throw Exception(0, "wrong foreign currency trans type");
    }
    SetAmount(*mContraDelta, DetailFields::Gross, mDelta);
    // Every delta line made, also one that a later control line's delta took the place of.
    for (CDetail* delta : mDeltaLines) {
      if (std::fabs(Amount(*delta, DetailFields::Debit)) < kMoneyTolerance &&
          std::fabs(Amount(*delta, DetailFields::Credit)) < kMoneyTolerance) {
        DisposeDetailLine(mDetails, *delta);
      }
    }
  }

  CTransaction& mTrans;
  CSubFile& mDetails;
  CDetail* mContraLine;
  const std::uint16_t mType;
  const AccountCurrencyLookup& mLookup;
  std::string mContra;
  std::string mCurrency;
  std::string mAccountCurrency;
  double mRate = 1;
  double mPeriodRate = 1;
  double mDelta = 0;  // W: the base-currency change the delta lines carry
  CDetail* mContraDelta = nullptr;
  CDetail* mSecondDelta = nullptr;
  std::vector<CDetail*> mDeltaLines;
};

// ---- Tax totals and control lines ----

// The running total of each rate of the document's tax table for one transaction, by the
// rate's position in the table.
class TaxTotals {
 public:
  // A table of a few rates keeps its totals inline: most transactions are written with no
  // allocation for them.
  TaxTotals() : mTable(dynamic_cast<CTaxTab*>(&DocumentTaxTable())) {
    if (!mTable) return;
    const std::size_t size = std::size_t(mTable->EntryCount()) + 1;
    if (size <= mInline.size()) {
      mInline.fill(0.0);
      mTotals = std::span(mInline.data(), size);
      return;
    }
    mSpill.assign(size, 0.0);
    mTotals = mSpill;
  }
  TaxTotals(const TaxTotals&) = delete;
  TaxTotals& operator=(const TaxTotals&) = delete;

  // Adds every line's tax to its rates; false when a line's code is empty or unknown.
  bool Accumulate(CTransaction& trans, std::uint16_t type, CSubFile& details) {
    if (!mTable || type == kTransJN) return true;
    bool allFound = true;
    for (std::int32_t i = 1; i <= details.Count(); ++i) {
      CDetail& line = DetailAt(details, i);
      if (IsSystemLine(line) && (LineFlags(line) & kLineConversion) == 0) continue;
      Str255 code = {0};
      line.GetShortFieldText(DetailFields::TaxCode, code, 255);
      const std::int32_t position = PositionOf(code);
      if (position == 0) {
        allFound = false;
        continue;
      }
      CTaxRate& rate = *mTable->EntryAt(position);
      const double tax = Amount(line, DetailFields::Tax);
      if (RateType(rate) != kTaxComposite) {
        mTotals[std::size_t(position)] += tax;
        continue;
      }
      AccumulateCombined(rate, line, TransDate(trans));
    }
    return allFound;
  }

  void AddControlLines(CTransaction& trans, std::uint16_t type, CSubFile& details) {
    if (!mTable) return;
    for (std::int32_t position = mTable->EntryCount(); position >= 1; --position) {
      const double total = mTotals[std::size_t(position)];
      if (std::fabs(total) < kMoneyTolerance) continue;
      if (type == kTransJN) throw Exception(0, "bad jn");
      CTaxRate& rate = *mTable->EntryAt(position);
      if (RateType(rate) == kTaxComposite) throw Exception(0, "AddGSTControlLines");
      const std::string code = TextOf(rate, TaxRateFields::TaxCode);
      std::string account;
      if (type == kTransCI || type == kTransCP) account = TextOf(rate, TaxRateFields::PaidAccount);
      if (type == kTransCR || type == kTransDI) account = TextOf(rate, TaxRateFields::RecAccount);
      CDetail& line = AppendDetailLine(details, trans, account, kLineSystem | kLineTaxControl);
      if (type == kTransCI || type == kTransCP) SetAmount(line, DetailFields::Debit, total);
      if (type == kTransCR || type == kTransDI) SetAmount(line, DetailFields::Credit, total);
      Str255 key = {0};
      CToPStr(code.c_str(), key);
      const double fraction = mTable->RateForCode(key, TransDate(trans));
      char description[300];
      std::snprintf(description, sizeof description, "%s @ %1.4f%%", code.c_str(), 100 * fraction);
      SetTextField(line, DetailFields::Description, CutUTF8(description, 255));
      SetDoubleField(line, DetailFields::Discount, fraction);
      SetTextField(line, DetailFields::TaxCode, code);
    }
  }

 private:
  // The position of the code's entry (the last entry with that code); 0 when none.
  std::int32_t PositionOf(ConstStr255Param code) {
    if (code[0] == 0) return 0;
    for (std::int32_t position = mTable->EntryCount(); position >= 1; --position) {
      Str255 entry = {0};
      mTable->EntryAt(position)->GetShortFieldText(TaxRateFields::TaxCode, entry, 255);
      if (entry[0] == code[0] && CompareBytesCaseless(entry + 1, entry[0], code + 1, code[0]) == 0) return position;
    }
    return 0;
  }
  std::int32_t PositionOf(const std::string& code) {
    Str255 key = {0};
    key[0] = std::uint8_t(std::min<std::size_t>(code.size(), 255));
    std::memcpy(key + 1, code.data(), key[0]);
    return PositionOf(key);
  }

  // A combined code's tax shared among its parts; expensed shares of parts that are not
  // GST count toward the line's tax but go to no total.
  void AccumulateCombined(CTaxRate& rate, CDetail& line, Date1904 date) {
    const double tax = Amount(line, DetailFields::Tax);
    const double expensed = Amount(line, DetailFields::ExpensedTax);
    const double net = Amount(line, DetailFields::Gross) - tax - expensed;
    const double sign = tax >= 0 ? 1 : -1;
    double factor = 1, given = 0, claimed = 0;
    std::int32_t lastClaimable = 0;
    for (const auto& [op, part] : CombinationParts(rate)) {
      if (part.empty()) break;
      Str255 key = {0};
      CToPStr(part.c_str(), key);
      const double partRate = mTable->RateForCode(key, date);
      const double next = op == '*' ? factor * (1 + partRate) : factor + partRate;
      double share = RoundMoneySigned((next - factor) * net);
      if ((given + share) * sign > sign * (tax + expensed)) share = tax + expensed - given;
      if (sign * share < 0) share = 0;
      given += share;
      factor = next;
      const std::int32_t position = PositionOf(part);
      if (position == 0) continue;  // a part missing from the table receives nothing
      if (std::fabs(expensed) < kMoneyTolerance || RateType(*mTable->EntryAt(position)) == kTaxGST) {
        mTotals[std::size_t(position)] += share;
        claimed += share;
        lastClaimable = position;
      }
    }
    if (lastClaimable != 0 && std::fabs(tax - claimed) > kCent) mTotals[std::size_t(lastClaimable)] += tax - claimed;
  }

  CTaxTab* mTable;
  std::array<double, 16> mInline;
  std::vector<double> mSpill;
  std::span<double> mTotals;  // by position, 0 unused: in mInline or mSpill
};

// ---- Cost-of-sales lines ----

void AddStockJournalLines(CTransaction& trans, CSubFile& details, const CStringTable& costs) {
  for (std::int32_t i = 0; i < costs.Count(); ++i) {
    const double amount = costs.ValueAsDouble(i);
    if (std::fabs(amount) <= kCent) continue;
    Str255 key = {0};
    costs.CopyKey(i, key);
    CDetail& line = AppendDetailLine(details, trans, ValidateSalespersonIfRequired(PStrToString(key), trans), kLineSystem);
    SetAmount(line, amount >= 0 ? DetailFields::Debit : DetailFields::Credit, std::fabs(amount));
  }
}

// Whether a department may take postings: a missing one counts as usable.
bool DepartmentUsable(const std::string& code) {
  Owned<CRecord> department = FindRecordByText(kDepartmentTable, DepartmentFields::Code, code);
  return !department || std::int16_t(RawField16(*department, DepartmentFields::Flags)) >= 0;
}

// Visits the group's department links (only those of department when it is not empty);
// code becomes the account and each usable linked department until its ledger exists.
bool SearchLinkedDepartment(const std::string& account, const std::string& group, const std::string& department,
                            std::string& code) {
  Owned<CRecord> link = NewRecordOnSelection(kLinkTable);
  CSelection* selection = link->Selection();
  Str255 key = {0};
  CToPStr(group.c_str(), key);
  if (selection->Search(kSearchNew, LinkFields::Group, kRelationEqual, std::intptr_t(key)) != noErr) return false;
  if (!department.empty()) {
    CToPStr(department.c_str(), key);
    if (selection->Search(kSearchNarrow, LinkFields::Dept, kRelationEqual, std::intptr_t(key)) != noErr) return false;
  }
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    if (!link->LoadAt(i)) continue;
    const std::string linked = TextOf(*link, LinkFields::Dept);
    if (!DepartmentUsable(linked)) continue;
    code = account + "-" + linked;
    if (LedgerExists(code)) return true;
  }
  return false;
}

// What the stock pass leaves on lines without an item: each marked as examined.
void MarkNoStock(CSubFile& details) {
  for (std::int32_t i = 1; i <= details.Count(); ++i) AddLineFlags(DetailAt(details, i), kLineNoStock);
}

// ---- A receipt or payment of one plain line ----

// The currency pass finds nothing to do: no pass in a single-currency document, else the
// transaction in the home currency and the contra account in the transaction's (asked once
// a contra account for the lines kept).
bool InHomeCurrency(CTransaction& trans, ConstStr255Param contra, const AccountCurrencyLookup& accountCurrency,
                    CKeptDetailLines::SFound& found) {
  if (!Currencies().multiCurrency) return true;
  Str255 text = {0};
  const std::string currency = PStrToString(trans.GetCurrency(text));
  if (!currency.empty() && !SameCaseless(currency, Currencies().homeCode)) return false;
  if (!found.contraFound || std::memcmp(found.contra, contra, std::size_t(contra[0]) + 1) != 0) {
    const std::string code = PStrToString(contra);
    if (accountCurrency) {
      found.contraCurrency = accountCurrency(code);
    } else {
      Str255 answer = {0};
      AccountCurrency(contra, answer);
      found.contraCurrency = PStrToString(answer);
    }
    std::memcpy(found.contra, contra, std::size_t(contra[0]) + 1);
    found.contraFound = true;
  }
  return SameCaseless(currency, found.contraCurrency);
}

// The expensed tax of an untaxed payment line is none, unless its code is missing from the
// tax table (which refuses it): whether the code is empty or known (found once a code).
bool TaxCodeKnown(CDetail& line, CKeptDetailLines::SFound& found) {
  Str255 code = {0};
  line.GetShortFieldText(DetailFields::TaxCode, code, 255);
  if (code[0] == 0) return true;
  MTaxTable& table = DocumentTaxTable();
  if (found.taxTable != &table) {
    found.taxCodes.clear();
    found.taxTable = &table;
  }
  const std::string text(reinterpret_cast<const char*>(code + 1), code[0]);
  if (std::find(found.taxCodes.begin(), found.taxCodes.end(), text) != found.taxCodes.end()) return true;
  if (!table.FindRate(code) && !table.HasCode(code)) return false;
  found.taxCodes.push_back(text);
  return true;
}

// A receipt or payment of one untaxed line without an item, in the home currency, to a
// contra account: the passes after the contra line would expense no tax, convert nothing,
// move no stock and add no tax line, so the two lines are completed straight as they would
// complete them, the contra line from the kept line of its account. Null, with nothing
// changed, for any other transaction: the passes complete it.
CDetail* PlainBankLines(CTransaction& trans, CSubFile& details, std::uint16_t type, std::int32_t statement,
                        const AccountCurrencyLookup& accountCurrency, CKeptDetailLines& kept) {
  if ((type != kTransCP && type != kTransCR) || details.Count() != 1) return nullptr;
  CObject* item = details.ItemAt(1);
  if (!item || typeid(*item) != typeid(CDetail)) return nullptr;
  CDetail& line = static_cast<CDetail&>(*item);
  if (IsSystemLine(line) || !HasDepartmentDash(line)) return nullptr;
  Str255 text = {0};
  if (line.ShortFieldText(DetailFields::StockCode, text)[0] != 0) return nullptr;
  // Without tax (nor tax expensed before) no code's rates make a share or a control line.
  if (Amount(line, DetailFields::Tax) != 0 || Amount(line, DetailFields::ExpensedTax) != 0) return nullptr;
  Str255 contra = {0};
  if (trans.GetContra(contra)[0] == 0) return nullptr;
  CKeptDetailLines::SFound& found = kept.Found();
  if (!InHomeCurrency(trans, contra, accountCurrency, found)) return nullptr;
  if (type == kTransCP && !TaxCodeKnown(line, found)) return nullptr;

  const double total = CompleteLine(line, TransPeriod(trans), type);
  const std::int16_t security = std::max<std::int16_t>(0, std::int16_t(RawField16(line, DetailFields::SecurityLevel)));
  CDetail& bank = kept.Append(details, trans, contra, kLineSystem);
  SetBankAmount(trans, bank, type, total, statement);
  SetField32(trans, TransactionFields::Flags, TransFlags(trans) | kTransExpensedTaxApplied);
  // The stock pass's mark on the two lines it would find, held here.
  if (gFastPaths.posting) {
    AddLineFlags(line, kLineNoStock);
    AddLineFlags(bank, kLineNoStock);
  } else {
    MarkNoStock(details);
  }
  trans.SetField(TransactionFields::SecurityLevel, &security);
  return &bank;
}

// ---- A journal of plain lines ----

// A journal that is not a stock journal, whose lines are all entered lines with an account
// and no item, and which the currency pass leaves as it is: the passes would drop no line,
// add no line, convert nothing and move no stock, so each line is completed straight in one
// walk as they would complete it. False, with nothing changed, for any other transaction.
bool PlainJournalLines(CTransaction& trans, CSubFile& details) {
  if ((TransFlags(trans) & kJournalKindMask) != 0 || details.Count() == 0) return false;
  // The currency pass does nothing without a contra account.
  Str255 contra = {0};
  if (Currencies().multiCurrency && trans.GetContra(contra)[0] != 0) return false;
  for (std::int32_t i = 1; i <= details.Count(); ++i) {
    CObject* item = details.ItemAt(i);
    if (!item || typeid(*item) != typeid(CDetail)) return false;
    CDetail& line = static_cast<CDetail&>(*item);
    if ((LineFlags(line) & (kLineSystem | kLineStockJournal)) != 0 || !HasDepartmentDash(line)) return false;
    Str255 code = {0};
    if (line.ShortFieldText(DetailFields::StockCode, code)[0] != 0) return false;
  }
  const std::int16_t period = TransPeriod(trans);
  std::int16_t security = 0;
  for (std::int32_t i = 1; i <= details.Count(); ++i) {
    CDetail& line = static_cast<CDetail&>(*details.ItemAt(i));
    SetTextField(line, DetailFields::SerialNumber, "");
    SetTextField(line, DetailFields::StockLocation, "");
    CompleteLine(line, period, kTransJN);
    security = std::max(security, std::int16_t(RawField16(line, DetailFields::SecurityLevel)));
    AddLineFlags(line, kLineNoStock);
  }
  SetField32(trans, TransactionFields::Flags, TransFlags(trans) | kTransExpensedTaxApplied);
  trans.SetField(TransactionFields::SecurityLevel, &security);
  return true;
}

}  // namespace

std::string ValidateSalespersonIfRequired(const std::string& text, CTransaction& trans) {
  std::string code = CutUTF8(text, kLedgerCodeBytes);
  if (code.find('-') == std::string::npos) code += "-";
  if (LedgerExists(code)) return code;
  const std::string account = AccountPart(code);
  std::string salesperson = TextOf(trans, TransactionFields::Salesperson);
  for (char& c : salesperson) {
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  }
  bool found = false;
  if (Owned<CRecord> chart = FindRecordByText(kAccountTable, AccountFields::Code, account)) {
    const std::string group = TextOf(*chart, AccountFields::Group);
    found = SearchLinkedDepartment(account, group, salesperson, code);
    if (!found && !salesperson.empty()) found = SearchLinkedDepartment(account, group, "", code);
  }
  if (!found) LogMessage("[ERROR] serious problem: ValidateSalespersonIfRequired -- ledgers missing?");
  return code;
}

CDetail* TransAddSystemLines(CTransaction& trans, CSubFile& details, CStringTable* stockTable,
                             std::int32_t statement, const AccountCurrencyLookup& accountCurrency, bool factsOnce,
                             CKeptDetailLines* kept) {
  const std::uint16_t type = trans.TypeCode();
  if (!IsKnownType(type)) throw Exception(0, ("bad transaction type " + TextOf(trans, TransactionFields::Type)).c_str());
  if (factsOnce && kept) {
    if (CDetail* bank = PlainBankLines(trans, details, type, statement, accountCurrency, *kept)) return bank;
  }
  if (factsOnce && type == kTransJN && PlainJournalLines(trans, details)) return nullptr;
  if (type == kTransJN) CompleteJournalStockLine(trans, details);
  SLineFacts facts;
  const double total = DropBlankLinesAndTotal(trans, details, type, factsOnce ? &facts : nullptr);
  CDetail* stockLine = type == kTransJN ? LastStockJournalLine(details) : nullptr;
  CDetail* contra = AddContraAccount(trans, details, type, total, statement, stockLine, kept);
  ApplyExpensedTax(trans, details, type, true);
  if (Currencies().multiCurrency) CurrencyPass(trans, type, details, contra, accountCurrency).Run();
  // Without an item on any line the stock pass only marks every line as examined.
  Owned<CStringTable> costs;
  if (factsOnce && !facts.items) {
    MarkNoStock(details);
  } else {
    costs = StockPass(trans, details, stockTable);
  }
  TaxTotals totals;
  totals.Accumulate(trans, type, details);
  totals.AddControlLines(trans, type, details);
  if (costs && !IsOrderType(type)) AddStockJournalLines(trans, details, *costs);

  std::int16_t security = facts.security;
  if (!factsOnce) {
    for (std::int32_t i = 1; i <= details.Count(); ++i) {
      CDetail& line = DetailAt(details, i);
      if (!IsSystemLine(line)) security = std::max(security, std::int16_t(RawField16(line, DetailFields::SecurityLevel)));
    }
  }
  trans.SetField(TransactionFields::SecurityLevel, &security);
  return contra;
}

void PrepareOrderDetails(CTransaction& trans, CSubFile& details) {
  DropBlankLinesAndTotal(trans, details, trans.TypeCode(), nullptr);
}

std::int32_t RemoveSystemLines(CTransaction& trans, CSubFile& details) {
  std::int32_t statement = 0;
  for (std::int32_t i = 1; i <= details.Count();) {
    CDetail& line = DetailAt(details, i);
    if (!IsSystemLine(line)) {
      ++i;
      continue;
    }
    const std::string account = TextOf(line, DetailFields::Account);
    if (DepartmentPart(account).empty()) {
      Owned<CRecord> chart = FindRecordByText(kAccountTable, AccountFields::Code, AccountPart(account));
      if (chart && RawField16(*chart, AccountFields::System) == kSystemBK) {
        statement = std::int32_t(RawField32(line, DetailFields::Statement));
      }
    }
    DisposeDetailLine(details, line);
  }
  ApplyExpensedTax(trans, details, trans.TypeCode(), false);
  return statement;
}

void ResetDetailsForCopy(CSubFile& details) {
  for (std::int32_t i = 1; i <= details.Count(); ++i) {
    CDetail& line = DetailAt(details, i);
    SetField32(line, DetailFields::Statement, 0);
    SetDoubleField(line, DetailFields::PrevShipQty, 0);
    SetDoubleField(line, DetailFields::NonInvRcvdNotInvoicedQty, 0);
    const std::uint16_t type = RawField16(line, DetailFields::TransactionType);
    if (type == kTransPO || type == kTransSO) {
      SetField16(line, DetailFields::OrderStatus, 0);
      SetDoubleField(line, DetailFields::StockQty, 0);
      SetDoubleField(line, DetailFields::BackorderQty, Amount(line, DetailFields::OrderQty));
    } else {
      SetDoubleField(line, DetailFields::BackorderQty, 0);
    }
  }
}

CDetail* FindConversionLine(CSubFile& details, std::int32_t start, const std::string& account,
                            const std::string& taxCode) {
  for (std::int32_t i = start + 1; i <= details.Count(); ++i) {
    CDetail& line = DetailAt(details, i);
    if (SameCaseless(TextOf(line, DetailFields::Account), account) &&
        SameCaseless(TextOf(line, DetailFields::TaxCode), taxCode)) {
      return &line;
    }
  }
  return nullptr;
}

void RemoveFlaggedLines(CSubFile& details) {
  for (std::int32_t i = details.Count(); i >= 1; --i) {
    CDetail& line = DetailAt(details, i);
    if (LineFlags(line) & kLineToDrop) DisposeDetailLine(details, line);
  }
}
