// Checking and writing one imported transaction: its type normalised, its accounts, name,
// period, currencies, items, tax codes, jobs and balance checked with the import messages
// of the source line, and, in the import pass, its name and jobs made, its rounding
// settled, its system lines added and it and its lines written, unposted.
#include <cmath>
#include <cstdio>
#include <optional>

#include "accounting/account_types.h"
#include "accounting/currency.h"
#include "accounting/detail_lines.h"
#include "accounting/line_mirror.h"
#include "accounting/periods.h"
#include "accounting/posting_as_written.h"
#include "accounting/recurrence_rules.h"
#include "accounting/system_lines.h"
#include "books/transaction_save.h"
#include "foundation/byte_order.h"
#include "foundation/exceptions.h"
#include "foundation/failure.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/pstring.h"
#include "import/field_views.h"
#include "import/import_fast_paths.h"
#include "import/import_products.h"
#include "import/transaction_fields.h"
#include "import/transaction_importer.h"
#include "import/transaction_recall.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/tax_rate.h"
#include "records/transaction.h"
#include "storage/session.h"
#include "storage/transaction_kinds.h"

namespace {

constexpr double kCent = 0.01;
constexpr int kRoundingSweeps = 6;
constexpr Date1904 kDaySeconds = 86400;

// Transaction.Flags.
constexpr std::uint32_t kTransImported = 0x10000000;
constexpr std::uint32_t kStockJournalSet = 0x0600;
constexpr std::uint32_t kStockJournalClear = 0x0100;
// Detail.Flags: the account does not carry job or department analysis (account Flags 0x20).
constexpr std::uint16_t kLineUnanalysed = 0x0040;
constexpr std::int16_t kAccountAnalysed = 0x20;
// Product Flags: bought, sold, and the two tracking bits copied into Detail.MoreFlags.
constexpr std::uint32_t kProductBought = 0x02;
constexpr std::uint32_t kProductSold = 0x04;
constexpr std::uint32_t kProductMoreFlag0 = 1u << 24;
constexpr std::uint32_t kProductMoreFlag1 = 1u << 25;
constexpr std::int16_t kTaxTypeNoTax = 4;
// Detail.Flags: the line's department is the transaction's salesperson.
constexpr std::uint16_t kLineSalesperson = 0x0001;

// The types whose imported recurrence makes a schedule; the others drop it.
bool RecursAsImported(std::uint16_t type) {
  return type == kTransCI || type == kTransCP || type == kTransCR || type == kTransDI || type == kTransJN;
}

std::string LineSuffix(std::int32_t position) { return " (detail record #" + std::to_string(position) + ")"; }

bool IsStarOrNoTaxCode(std::string_view code) {
  if (!code.empty() && code[0] == '*') return true;
  Str255 p;
  StringToPStr(std::string(code), p);
  CRecord* rate = reinterpret_cast<CRecord*>(DocumentTaxTable().FindRate(p));
  return rate && std::int16_t(RawField16(*rate, TaxRateFields::Type)) == kTaxTypeNoTax;
}

// RawField16 and RawField32 as the checks read them, without the copy where the bytes are
// read in place.
std::uint16_t Stored16(CRecord& record, std::int16_t field) {
  const unsigned char* at = InPlaceNumber(record, field, 2);
  return at ? ReadLittle16(at) : RawField16(record, field);
}

std::uint32_t Stored32(CRecord& record, std::int16_t field) {
  const unsigned char* at = InPlaceNumber(record, field, 4);
  return at ? ReadLittle32(at) : RawField32(record, field);
}

bool IsSystemAccount(std::uint16_t system) { return system != 0 && ControlTypeForAccountType(system) != 0; }

// The code and department parts of a line's Account text, as CDetail::GetAccountCode and
// GetDepartment cut them: the code before a hyphen at its 2nd to 8th byte, the department
// after the first hyphen; false when there is no hyphen.
bool SplitLineAccount(std::string_view account, std::string_view& code, std::string_view& department) {
  // A code is a few bytes: looked at one by one rather than through memchr.
  std::size_t hyphen = 0;
  while (hyphen < account.size() && account[hyphen] != '-') ++hyphen;
  code = {};
  department = {};
  if (hyphen == account.size()) return false;
  if (hyphen >= 1 && hyphen <= 7) code = account.substr(0, hyphen);
  department = account.substr(hyphen + 1);
  return true;
}

}  // namespace

std::int32_t CImportTrn::ImportRecord() {
  const std::int32_t before = mTransErrors;
  bool freightAdded = false;
  CheckTransaction(freightAdded);
  if (mTransErrors != before || mPass == 0) return mTransErrors - before;
  WriteTransaction(freightAdded);
  return mTransErrors - before;
}

