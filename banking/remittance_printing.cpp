/*
 * Prints a payment run in three ways: plain remittance advices, a summary list of the payments,
 * and a layout file driven by a form printer. The first two write straight to a CReport, using tab
 * rulers built by small helpers here; the third first converts the run into a ChequeRun. The plain
 * advices and the summary look suppliers up by code as each payment is printed, and a code that is
 * not found still gets its advice or summary row.
 */
#include "banking/remittance_printing.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "accounting/allocation_records.h"
#include "accounting/detail_lines.h"
#include "banking/payment_run.h"
#include "books/payment_methods.h"
#include "dialogs/banking_support.h"
#include "documents/global.h"
#include "forms/layout_printing.h"
#include "forms/remt_form_printer.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"

namespace {

// Asking starts above this count: 10 e-mails go out unasked, 11 bring up the question.
constexpr std::size_t kMostPaymentsWithoutAsking = 10;
constexpr std::size_t kSummaryAddressMax = 59;
constexpr std::int32_t kMoneyFormat = 1;

CRepTab Tab(std::int16_t width, char alignment, bool money = false) {
  CRepTab tab;
  tab.width = width;
  tab.alignment = alignment;
  tab.numberFormat = money ? kMoneyFormat : -1;
  return tab;
}

// Tabs are added in the order given, which must match the order of the tab-separated parts in the
// Printf calls that use the ruler.
std::unique_ptr<CRepRuler> Ruler(std::initializer_list<CRepTab> tabs) {
  auto ruler = std::make_unique<CRepRuler>();
  for (const CRepTab& tab : tabs) ruler->AddTab(tab);
  return ruler;
}

// The supplier's mailing address: its name, then the address lines that are not empty.
std::vector<std::string> MailingLines(CRecord* supplier) {
  std::vector<std::string> lines;
  // Without a supplier the list is empty and LineAt then fills the address rows with blanks, so
  // the advice keeps its shape.
  if (!supplier) return lines;
  lines.push_back(TextOf(*supplier, NameFields::Name));
  for (std::int16_t field : {NameFields::Address1, NameFields::Address2, NameFields::Address3, NameFields::Address4}) {
    const std::string line = TextOf(*supplier, field);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

std::string LineAt(const std::vector<std::string>& lines, std::size_t index) {
  return index < lines.size() ? lines[index] : std::string();
}

// The company's own heading: its name, its address line, the title.
void CompanyHeading(CReport& report) {
  report.Printf("%s\n", gGlobal->Text("name").c_str());
  std::string address;
  for (const char* slot : {"addr1", "addr2", "addr3"}) {
    const std::string line = gGlobal->Text(slot);
    if (line.empty()) continue;
    // The comma goes in only before a later part, so a filled addr1 and addr3 with an empty addr2
    // give two parts joined by one comma.
    if (!address.empty()) address += ", ";
    address += line;
  }
  if (!address.empty()) report.Printf("%s\n", address.c_str());
  report.Printf("Remittance Advice\n");
}

// Writes the heading and address under the text ruler, then the invoice rows under the table
// ruler. Both rulers belong to the caller and are handed to the report by address.
void PrintOneRemittance(CReport& report, const PaymentRunSettings& settings, CTempChqInfo& payment,
                        CRepRuler& text, CRepRuler& table) {
  Owned<CRecord> supplier = FindRecordByText(kNameTable, NameFields::Code, payment.nameCode);
  report.SetRuler(&text);
  CompanyHeading(report);
  const std::vector<std::string> address = MailingLines(supplier.get());
  const std::string theirRef = supplier ? TextOf(*supplier, NameFields::TheirRef) : std::string();
  report.Printf("To:\t%s\tCreditor Code\t%s\n", LineAt(address, 0).c_str(), payment.nameCode.c_str());
  report.Printf("\t%s\tAccount Ref\t%s\n", LineAt(address, 1).c_str(), theirRef.c_str());
  report.Printf("\t%s\tDate\t%s\n", LineAt(address, 2).c_str(), ShortDateText(settings.date).c_str());
  // Always three more rows. A name with four address lines fills indexes 0 to 4, so the row for
  // index 5 is blank; the fixed count keeps the part below from moving with the length of the
  // address.
  for (std::size_t line = 3; line < 6; ++line) report.Printf("\t%s\t\t\n", LineAt(address, line).c_str());
  for (int blank = 0; blank < 3; ++blank) report.NewLine();
  report.Printf("This is to advise that your invoice(s) listed below have been paid\n");
  const std::string number = supplier ? TextOf(*supplier, NameFields::BankAccountNumber) : std::string();
  // Passed through %s because a reference or name containing a percent sign would otherwise be
  // read as a format.
  report.Printf("%s", RemittanceMethodLine(settings.methodFilter, number, payment.reference).c_str());
  report.NewLine();
  report.NewLine();
  report.SetRuler(&table);
  double gross = 0;
  for (const InvoiceAllocation& entry : payment.invoices) {
    OwnedRecord invoice = FindBySequence(kTransactionTable, std::int32_t(entry.invoiceSeq));
    if (!invoice) continue;
    const double invoiceGross = invoice->GetNumber(TransactionFields::Gross);
    gross += invoiceGross;
    // The third column is the whole invoice, the fourth what this payment allocates to it: 40 paid
    // on an invoice of 100 prints 100 and 40.
    report.Printf("%s\t%s\t%$\t%$\n", TextOf(*invoice, TransactionFields::TheirRef).c_str(),
                  ShortDateText(RawField32(*invoice, TransactionFields::TransDate)).c_str(), invoiceGross,
                  MoneyToDouble(entry.amount));
  }
  report.Printf("\tTotal\t%$\t%$\n", gross, payment.Amount());
}

}  // namespace

std::string RemittanceMethodLine(std::int16_t methodFilter, const std::string& bankAccountNumber,
                                 const std::string& reference) {
  // PaymentMethodName is asked only for 1 to 9; 0 and anything else leave the name empty and lead
  // to the neutral wording.
  const std::string name = methodFilter >= 1 && methodFilter <= 9 ? PaymentMethodName(methodFilter) : std::string();
  char line[512];
  if (name.empty()) {
    std::snprintf(line, sizeof line, "on payment reference number %s\n", reference.c_str());
  } else if (methodFilter == kPayMethElectronic) {
    std::snprintf(line, sizeof line, "by %s into account %s with reference number %s\n", name.c_str(),
                  MaskedCardNumber(bankAccountNumber).c_str(), reference.c_str());
  } else {
    std::snprintf(line, sizeof line, "by %s with reference number %s\n", name.c_str(), reference.c_str());
  }
  return line;
}

// False comes back when the user declines the e-mail question, when a report can't be opened, or
// from the closing result. If opening fails part-way through a mailing, the messages before it
// have already been closed.
bool PrintPlainRemittances(const PaymentRunSettings& settings, const ReportDestination& destination) {
  if (destination.kind == kReportEmail && settings.payments.size() > kMostPaymentsWithoutAsking) {
    char message[96];
    std::snprintf(message, sizeof message, "About to create %d email messages.", int(settings.payments.size()));
    if (AskAlert(message, "Once started this process can't be cancelled. Are you really sure you want to do this?",
                 "Create Emails", "Cancel") != 1) {
      return false;
    }
  }
  const std::unique_ptr<CRepRuler> text = Ruler({Tab(60, 'L'), Tab(220, 'L'), Tab(100, 'L'), Tab(120, 'L')});
  const std::unique_ptr<CRepRuler> table = Ruler({Tab(120, 'L'), Tab(100, 'L'), Tab(120, 'D', true), Tab(120, 'D', true)});
  // One report for paper and files; for e-mail one message per supplier.
  const bool perSupplier = destination.kind == kReportEmail;
  // One CReport object serves the whole run. open tells whether it is in use: paper and files open
  // it at the first payment and leave it open, while e-mail closes it after each payment, so a
  // supplier with two payments gets two messages.
  CReport report;
  bool open = false;
  for (const Owned<CTempChqInfo>& payment : settings.payments) {
    if (!open) {
      if (perSupplier) {
        Owned<CRecord> supplier = FindRecordByText(kNameTable, NameFields::Code, payment->nameCode);
        // recipient is set before OpenReportAt so the message is opened for this supplier; without
        // a supplier it is cleared, not left from the previous payment.
        report.recipient = supplier ? TextOf(*supplier, NameFields::eMail) : std::string();
      }
      if (!OpenReportAt(report, "Remittance Advice", destination)) return false;
      open = true;
    }
    PrintOneRemittance(report, settings, *payment, *text, *table);
    if (destination.kind == kReportTextInMemory || destination.kind == kReportTextFile) {
      report.NewLine();
    } else {
      report.FillPage(3);
    }
    if (perSupplier) {
      report.CloseReport(true);
      open = false;
    }
  }
  // open is still true only for a single report with at least one payment. An empty run opens
  // nothing, and there, as for e-mail, errorCode decides.
  return open ? CloseReportAt(report, destination) : report.errorCode == 0;
}

bool PrintPaymentSummary(const PaymentRunSettings& settings, const ReportDestination& destination) {
  std::string title = "Payment Summary";
  const std::string method = settings.methodFilter != 0 ? PaymentMethodName(settings.methodFilter) : std::string();
  if (!method.empty()) title += " : " + method;
  CReport report;
  if (!OpenReportAt(report, title.c_str(), destination)) return false;
  const std::unique_ptr<CRepRuler> ruler = Ruler({Tab(90, 'L'), Tab(360, 'L'), Tab(110, 'D', true)});
  report.SetRuler(ruler.get());
  report.Printf("%s\n", gGlobal->Text("name").c_str());
  double total = 0;
  for (const Owned<CTempChqInfo>& payment : settings.payments) {
    Owned<CRecord> supplier = FindRecordByText(kNameTable, NameFields::Code, payment->nameCode);
    std::string payee = supplier ? TextOf(*supplier, NameFields::Name) : payment->nameCode;
    if (supplier) {
      for (std::int16_t field :
           {NameFields::Address1, NameFields::Address2, NameFields::Address3, NameFields::Address4}) {
        // The cut applies to each address line on its own, not to the joined payee text.
        const std::string line = CutCharacters(TextOf(*supplier, field), kSummaryAddressMax);
        if (!line.empty()) payee += ", " + line;
      }
    }
    report.Printf("%s\t%s\t%$\n", payment->reference.c_str(), payee.c_str(), payment->Amount());
    total += payment->Amount();
  }
  report.Printf("\tTotal:\t%$\n", total);
  return CloseReportAt(report, destination);
}

// Reshapes the run for the form printer. The supplier's code stands as payee, not the name, and a
// description is set only when the payment overrides it.
ChequeRun ChequeRunOfPaymentRun(const PaymentRunSettings& settings) {
  ChequeRun run;
  run.period = settings.period;
  run.contra = settings.bankAccount;
  run.date = settings.date;
  run.analysis = settings.analysis;
  run.method = settings.methodFilter;
  for (const Owned<CTempChqInfo>& payment : settings.payments) {
    if (!payment) continue;
    ChequeRunPayment& each = run.payments.emplace_back();
    each.reference = payment->reference;
    each.amount = payment->Amount();
    each.payee = payment->nameCode;
    if (payment->descriptionOverride) each.description = *payment->descriptionOverride;
    for (const InvoiceAllocation& invoice : payment->invoices)
      each.invoices.push_back({invoice.invoiceSeq, MoneyToDouble(invoice.amount)});
  }
  return run;
}

bool PrintRemittanceLayout(const PaymentRunSettings& settings, const std::string& layout, std::int32_t kind,
                           const std::string& outputFile, std::string& error) {
  // The printer receives a pointer to run, so run is declared before it and is destroyed after it.
  const ChequeRun run = ChequeRunOfPaymentRun(settings);
  Owned<CREMTFormPrinter> printer(new CREMTFormPrinter);
  printer->Init();
  printer->SetChequeRun(&run);
  std::unique_ptr<CXPrinter> device = MakeFormDevice(kind);
  if (kind == kFormOutputPDF) device->outputFile = outputFile;
  if (kind == kFormOutputEmail) MailEachRecordToItsName(*printer, *device, "Remittance Advice");
  const std::string none;
  return PrintLayoutFile(*printer, layout, nullptr, &none, kind, false, device.get(), error);
}
