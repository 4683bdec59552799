#include "lists/transaction_list_report.h"

#include <array>
#include <memory>
#include <vector>

#include "accounting/allocation_records.h"
#include "accounting/tax_table.h"
#include "documents/global.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "lists/transaction_list_pane.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "reports/report_ruler.h"
#include "storage/field_codec.h"
#include "storage/file_system.h"
#include "storage/special_folders.h"
#include "ui/framework/wait_cursor.h"

namespace {

constexpr std::int16_t kItalic = 0x2;
constexpr int kColumnSums = 20;

std::string Figure(double value) {
  Str255 out;
  StartNumFormatter().FormatNumber(1, value, out);
  return PStrToString(out);
}

double ParseFigure(const std::string& text) {
  Str255 p;
  StringToPStr(text, p);
  return CNumFormatter::ParseNumber(11, p);
}

std::string GroupKey(const std::string& text) {
  std::string key = CutUTF8(text, 31);
  for (char& c : key)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return key;
}

// A payment or receipt of three letters (CPD, CRD ...): its tax comes from its allocations.
bool IsAllocatedCash(CTransaction& t) {
  const std::string type = t.GetFieldString(TransactionFields::Type);
  return type.size() > 2 && (type.rfind("CP", 0) == 0 || type.rfind("CR", 0) == 0);
}

double InvoiceLineTax(std::int32_t invoice) {
  OwnedRecord line = NewRecordOnSelection(kDetailTable);
  CSelection* lines = line->Selection();
  if (lines->Search(kSearchNew, DetailFields::ParentSeq, kRelationEqual, std::intptr_t(invoice)) != noErr) return 0;
  double tax = 0;
  for (std::int32_t i = 0; i < lines->Count(); ++i)
    if (line->LoadAt(i) && static_cast<std::int16_t>(RawField16(*line, DetailFields::Flags)) >= 0)
      tax += line->GetNumber(DetailFields::Tax);
  return tax;
}

class CTransactionReport {
 public:
  CTransactionReport(CTransListPane& pane, const ListPrintRequest& request) : mPane(pane), mRequest(request) {}

  std::string Print() {
    const auto& columns = mPane.columns.columns;
    const std::int16_t sortColumn = mPane.SortColumn();
    const bool subtotal = mRequest.subtotal && sortColumn >= 0 && sortColumn < static_cast<std::int16_t>(columns.size());
    const bool taxColumns = !gGlobal->Boolean(kBooleanGSTProcessingSuppressed);
    // The page Page Setup kept with the list's print options.
    mReport.Setup(mRequest.title.c_str(), mRequest.options ? &mRequest.options->printRecord : nullptr, nullptr);
    mReport.outputFile = mRequest.outputFile;
    mReport.textResult = mRequest.textResult;
    CRepRuler ruler;
    std::string heading;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const auto width = static_cast<std::int16_t>(columns[c].width / (mRequest.screenScale * 1.1));
      if (columns[c].field == TransactionFields::Gross && taxColumns) {
        mGrossColumn = static_cast<std::int32_t>(c);
        for (const std::string& title : {std::string("Net"), TaxDocumentSettings().TaxName()}) {
          AddTab(ruler, width, 'D');
          heading += title + "\t";
        }
        mTaxTab = static_cast<std::int32_t>(ruler.tabs.size()) - 1;
      }
      const bool stretch = static_cast<std::int16_t>(c) == mPane.columns.stretch;
      AddTab(ruler, stretch ? static_cast<std::int16_t>(-columns[c].width) : width, columns[c].kind == 'D' ? 'D' : 'L');
      heading += columns[c].title.value_or("") + "\t";
    }
    mReport.LayoutColumns(ruler);
    mReport.CheckPageFit(ruler.TotalWidth());
    if (!mReport.OpenReport(mRequest.destination, 0)) return {};
    const std::string path = mReport.outputFile;
    mReport.SetRuler(nullptr);
    mReport.Printf("%s\n", DocumentFileSpec.GetNameString().c_str());
    if (subtotal) mReport.Printf("Subtotalled by %s\n", mPane.SortColumnTitle().c_str());
    mReport.SetRuler(&ruler);
    if (!heading.empty()) heading.back() = '\n';
    auto headingRuler = std::make_unique<CRepRuler>(ruler);
    for (CRepTab& tab : headingRuler->tabs) tab.flags = static_cast<std::int16_t>(tab.flags | kTabUnderline | kTabOverline);
    mReport.SetPageHeading(std::move(headingRuler), heading);
    mReport.PrintPageHeading();