std::int32_t CImportTrn::CheckTransaction(bool& freightAdded) {
  freightAdded = false;
  const std::int32_t errorsBefore = mTransErrors;
  CTransaction& trans = Trans();
  // 1. The type.
  const std::uint16_t type = TypeCode();
  const bool order = IsOrderType(type);
  std::string typeSpill;
  const std::string_view typeText = TextView(trans, TransactionFields::Type, typeSpill);
  // As StashText; a type met before is copied as its bytes.
  const auto stashType = [&](const std::string& text) {
    Str255 p;
    StringToPStr(text, p);
    if (!gFastPaths.import || !mCheckedTypes.Apply(kTransactionTable, TransactionFields::Type, p, trans))
      trans.Stash(TransactionFields::Type, p);
  };
  if (type == kTransCI || type == kTransDI) {
    stashType(std::string(typeText.substr(0, 2)) + "I");
  } else if (type == kTransCP || type == kTransCR || type == kTransJN) {
    stashType(std::string(typeText.substr(0, 2)));
  } else if (order) {
    StashText(trans, TransactionFields::Status, "");
  } else {
    return ReportAndCount(typeText.substr(0, 2) == "??" ? kMsgTrnNoType : kMsgTrnBadType, typeText);
  }
  const bool sales = IsSalesSideType(type);
  const bool purchase = IsPurchaseSideType(type);
  // A transaction replacing an earlier one: an invoice or order, and the earlier one able
  // to be recalled, or nothing is written.
  if (mReplaceSequence != 0) {
    const std::string refusal =
        ImportMayReplaceType(type) ? RecallRefusal(mReplaceSequence, mReplaceUnpostedOnly) : std::string();
    if (!ImportMayReplaceType(type) || !refusal.empty())
      ReportAndCount(kMsgTrnRecallNotSupported, {}, refusal.empty() ? std::string() : " (" + refusal + ")");
  }
  // A recurrence only for the types that recur, and one whose text reads as a schedule.
  RecurrenceRule schedule;
  if (!mRecurrence.empty() && RecursAsImported(type) && !ReadRecurrenceText(mRecurrence, schedule))
    ReportAndCount(0, {}, "The recurrence \"" + mRecurrence + "\" is not a schedule (next YYYY-MM-DD, mode, day, weekday, months[, times]).");
  // How the file signs its amounts: applied before anything else, in every pass.
  if (((mMap.options & kMapReceiptsNegative) && sales) || ((mMap.options & kMapPaymentsNegative) && purchase)) {
    for (std::int32_t i = 1; i <= LineCount(); ++i)
      for (std::int16_t field : {DetailFields::Debit, DetailFields::Tax, DetailFields::Gross})
        SetMoneyField(Line(i), field, -Line(i).GetNumber(field));
    trans.WGross(-trans.GetNumber(TransactionFields::Gross));
  }
  CPeriods* periods = CPeriods::Installed();
  const Date1904 date = Stored32(trans, TransactionFields::TransDate);
  // 3. The period of the date.
  if (!order && periods) {
    const std::int16_t period = PeriodOfDate(*periods, date);
    SetField16(trans, TransactionFields::Period, std::uint16_t(period));
  }
  const double gross = trans.GetNumber(TransactionFields::Gross);
  // 4. Prompt payment.
  if (Stored32(trans, TransactionFields::PromptPaymentDate) != 0) {
    const double amount = trans.GetNumber(TransactionFields::PromptPaymentAmt);
    if (amount < kCent || amount > gross || gross < 0) ReportAndCount(kMsgTrnPromptPayment);
  }
  const std::int16_t period = std::int16_t(Stored16(trans, TransactionFields::Period));
  // 5. After the current period.
  if (!order && periods && date != 0 && periods->EndDate(period) < date)
    ReportAndCount(kMsgTrnAfterCurrentPeriod);
  // 6-7. Currencies.
  // Views of the transaction's fields, changed only where no longer read (an order's Contra).
  std::string currencySpill, contraSpill, nameSpill, freightSpill;
  const std::string_view currency = TextView(trans, TransactionFields::Currency, currencySpill);
  if (!currency.empty()) {
    Str255 p;
    StringToPStr(std::string(currency), p);
    if (!Currencies().multiCurrency) ReportAndCount(kMsgTrnCurrency);
    if (!CurrencyExists(p)) ReportAndCount(kMsgTrnCurrency);
  }
  std::string_view contra = TextView(trans, TransactionFields::Contra, contraSpill);
  if (order) {
    StashText(trans, TransactionFields::Contra, "");
    contra = {};
  } else if (mLookups.AccountCurrency(contra) != currency) {
    ReportAndCount(kMsgTrnCurrency);
  }
  // 9-10. Contra and name by type.
  if (type == kTransJN) StashText(trans, TransactionFields::NameCode, "");
  bool contraAccount = false;
  std::uint16_t contraSystem = 0;
  if (!order && type != kTransJN) {
    const CCodeLookups::SAccountFacts* found = mLookups.FindAccount(contra);
    contraAccount = found != nullptr;
    if (!found)
      ReportAndCount(kMsgTrnContraMissing, contra);
    else
      contraSystem = found->system;
  }
  const std::string_view nameCode = TextView(trans, TransactionFields::NameCode, nameSpill);
  if (type == kTransCI) {
    if (contraAccount && contraSystem != TwoCharCode('A', 'P')) ReportAndCount(kMsgTrnContraNotPayable, contra);
    CheckName(type, currency);
  } else if (type == kTransDI) {
    if (contraAccount && contraSystem != TwoCharCode('A', 'R')) ReportAndCount(kMsgTrnContraNotReceivable, contra);
    // The invoice number as it will be stored, in use by an invoice as the save's check has it
    // or met earlier in this run.
    const std::string ourRef = StoredReference(Text(trans, TransactionFields::OurRef));
    if ((mMap.options & kMapCheckInvoiceNumbers) && !ourRef.empty()) {
      const bool used = mSeenRefs.count(ourRef) != 0 || !TransactionsWithReference(kTransDI, ourRef, "").empty();
      if (used) ReportAndCount(kMsgTrnInvoiceNumberUsed, ourRef);
      mSeenRefs.insert(ourRef);
      mUnrepeatable = true;
    }
    CheckName(type, currency);
  } else if (type == kTransCP || type == kTransCR) {
    if (contraAccount && contraSystem != TwoCharCode('B', 'K')) ReportAndCount(kMsgTrnContraNotBank, contra);
    if (!nameCode.empty()) CheckName(type, currency);
  } else if (order) {
    CheckName(type, currency);
  }
  // 12. The period must be open (and not locked, unless this log-in may post into locked ones).
  if (date == 0) {
    ReportAndCount(kMsgTrnBadDate);
  } else if (periods && !order &&
             (!periods->IsOpenPeriod(period) || (periods->IsLockedPeriod(period) && !periods->LockExempt()))) {
    ReportAndCount(kMsgTrnPeriodNotOpen);
  }
  // 13. Freight belongs to orders, and its code to a freight item.
  const std::string_view freight = TextView(trans, TransactionFields::FreightCode, freightSpill);
  if (!freight.empty()) {
    if (!order && Checking()) Warn(kMsgTrnFreightNotOrder);
    CRecord* item = Lookup(kProductTable, ProductFields::Code, freight);
    if (!item) {
      ReportAndCount(kMsgTrnProductMissing, freight);
    } else {
      const std::uint32_t flags = Stored32(*item, ProductFields::Flags);
      if (((type == kTransSO || type == kTransQU) && !(flags & kProductSold)) || (type == kTransPO && !(flags & kProductBought)))
        ReportAndCount(kMsgTrnProductNotAllowed, freight);
      if (TextOf(*item, ProductFields::Type) != "S") ReportAndCount(kMsgTrnNotFreightCode, freight);
    }
  }
  // 14-15. The lines.
  double debits = 0, credits = 0, tax = 0, linesGross = 0;
  bool stockJournal = false;
  if (CheckLines(type, currency, debits, credits, tax, linesGross, stockJournal) != 0) return 1;
  // 16. The balance.
  if (type != kTransJN) {
    const double difference = std::fabs(linesGross - gross);
    const bool withinTolerance = mGrossWorkedOut && tax >= mTolerance && difference <= mTolerance + kMoneyTolerance;
    if (!withinTolerance && difference >= kMoneyTolerance) {
      LogMessage("[ERROR] Transaction gross (%1.2f) does not equal total of detail gross values (%1.2f)", gross,
                 linesGross);
      ReportAndCount(kMsgTrnDetailsDontMatchGross);
    }
  } else {
    StashText(trans, TransactionFields::Contra, "");
    if (std::fabs(debits - gross) >= kMoneyTolerance) ReportAndCount(kMsgTrnDetailsDontMatchGross);
    if (std::fabs(credits - gross) >= kMoneyTolerance) ReportAndCount(kMsgTrnDetailsDontMatchGross);
    if (std::fabs(debits - credits) >= kMoneyTolerance) ReportAndCount(kMsgTrnDetailsDontMatchGross);
  }
  SetMoneyField(trans, TransactionFields::TaxAmount, tax);
  // 17. A name made here needs a price code.
  if (mCreateNames && PricingRefused()) ReportAndCount(kMsgTrnPriceCode);
  // Rounding that cannot be settled refuses the transaction while checking, so that a run
  // never writes part of a file.
  if (type != kTransJN && mTransErrors == errorsBefore && !AdjustRounding()) ReportAndCount(kMsgTrnRounding);
  return 0;
}

