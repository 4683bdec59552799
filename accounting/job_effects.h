// Posting effects on jobs: the resource item that job lines without an item are booked to
// ("JOB_MISC", a non-stock item carrying the line's sales or purchase account). Posting and
// the job billing window make sure of it before they book a job line.
#pragma once

#include <string>

// The default resource item of job lines without an item.
inline constexpr const char* kJobMiscItem = "JOB_MISC";

// Makes sure the item (JOB_MISC when code is empty) exists as a non-stock item that is sold
// through salesAccount and bought through purchaseAccount when those are given (non-empty):
// an existing item stops being inventoried and gains the missing sold/bought side; a new
// one is created. An existing item with nothing to change is left unwritten.
void EnsureResourceItem(const std::string& salesAccount, const std::string& purchaseAccount,
                        const std::string& code = "");

class CRecord;

// What job posting needs of the document and of the item pricing. The defaults are neutral:
// job costing off, no multi-currency, no default markup, no pending sales entries, no sell
// price or discount, no transaction description. The document layer installs its own.
class MJobPostingServices {
 public:
  virtual ~MJobPostingServices() = default;
  virtual bool JobCosting() { return false; }
  virtual bool MultiCurrency() { return false; }
  virtual double DefaultMarkup() { return 0; }
  // Sales job sheet entries stay pending until they are processed.
  virtual bool SalesEntriesPending() { return false; }
  // The item's sell price for a price-code letter and quantity.
  virtual double SellPrice(CRecord&, char, double) { return 0; }
  // The percent discount of a sale of the item to a client of that price code and discount.
  virtual double SaleDiscount(CRecord&, char, double) { return 0; }
  // The transaction's description for one of its lines.
  virtual std::string DetailDescription(CRecord&, CRecord&) { return {}; }
};
MJobPostingServices& JobPostingServices();
void SetJobPostingServices(MJobPostingServices* services);  // null restores the defaults

// Sets the Status of the job with that code ("OP", "CO" ...); "CO" fills an empty EndDate
// with today. A completed job is reopened ("OP") only when keepCompleted is clear. False
// when there is no such job.
bool SetJobStatus(const std::string& code, const char status[3], bool keepCompleted);

// Records a posted detail line with a JobCode against its job: a sale raises the job's
// Billed, every line becomes a job sheet entry of its cost and charge, and the job is
// reopened. A missing job leaves note (when given) the billed-to-date message and records
// nothing. Nothing happens without job costing or a JobCode. sequence is the transaction's
// SequenceNumber, which the entries carry (known before its first write, when it is posted
// as it is written).
void PostJobLine(CRecord& transaction, std::int32_t sequence, CRecord& detail, std::string* note);