    bool stopped = false, first = true;
    std::string group;
    for (std::int32_t row = 0; row < mPane.Rows() && !stopped; ++row) {
      if (mRequest.highlightedOnly && !mPane.selection.IsSelected(row)) continue;
      if (!mPane.LoadRow(row)) break;
      auto& t = static_cast<CTransaction&>(*mPane.Record());
      if (subtotal) {
        const std::string key = GroupKey(mPane.GetText(row, sortColumn));
        if (!first && key != group) PrintSums(ruler, true);
        group = key;
      }
      first = false;
      const double gross = t.GetNumber(TransactionFields::Gross);
      const bool estimated = mGrossColumn >= 0 && IsAllocatedCash(t);
      const double tax = estimated ? EstimatedAllocatedTax(t) : t.GetNumber(TransactionFields::TaxAmount);
      std::string line;
      for (std::size_t c = 0; c < columns.size(); ++c) {
        if (static_cast<std::int32_t>(c) == mGrossColumn) line += Figure(gross - tax) + "\t" + Figure(tax) + "\t";
        std::string cell = mPane.GetText(row, static_cast<std::int16_t>(c));
        if (columns[c].field == TransactionFields::Status) {
          cell += " ";
          cell += t.GetFieldString(TransactionFields::Flag).empty() ? " " : "F";
          if (RawField16(t, TransactionFields::Recurring)) cell += "R";
        }
        if (c < kColumnSums && columns[c].kind == 'D') mGroupColumns[c] += ParseFigure(cell);
        line += cell + "\t";
      }
      line.back() = '\n';
      const RepColour colour = Colour(RowTextColour(mPane.RowColour(row)));
      for (CRepTab& tab : ruler.tabs) tab.textColour = colour;
      if (estimated && mTaxTab >= 0) ruler.tabs[static_cast<std::size_t>(mTaxTab)].style = kItalic;
      char link[64];
      std::snprintf(link, sizeof link, "[Transaction:SequenceNumber=%d]",
                    static_cast<int>(t.Selection()->CurrentSequenceNumber()));
      mReport.SetCellLink(link, 0);
      mReport.PutLine(line);
      if (mTaxTab >= 0) ruler.tabs[static_cast<std::size_t>(mTaxTab)].style = 0;
      mGroupNet += gross - tax;
      mGroupTax += tax;
      mNet += gross - tax;
      mTax += tax;
      mGross += gross;
      mOutstanding += gross - t.GetNumber(TransactionFields::AmtPaid);
      mToPay += t.GetNumber(TransactionFields::PayAmount);
      if (mReport.errorCode == 0) {
        SpinBusyCursor();
        if (UserWantsAbort()) {
          mReport.errorCode = kReportCancelled;
          stopped = true;
        }
      }
    }
    for (CRepTab& tab : ruler.tabs) tab.textColour = kRepBlack;
    if (subtotal && !first) PrintSums(ruler, true);
    if (!subtotal) FoldGroupColumns();
    PrintTotals(ruler);
    mReport.CloseReport(!stopped);
    return path;
  }