std::int32_t CImportTrn::CheckName(std::uint16_t type, std::string_view currency) {
  CTransaction& trans = Trans();
  std::string spill;
  const std::string_view code = TextView(trans, TransactionFields::NameCode, spill);
  if (code.empty()) return ReportAndCount(kMsgTrnNameCodeMissing);
  if (mCreateNames && code.find_first_of(" @") != std::string_view::npos) ReportAndCount(kMsgTrnIllegalCharacter);
  const CCodeLookups::SNameFacts* name = mLookups.FindName(code);
  if (!name && !mCreateNames) return ReportAndCount(kMsgTrnNameMissing, code);
  if (name) {
    const std::int16_t customer = name->customerType;
    const std::int16_t supplier = name->supplierType;
    bool fits = true;
    if (type == kTransDI) fits = customer == 2;
    if (type == kTransCR || type == kTransQU || type == kTransSO) fits = customer != 0;
    if (type == kTransCI) fits = supplier == 2;
    if (type == kTransCP || type == kTransPO) fits = supplier != 0;
    if (!fits) ReportAndCount(kMsgTrnNameWrongType, code);
    if (name->kind == 0 && !mCreateNames) ReportAndCount(kMsgTrnSundriesNeedCreate);
    if (name->currency != currency) ReportAndCount(kMsgTrnCurrency);
    return 0;
  }
  CRecord& made = *mNameTemplate;
  const std::int16_t customer = std::int16_t(Stored16(made, NameFields::CustomerType));
  const std::int16_t supplier = std::int16_t(Stored16(made, NameFields::SupplierType));
  const std::string receivable = TextOf(made, NameFields::RecAccount);
  const std::string payable = TextOf(made, NameFields::PayAccount);
  if (TextOf(made, NameFields::Currency) != currency) ReportAndCount(kMsgTrnCurrency);
  if (customer == 2 && mLookups.AccountCurrency(receivable) != currency) ReportAndCount(kMsgTrnCurrency);
  if (supplier == 2 && mLookups.AccountCurrency(payable) != currency) ReportAndCount(kMsgTrnCurrency);
  auto control = [this](const std::string& account, std::uint16_t system) {
    const CCodeLookups::SAccountFacts* found = mLookups.FindAccount(account);
    return found && found->system == system;
  };
  if (supplier == 2 && !control(payable, TwoCharCode('A', 'P'))) ReportAndCount(kMsgTrnPayablesAccount);
  if (customer == 2 && !control(receivable, TwoCharCode('A', 'R'))) ReportAndCount(kMsgTrnReceivablesAccount);
  return 0;
}

