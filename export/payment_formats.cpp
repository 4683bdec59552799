/*
 * Turns the compiled-in table of payment formats into a list of step functions and answers lookups
 * on it by country and name. The first call to PaymentFormats builds the list, resolving the step
 * names through StepNamed, and the two lookup functions then walk that same list. The extern "C"
 * functions at the end are a separate sample set of steps that write fixed text through the
 * context.
 */
#include "export/payment_formats.h"

#include <cstdlib>

#include "export/aba_bank_files.h"
#include "export/bank_file_text.h"
#include "export/data/payment_formats_table.h"
#include "export/nz_bank_files.h"
#include "foundation/log.h"
#include "foundation/str_case.h"
#include "platform/tsv_table.h"

using export_data::kPaymentFormatsTable;

namespace {

// An unknown name is logged and becomes EmptyPaymentStep, so the result is never null and a format
// from the table can be run without checking its steps. A name known to both bank sets would
// resolve to the NZBankFileStep one.
PaymentStep StepNamed(const std::string& name) {
  if (name == "empty") return &EmptyPaymentStep;
  if (PaymentStep step = NZBankFileStep(name)) return step;
  if (PaymentStep step = ABABankFileStep(name)) return step;
  LogMessage("[ERROR] payment format step %s is unknown", name.c_str());
  return &EmptyPaymentStep;
}

}  // namespace

std::int32_t EmptyPaymentStep(PaymentFileContext*, void*) { return 0; }

const std::vector<PaymentFormat>& PaymentFormats() {
  // Built on the first call and then kept unchanged, so the pointers FindPaymentFormat returns
  // into it stay valid.
  static const std::vector<PaymentFormat> formats = [] {
    std::vector<PaymentFormat> out;
    const TsvTable& data = kPaymentFormatsTable;
    auto cell = [&data](std::size_t row, const char* column) { return std::string(data.Cell(row, data.Column(column))); };
    for (std::size_t row = 0; row < data.rows; ++row) {
      PaymentFormat format;
      format.name = cell(row, "name");
      // atoi gives 0 for an empty or non-numeric cell, which is the New Zealand country type.
      format.country = std::atoi(cell(row, "country").c_str());
      format.hello = StepNamed(cell(row, "hello"));
      format.header = StepNamed(cell(row, "header"));
      format.payment = StepNamed(cell(row, "payment"));
      format.trailer = StepNamed(cell(row, "trailer"));
      format.goodbye = StepNamed(cell(row, "goodbye"));
      out.push_back(format);
    }
    return out;
  }();
  return formats;
}

std::vector<std::string> PaymentFormatNames(int country) {
  std::vector<std::string> names;
  for (const PaymentFormat& format : PaymentFormats())
    if (format.country == country) names.push_back(format.name);
  return names;
}

const PaymentFormat* FindPaymentFormat(int country, const std::string& name) {
  for (const PaymentFormat& format : PaymentFormats())
    if (format.country == country && StrCaseEqual(format.name, name)) return &format;
  return nullptr;
}

// The published sample format: the calling interface's reference, used by no table row.
extern "C" {

std::int32_t Hello(PaymentFileContext* context, void*) {
  bankfile::SetFileName(context, "Yet another bank format.xyz");
  return 0;
}

std::int32_t WriteHeader(PaymentFileContext* context, void*) {
  context->lineLength = 0;
  bankfile::Emit(context, "This is the header\n");
  return 0;
}

std::int32_t WritePayment(PaymentFileContext* context, void* info) {
  context->lineLength = 0;
  // The info pointer is cast unchecked, so it must point to a PaymentInfo. %lf prints six
  // decimals: 12.5 gives $12.500000.
  bankfile::Emit(context, bankfile::Format("Here's a payment line $%lf\n", static_cast<PaymentInfo*>(info)->amount));
  return 0;
}

std::int32_t WriteTrailer(PaymentFileContext* context, void*) {
  context->lineLength = 0;
  bankfile::Emit(context, "This is the trailer\n");
  return 0;
}

std::int32_t Goodbye(PaymentFileContext*, void*) { return 0; }

}  // extern "C"
