/*
 * Computes the cost first and takes the charge either from that unrounded cost or from the
 * product's selling price, rounding both to cents only when the result is built, so that no
 * rounding enters the markup or the discount.
 */
#include "recwin/job_line_pricing.h"

#include <cmath>
#include <string>

#include "accounting/ledger_posting_records.h"
#include "records/detail.h"
#include "records/field_numbers.h"
#include "records/job.h"
#include "records/owned_record.h"
#include "records/product.h"
#include "records/raw_fields.h"
#include "storage/field_codec.h"
#include "records/schema_tables.h"

namespace {

constexpr std::uint16_t kJobDefaultMarkup = 0x2;
constexpr std::uint16_t kSalesInvoice = TwoCharCode('D', 'I');

// Halves round away from zero, so a reversed line mirrors the original: 0.125 becomes 0.13 and
// -0.125 becomes -0.13.
double Cents(double amount) { return std::round(amount * 100) / 100; }

// The client of the job, loaded; null when the job names none that exists.
OwnedRecord JobClient(CJob& job) {
  const std::string code = posting_records::ShortText(job, JobFields::Client);
  OwnedRecord client = NewRecordOnSelection(kNameTable);
  // Exactly one match is required: a code shared by two clients also gives null, and the caller
  // then uses a customer discount of 0.
  if (code.empty() || posting_records::SelectText(*client, NameFields::Code, code) != 1 || !client->LoadAt(0)) return {};
  return client;
}

}  // namespace

JobLinePrice PriceJobLine(CProduct& product, CJob* job, double quantity) {
  const double cost = quantity * product.GetCostPrice();
  double charge = 0;
  const std::int16_t mode = std::int16_t(RawField16(product, ProductFields::JobPricingMode));
  if (mode == 2 || mode == 3) {
    double markup = JobServices().DefaultMarkup();
    if (job && !(RawField16(*job, JobFields::Flags) & kJobDefaultMarkup)) markup = job->GetNumber(JobFields::Markup);
    // A cost of 80 with a markup of 25 is charged at 80 * 1.25 = 100.
    charge = cost * (1 + markup / 100);
  } else {
    const char priceCode = job ? CurrentJobClientPriceCode(*job) : 'A';
    charge = quantity * product.GetSellPrice(priceCode, 0, quantity, nullptr, true);
    if (RawField16(product, ProductFields::SellDiscountMode) != 0) {
      // The client's line discount, as on a sales invoice.
      OwnedRecord client = job ? JobClient(*job) : OwnedRecord();
      const double customerDiscount = client ? client->GetNumber(NameFields::Discount) : 0;
      charge = charge * (100 - ComputeSaleDiscount(kSalesInvoice, product, customerDiscount, priceCode, false)) / 100;
    }
  }
  return {Cents(cost), Cents(charge)};
}