std::int32_t CImportTrn::CheckLines(std::uint16_t type, std::string_view currency, double& debits, double& credits,
                                    double& tax, double& gross, bool& stockJournal) {
  CTransaction& trans = Trans();
  const bool sales = IsSalesSideType(type);
  const bool journal = type == kTransJN;
  std::int32_t itemLines = 0;
  for (std::int32_t position = 1; position <= LineCount(); ++position) {
    CDetail& line = ReadLineAt(position);
    // Made only for a message: most lines report nothing.
    const auto suffix = [position] { return LineSuffix(position); };
    // Views of the line's texts: the checks change none of these fields (a journal's tax
    // code is cleared after its last read).
    std::string stockSpill, accountSpill, taxSpill, jobSpill;
    const std::string_view stock = TextView(line, DetailFields::StockCode, stockSpill);
    std::uint32_t itemFlags = 0;
    // 1. An item line.
    if (!stock.empty()) {
      if (journal) {
        SetTransFlags((TransFlags() | kStockJournalSet) & ~kStockJournalClear);
        stockJournal = true;
      }
      ++itemLines;
      CRecord* item = Lookup(kProductTable, ProductFields::Code, stock);
      if (!item) return ReportAndCount(kMsgTrnProductMissing, stock, suffix());
      const std::uint32_t flags = Stored32(*item, ProductFields::Flags);
      itemFlags = flags;
      if ((sales && !(flags & kProductSold)) || (IsPurchaseSideType(type) && !(flags & kProductBought)))
        return ReportAndCount(kMsgTrnProductNotAllowed, stock, suffix());
      if (line.GetNumber(DetailFields::UnitPrice) < 0 ||
          ((type == kTransCI || type == kTransCP || type == kTransPO) && line.GetNumber(DetailFields::CostPrice) < 0))
        return ReportAndCount(kMsgTrnNegativePrice, {}, suffix());
      std::uint16_t more = Stored16(line, DetailFields::MoreFlags) & ~3u;
      if (flags & kProductMoreFlag0) more |= 1;
      if (flags & kProductMoreFlag1) more |= 2;
      SetFlags16(line, DetailFields::MoreFlags, more);
    }
    // 2. A line with neither account nor amounts is left out. The amounts are read once and
    // kept as the line holds them: a money field set from another's amount reads back as
    // that amount (both are whole cents), and one set otherwise is read again.
    const std::string_view accountText = TextView(line, DetailFields::Account, accountSpill);
    double debit = line.GetNumber(DetailFields::Debit), credit = line.GetNumber(DetailFields::Credit);
    double lineTax = line.GetNumber(DetailFields::Tax);
    const double lineGross = line.GetNumber(DetailFields::Gross);
    const bool noAmounts = std::fabs(debit) < kMoneyTolerance && std::fabs(credit) < kMoneyTolerance && std::fabs(lineGross) < kMoneyTolerance &&
                           std::fabs(lineTax) < kMoneyTolerance;
    if ((accountText == "-" || accountText.empty()) && noAmounts) continue;
    // 3. The account and its department must exist.
    std::string_view accountCode, department;
    std::string codeSpill, departmentSpill;
    if (!gFastPaths.import || !SplitLineAccount(accountText, accountCode, department)) {
      // Through the line, which logs an Account without a hyphen.
      Str255 part, departmentText;
      codeSpill = PStrToString(line.GetAccountCode(part));
      departmentSpill = PStrToString(line.GetDepartment(departmentText));
      accountCode = codeSpill;
      department = departmentSpill;
    }
    const CCodeLookups::SAccountFacts* account = mLookups.FindAccount(accountCode);
    CRecord* dept = department.empty() ? nullptr : Lookup(kDepartmentTable, DepartmentFields::Code, department);
    if (!account || (!department.empty() && !dept)) {
      std::string shown(accountText);
      if (!shown.empty() && shown.back() == '-') shown.pop_back();
      return ReportAndCount(kMsgTrnAccountMissing, shown, suffix());
    }
    // 4-5. Posting accounts and departments; what the line takes from its account.
    const std::int16_t accountFlags = account->flags;
    if (accountFlags < 0) ReportAndCount(kMsgTrnHeaderOnly, accountCode, suffix());
    std::uint16_t lineFlags = Stored16(line, DetailFields::Flags);
    lineFlags = (accountFlags & kAccountAnalysed) ? lineFlags & ~kLineUnanalysed : lineFlags | kLineUnanalysed;
    // An item whose account takes the department from the line: the line's department is
    // the salesperson's when it is the transaction's Salesperson.
    if (((sales && (itemFlags & kItemSalesAccountNoDepartment)) ||
         (IsPurchaseSideType(type) && (itemFlags & kItemCostAccountNoDepartment))) &&
        !department.empty() && !TextOf(*account->record, AccountFields::Group).empty()) {
      std::string salespersonSpill;
      if (department == TextView(trans, TransactionFields::Salesperson, salespersonSpill)) lineFlags |= kLineSalesperson;
    }
    SetFlags16(line, DetailFields::Flags, lineFlags);
    SetField16(line, DetailFields::SecurityLevel, account->securityLevel);
    if (dept && std::int16_t(Stored16(*dept, DepartmentFields::Flags)) < 0)
      ReportAndCount(kMsgTrnHeaderOnly, department, suffix());
    // 6. Currencies of the line's account.
    const std::uint16_t system = account->system;
    const std::string_view ownCurrency = account->currency;
    if (Currencies().multiCurrency) {
      bool settled = false;
      if (system == TwoCharCode('B', 'K') && !currency.empty()) {
        if (LineCount() == 1 && ownCurrency == currency) {
          if (trans.GetNumber(TransactionFields::ExchangeRate) != 0) {
            LogMessage("[ERROR] exchange rate must be 0");
            ReportAndCount(kMsgTrnCurrency);
          }
        } else {
          ReportAndCount(kMsgTrnCurrency);
        }
        settled = true;
      }
      if (!settled && !ownCurrency.empty()) ReportAndCount(kMsgTrnCurrency);
    }
    // 7. System accounts.
    const bool allowedSystem = (system == TwoCharCode('B', 'K') || system == TwoCharCode('G', 'P') ||
                                system == TwoCharCode('G', 'R') || system == TwoCharCode('P', 'L')) &&
                               (type == kTransCP || type == kTransCR || journal);
    if (IsSystemAccount(system) && !allowedSystem) ReportAndCount(kMsgTrnSystemAccount);
    // 8. Tax codes; the net moves to the side the type posts it on.
    const std::string_view taxCode = TextView(line, DetailFields::TaxCode, taxSpill);
    if (!journal) {
      const STaxCodeFacts& facts = TaxCodeFacts(taxCode);
      if (!facts.inTable) ReportAndCount(kMsgTrnTaxCodeMissing, taxCode);
      if (facts.starOrNoTax && std::fabs(lineTax) >= kMoneyTolerance) ReportAndCount(kMsgTrnStarTax);
      if (sales) {
        SetMoneyField(line, DetailFields::Credit, debit);
        SetMoneyField(line, DetailFields::Debit, 0);
        credit = debit;
        debit = 0;
      }
    } else {
      // A journal's lines carry no tax: the no-tax code, as the transaction window stores them.
      SetMoneyField(line, DetailFields::Tax, 0);
      lineTax = 0;
      StashText(line, DetailFields::TaxCode, "*");
      if (debit < 0) {
        SetMoneyField(line, DetailFields::Credit, credit - debit);
        SetMoneyField(line, DetailFields::Debit, 0);
        credit = line.GetNumber(DetailFields::Credit);
        debit = 0;
      }
    }
    // 10. The line's own balance (a journal's gross is the size of its amount). A code of
    // infinite rate makes a line whose amounts do not add up all tax: its gross is tax.
    double net = journal ? debit - credit : line.RNet(type);
    const bool unbalanced = journal ? !stockJournal && std::fabs(std::fabs(net) - lineGross) >= kMoneyTolerance
                                    : std::fabs(net + lineTax - lineGross) >= kMoneyTolerance;
    if (unbalanced && !journal && std::isinf(LineRate(line))) {
      SetMoneyField(line, DetailFields::Tax, lineGross);
      line.WNet(0, type);
      net = 0;
      lineTax = lineGross;
      debit = line.GetNumber(DetailFields::Debit);
      credit = line.GetNumber(DetailFields::Credit);
    } else if (unbalanced) {
      ReportAndCount(kMsgTrnLineUnbalanced, {}, suffix());
    }
    // 9. Sums.
    debits += debit;
    credits += credit;
    tax += lineTax;
    gross += net + lineTax;
    // 11. Jobs.
    const std::string_view job = TextView(line, DetailFields::JobCode, jobSpill);
    if (!job.empty() && !mCreateJobs && !Lookup(kJobTable, JobFields::Code, job))
      ReportAndCount(kMsgTrnJobMissing, job);
  }
  // 15. Items and services do not mix outside journals.
  if (itemLines > 0 && itemLines != LineCount() && !journal) ReportAndCount(kMsgTrnMixedLines);
  return 0;
}