 private:
  static RepColour Colour(COLORREF colour) {
    return {static_cast<std::uint8_t>(colour & 0xFF), static_cast<std::uint8_t>((colour >> 8) & 0xFF),
            static_cast<std::uint8_t>((colour >> 16) & 0xFF), 0};
  }
  static void AddTab(CRepRuler& ruler, std::int16_t width, char alignment) {
    CRepTab tab;
    tab.width = width;
    tab.alignment = alignment;
    tab.fontSize = 10;
    ruler.AddTab(tab);
  }
  void FoldGroupColumns() {
    for (int c = 0; c < kColumnSums; ++c) mColumns[c] += mGroupColumns[c];
    mGroupColumns.fill(0);
  }
  // The subtotal line of a group, then an empty line.
  void PrintSums(CRepRuler& ruler, bool) {
    const auto& columns = mPane.columns.columns;
    CRepRuler sums(ruler);
    std::string line;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      if (static_cast<std::int32_t>(c) == mGrossColumn) line += Figure(mGroupNet) + "\t" + Figure(mGroupTax) + "\t";
      if (c < kColumnSums && columns[c].kind == 'D') line += Figure(mGroupColumns[c]);
      line += "\t";
    }
    for (CRepTab& tab : sums.tabs) tab.flags = static_cast<std::int16_t>(tab.flags | kTabOverline);
    line.back() = '\n';
    mReport.SetRuler(&sums);
    mReport.PutLine(line);
    mReport.SetRuler(&ruler);
    mReport.NewLine();
    mGroupNet = mGroupTax = 0;
    FoldGroupColumns();
  }
  void PrintTotals(CRepRuler& ruler) {
    const auto& columns = mPane.columns.columns;
    CRepRuler totals(ruler);
    std::string line;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const std::int16_t field = columns[c].field;
      if (static_cast<std::int32_t>(c) == mGrossColumn)
        line += Figure(mNet) + "\t" + Figure(mTax) + "\t" + Figure(mGross);
      else if (field == kOutstandingColumn)
        line += Figure(mOutstanding);
      else if (field == TransactionFields::PayAmount)
        line += Figure(mToPay);
      else if (field == TransactionFields::Description)
        line += std::to_string(mPane.Rows()) + " Transactions";
      else if (field == TransactionFields::Gross)
        line += Figure(mGross);
      else if (c < kColumnSums && columns[c].kind == 'D')
        line += Figure(mColumns[c]);
      line += "\t";
    }
    for (CRepTab& tab : totals.tabs) tab.flags = static_cast<std::int16_t>(tab.flags | kTabDoubleUnderline | kTabDoubleOverline);
    if (!line.empty()) line.back() = '\n';
    mReport.SetRuler(&totals);
    mReport.PutLine(line);
    mReport.SetRuler(&ruler);
  }

  CTransListPane& mPane;
  const ListPrintRequest& mRequest;
  CReport mReport;
  std::int32_t mGrossColumn = -1, mTaxTab = -1;
  double mGroupNet = 0, mGroupTax = 0, mNet = 0, mTax = 0, mGross = 0, mOutstanding = 0, mToPay = 0;
  std::array<double, kColumnSums> mGroupColumns{}, mColumns{};
};

}  // namespace

double EstimatedAllocatedTax(CRecord& transaction) {
  auto& t = static_cast<CTransaction&>(transaction);
  const std::string type = t.GetFieldString(TransactionFields::Type);
  const auto sequence = static_cast<std::int32_t>(t.Selection()->CurrentSequenceNumber());
  OwnedRecord allocation = NewRecordOnSelection(kPaymentsTable);
  CSelection* allocations = allocation->Selection();
  if (allocations->Search(kSearchNew, PaymentsFields::CashTrans, kRelationEqual, std::intptr_t(sequence)) != noErr)
    return 0;
  double tax = 0;
  for (std::int32_t i = 0; i < allocations->Count(); ++i) {
    if (!allocation->LoadAt(i)) continue;
    const auto invoiceSequence = RawValue<std::int32_t>(*allocation, PaymentsFields::InvoiceID);
    OwnedRecord invoice = FindBySequence(kTransactionTable, invoiceSequence);
    if (!invoice) continue;
    const double gross = invoice->GetNumber(TransactionFields::Gross);
    double share = IsZeroAmount(gross) ? 0 : allocation->GetNumber(PaymentsFields::Amount) / gross;
    const std::string invoiceType = invoice->GetFieldString(TransactionFields::Type);
    if ((type.rfind("CP", 0) == 0 && invoiceType.rfind("DI", 0) == 0) ||
        (type.rfind("CR", 0) == 0 && invoiceType.rfind("CI", 0) == 0))
      share = -share;
    tax += InvoiceLineTax(invoiceSequence) * share;
  }
  return tax;
}

std::string PrintTransactionList(CTransListPane& pane, ListPrintRequest request) {
  if (request.outputFile.empty() && request.destination == kReportPDF)
    request.outputFile = DefaultListPrintPath(request.title);
  return CTransactionReport(pane, request).Print();
}
