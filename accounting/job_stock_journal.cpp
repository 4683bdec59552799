/*
 * Turns one requisition into a journal of two opposite lines, both taken from a single rounded
 * amount so that they cancel out. The header is filled first because the journal writer is made
 * from it; the lines and the transaction's own fields follow, and writing and posting come last.
 * The sequence number from the write is the result, provided posting succeeds.
 */
#include "accounting/job_stock_journal.h"

#include <cmath>

#include "accounting/detail_lines.h"
#include "accounting/periods.h"
#include "accounting/stock_journal.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/ledger_periods.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "records/transaction.h"

namespace {

constexpr std::uint32_t kProductDepartmentAccounts = 0x20;
constexpr std::uint32_t kProductBatchTracked = 0x2000000;
constexpr std::uint16_t kLineSerial = 0x10, kLineBatch = 0x20;
constexpr std::int16_t kRequisitionQuantityFormat = 11;
constexpr std::uint32_t kRequisitionFlags = 0x4000400, kClearedFlags = 0x300;

std::string QuantityText(double quantity) {
  Str255 text = {0};
  return PStrToString(StartNumFormatter().FormatNumber(kRequisitionQuantityFormat, quantity, text));
}

double Cents(double amount) { return std::round(amount * 100) / 100; }

}  // namespace

std::int32_t CreateJobStockJournal(CRecord& item, const JobRequisition& requisition) {
  auto& product = static_cast<CProduct&>(item);
  const std::string code = TextOf(product, ProductFields::Code);
  const std::uint32_t flags = RawField32(product, ProductFields::Flags);
  const double quantity = requisition.quantity;
  // Leaves before a journal is begun, and keeps the divisions by quantity below from dividing by
  // zero.
  if (quantity == 0) return 0;

  SJournalHeader header;
  header.type = "JNS";
  header.description = "Requisition " + QuantityText(quantity) + " x " + code + " for job " + requisition.job;
  header.date = requisition.date;
  CPeriods* periods = CPeriods::Installed();
  // With no period calendar installed, the current period is used whatever the requisition's date.
  header.period = periods ? periods->DateToPeriod(requisition.date, true) : PeriodTable().CurrentPeriod();
  header.refMarker = 'S';
  CJournalWriter journal(header);
  CTransaction& trans = journal.Journal();
  SetTextField(trans, TransactionFields::Analysis, requisition.job.substr(0, 9));

  // The stock leaving, at its unit cost.
  const double amount = Cents(quantity * product.GetUnitCost());
  // Serial tracking wins when a product carries both flags.
  const std::uint16_t tracking = (flags & kProductSerialTracked) ? kLineSerial : (flags & kProductBatchTracked) ? kLineBatch : 0;
  CDetail& out = journal.AddLine(TextOf(product, ProductFields::StockAcct), -amount, tracking);
  SetTextField(out, DetailFields::StockCode, code.substr(0, 31));
  SetDoubleField(out, DetailFields::StockQty, -quantity);
  SetTextField(out, DetailFields::SerialNumber, requisition.serial.substr(0, 31));
  SetTextField(out, DetailFields::StockLocation, requisition.location.substr(0, 15));
  // Unit cost worked back from the rounded amount, so quantity times price matches the line: 4.00
  // / 3 = 1.3333, not 1.333.
  SetDoubleField(out, DetailFields::CostPrice, amount / quantity);

  // The cost of the job.
  std::string cogs = TextOf(product, ProductFields::COGAcct);
  // Account 5000 with cost centre ADM becomes "5000-ADM"; the stock line above keeps its plain
  // account.
  if ((flags & kProductDepartmentAccounts) && !requisition.costCentre.empty()) cogs += "-" + requisition.costCentre;
  CDetail& cost = journal.AddLine(cogs, amount, kLineStockJournal);
  SetDoubleField(cost, DetailFields::StockQty, quantity);
  SetDoubleField(cost, DetailFields::CostPrice, amount / quantity);
  SetDoubleField(cost, DetailFields::UnitPrice, amount / quantity);
  SetTextField(cost, DetailFields::SaleUnit, TextOf(product, ProductFields::SellUnit).substr(0, 5));

  // The gross stays positive even when a negative quantity turns both lines round.
  trans.WGross(std::fabs(amount));
  SetField32(trans, TransactionFields::Flags, (RawField32(trans, TransactionFields::Flags) & ~kClearedFlags) | kRequisitionFlags);
  const std::int32_t sequence = journal.Write();
  return journal.PostOrDelete() ? sequence : 0;
}