const CImportTrn::STaxCodeFacts& CImportTrn::TaxCodeFacts(std::string_view code) {
  if (gFastPaths.import && mTaxCodeFacts.made && mTaxCodeFacts.code == code) return mTaxCodeFacts;
  Str255 text;
  StringToPStr(std::string(code), text);
  mTaxCodeFacts.code = code;
  // An empty table holds every code; an empty code is in no table that has entries.
  mTaxCodeFacts.inTable = DocumentTaxTable().HasCode(text);
  mTaxCodeFacts.starOrNoTax = IsStarOrNoTaxCode(code);
  mTaxCodeFacts.made = true;
  return mTaxCodeFacts;
}

std::string_view CImportTrn::LineAccountCode(CDetail& line, std::string& spill) {
  if (gFastPaths.import) {
    std::string_view code, department;
    SplitLineAccount(TextView(line, DetailFields::Account, spill), code, department);
    return code;
  }
  Str255 part;
  spill = PStrToString(line.GetAccountCode(part));
  return spill;
}

std::int16_t CImportTrn::PeriodOfDate(const CPeriods& periods, Date1904 date) {
  if (!gFastPaths.import) return periods.DateToPeriod(date, false);
  SDatePeriod& kept = mDatePeriods[(date / kDaySeconds) % mDatePeriods.size()];
  if (!kept.made || kept.date != date) kept = {true, date, periods.DateToPeriod(date, false)};
  return kept.period;
}

bool CImportTrn::PricingRefused() {
  if (gFastPaths.import && mPricingChecked >= 0) return mPricingChecked == 1;
  const std::string pricing = TextOf(*mNameTemplate, NameFields::ProductPricing);
  const bool refused = !pricing.empty() && (pricing.size() != 1 || pricing[0] < 'A' || pricing[0] > 'F');
  // Filled by fixed values alone, the price code is the same in every transaction.
  bool fixedOnly = true;
  for (const CMapEntry& entry : mMap.entries)
    if (entry.table == kNameTable && entry.field == NameFields::ProductPricing && entry.kind != kMapFixedValue)
      fixedOnly = false;
  if (gFastPaths.import && fixedOnly) mPricingChecked = refused ? 1 : 0;
  return refused;
}

bool CImportTrn::AdjustRounding() {
  const double target = Trans().GetNumber(TransactionFields::Gross);
  auto linesGross = [&]() {
    double sum = 0;
    for (std::int32_t i = 1; i <= LineCount(); ++i) sum += ReadLineAt(i).GetNumber(DetailFields::Gross);
    return sum;
  };
  double difference = linesGross() - target;
  for (int sweep = 0; sweep < kRoundingSweeps && std::fabs(difference) >= kMoneyTolerance; ++sweep) {
    for (std::int32_t i = 1; i <= LineCount() && std::fabs(difference) >= kMoneyTolerance; ++i) {
      CDetail& line = ReadLineAt(i);
      if (sweep == 0 && std::fabs(line.GetNumber(DetailFields::Tax)) < kMoneyTolerance) continue;
      const double step = difference < 0 ? kCent : -kCent;
      SetMoneyField(line, DetailFields::Tax, line.GetNumber(DetailFields::Tax) + step);
      SetMoneyField(line, DetailFields::Gross, line.GetNumber(DetailFields::Gross) + step);
      difference += step;
    }
  }
  if (std::fabs(difference) >= kMoneyTolerance) return false;
  double tax = 0;
  for (std::int32_t i = 1; i <= LineCount(); ++i) tax += ReadLineAt(i).GetNumber(DetailFields::Tax);
  SetMoneyField(Trans(), TransactionFields::TaxAmount, tax);
  return true;
}

std::int32_t CImportTrn::WriteTransaction(bool) {
  CTransaction& trans = Trans();
  const std::uint16_t type = TypeCode();
  // 19. A stock journal keeps one line without an item, its contra.
  if (type == kTransJN && (TransFlags() & kStockJournalSet) == kStockJournalSet) {
    bool kept = false;
    for (std::int32_t i = LineCount(); i >= 1; --i) {
      CDetail& line = ReadLineAt(i);
      Str255 stock;
      if (!PStrToString(line.GetStockCode(stock)).empty()) continue;
      if (!kept) {
        Str255 part;
        StashText(trans, TransactionFields::Contra, PStrToString(line.GetAccountCode(part)));
        SetFlags16(line, DetailFields::Flags, Flags16(line, DetailFields::Flags) | kLineStockJournal);
        kept = true;
      } else {
        RemoveLine(i);
      }
    }
  }
  StSessionTransaction guard(kTransAddTransaction);
  if (mCreateNames && !Text(trans, TransactionFields::NameCode).empty()) WriteName();
  if (mCreateJobs) WriteJobs();
  // 24. Orders keep their lines as entered, with their backorders: what a sales order does
  // not ship now; all a purchase order has not received, as nothing is received until it
  // is processed (as the transaction window enters one). The others get their system lines
  // as they are saved (27).
  const bool order = IsOrderType(type);
  if (order) {
    for (std::int32_t i = 1; i <= LineCount(); ++i) {
      CDetail& line = ReadLineAt(i);
      const double ordered = line.GetNumber(DetailFields::OrderQty);
      if (type == kTransSO)
        SetDoubleField(line, DetailFields::BackorderQty, ordered - line.GetNumber(DetailFields::StockQty));
      if (type == kTransPO)
        SetDoubleField(line, DetailFields::BackorderQty, ordered - line.GetNumber(DetailFields::PrevShipQty));
    }
    if (type != kTransQU) StashText(trans, TransactionFields::Type, type == kTransSO ? "SOI" : "POI");
    SetField16(trans, TransactionFields::Period, 0);
  }
  // 28. A transaction of a type that recurs keeps its schedule (written after it).
  RecurrenceRule schedule;
  const bool recurs = !mRecurrence.empty() && RecursAsImported(type) && ReadRecurrenceText(mRecurrence, schedule);
  if (recurs) SetField16(trans, TransactionFields::Recurring, 1);
  // 29. The transaction, then its lines, written as the rows of its sub-record list (kept
  // from one transaction to the next, their records refilled). Posted as written, it is
  // posted before its write where it can be, and so written once.
  SetTransFlags(TransFlags() | kTransImported);
  if (order) SetMoneyField(trans, TransactionFields::OrderTotal, trans.GetNumber(TransactionFields::Gross));
  using EBeforeWrite = CPostingAsWritten::EBeforeWrite;
  EBeforeWrite before = EBeforeWrite::kAfterWrite;
  TransactionSave save;
  save.header = &trans;
  save.lines = &mDetails;
  save.rows = gFastPaths.import ? &mRows : nullptr;
  save.type = type;
  save.reference = ReferencePolicy::kTypeSequence;
  save.sessionKind = 0;
  save.accountCurrency = [this](const std::string& account) { return mLookups.AccountCurrency(account); };
  save.systemLinesFast = gFastPaths.import;
  save.keptLines = gFastPaths.import ? &mKeptLines : nullptr;
  save.beforeWrite = [&](CTransaction& header, CSubFile& rows) {
    std::uint32_t taken = 0;
    if (mPosting) before = mPosting->PostBeforeWrite(header, rows, taken, &mDetails);
    return before == EBeforeWrite::kPosted ? taken : 0;
  };
  save.afterWrite = [&](std::uint32_t, CSubFile& rows) {
    if (mPosting && before == EBeforeWrite::kAfterWrite) mPosting->PostCurrent(rows);
  };
  const TransactionSaveAnswer saved = SaveTransactionRecord(save);
  // The lines read before are stale: an order's lines without an account are gone.
  if (order) mReadLines.clear();
  // The system lines added after the user lines have no map line.
  while (mLineKeys.size() < std::size_t(LineCount())) mLineKeys.push_back(0);
  if (saved.stage == SaveStage::kSystemLines)
    return ReportAndCount(0, {}, "The transaction's system lines could not be made: " + saved.detail);
  if (!saved.Saved())
    return ReportAndCount(0, {}, "The transaction could not be written (error " + std::to_string(saved.error) + ").");
  const std::uint32_t sequence = saved.sequence;
  // 30. The schedule names the transaction.
  if (recurs) {
    OwnedRecord message = NewRecordOnSelection(kMessageTable);
    message->Clear();
    WriteRecurrenceRule(schedule, *message);
    SetField32(*message, MessageFields::Ref, sequence);
    if (message->Write() != noErr) ReportAndCount(0, {}, "The transaction's recurrence could not be written.");
  }
  ++mResult->created;
  mLastSequence = sequence;
  mWritten.push_back(sequence);
  mResult->nextSequence = sequence;
  return 0;
}

void CImportTrn::WriteName() {
  CTransaction& trans = Trans();
  const std::string code = Text(trans, TransactionFields::NameCode);
  const std::uint16_t type = TypeCode();
  // The fields a name takes from the template, made or updated.
  static constexpr std::int16_t kCopied[] = {
      NameFields::DebtorTerms, NameFields::CreditorTerms, NameFields::Address1, NameFields::Address2,
      NameFields::Address3, NameFields::Address4, NameFields::Delivery1, NameFields::Delivery2, NameFields::Delivery3,
      NameFields::Delivery4, NameFields::Category1, NameFields::Category2, NameFields::Category3, NameFields::Category4,
      NameFields::Contact, NameFields::Position, NameFields::Phone, NameFields::Fax, NameFields::Comment,
      NameFields::Hold, NameFields::Bank, NameFields::BankBranch, NameFields::AccountName, NameFields::TheirRef,
      NameFields::Discount, NameFields::CreditLimit, NameFields::PostCode, NameFields::State,
      NameFields::BankAccountNumber, NameFields::DDI, NameFields::eMail, NameFields::Mobile, NameFields::AfterHours,
      NameFields::Contact2, NameFields::Position2, NameFields::DDI2, NameFields::eMail2, NameFields::Mobile2,
      NameFields::AfterHours2, NameFields::WebURL, NameFields::ProductPricing, NameFields::SplitAcct1,
      NameFields::SplitAcct2, NameFields::SplitPercent, NameFields::UserNum, NameFields::UserText,
      NameFields::Salesperson};
  auto copy = [this](CRecord& to, std::int16_t field) { CopyImportedField(to, *mNameTemplate, field); };
  Owned<CRecord> name = FindOneByCode(kNameTable, NameFields::Code, code);
  if (!name) {
    OwnedRecord made = NewRecordOnSelection(kNameTable);
    made->Clear();
    StashText(*made, NameFields::Code, code);
    const std::int16_t customer = type == kTransDI || type == kTransQU || type == kTransSO ? 2 : type == kTransCR ? 1 : 0;
    const std::int16_t supplier = type == kTransCI || type == kTransPO ? 2 : type == kTransCP ? 1 : 0;
    SetField16(*made, NameFields::CustomerType, std::uint16_t(customer));
    SetField16(*made, NameFields::SupplierType, std::uint16_t(supplier));
    Str255 toFrom;
    trans.GetToFrom(toFrom);
    made->SetFieldTextCut(NameFields::Name, toFrom, std::int16_t(made->Field(NameFields::Name).length - 1));
    StashText(*made, NameFields::Currency, Text(trans, TransactionFields::Currency));
    for (std::int16_t field : kCopied) copy(*made, field);
    for (std::int16_t field : {NameFields::RecAccount, NameFields::PayAccount}) copy(*made, field);
    if (made->Write() != noErr) ReportAndCount(0, {}, "The name " + code + " could not be written.");
    mLookups.Forget(kNameTable, code);
    return;
  }
  if (!name->LoadWithLock()) {
    ++mLockedOut;
    return;
  }
  for (std::int16_t field : kCopied) {
    const CMapEntry* entry = mMap.Find(kNameTable, field);
    if (entry && (entry->kind == kMapFromColumn || entry->force != 0)) copy(*name, field);
  }
  name->Write();
  name->Selection()->UnlockCurrentRecord();
  mLookups.Forget(kNameTable, code);
}

void CImportTrn::WriteJobs() {
  std::set<std::string> made;
  for (std::int32_t i = 1; i <= LineCount(); ++i) {
    const std::string job = TextOf(Line(i), DetailFields::JobCode);
    if (job.empty() || made.count(job) || FindOneByCode(kJobTable, JobFields::Code, job)) continue;
    OwnedRecord record = NewRecordOnSelection(kJobTable);
    record->Clear();
    StashText(*record, JobFields::Code, job.substr(0, 9));
    if (record->Write() != noErr) ReportAndCount(0, {}, "The job " + job + " could not be written.");
    mLookups.Forget(kJobTable, job.substr(0, 9));
    mLookups.Forget(kJobTable, job);
    made.insert(job);
  }
}
