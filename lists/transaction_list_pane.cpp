/*
 * Turns the fields of a transaction into what the list shows, prints and exports. Text comes by
 * two paths: GetText loads the row's record and formats its fields, or in cached mode takes text
 * already fetched, and FormatCell gives raw values a matching form. DrawCell adds icons, italics
 * and a strike line to what the base class draws, and VirtualColumnText works out amounts that are
 * not stored as fields. These methods share the one current Record(), so the right row must be
 * loaded, or its currency set, before an amount is formatted.
 */
#include "lists/transaction_list_pane.h"

#include "dialogs/find_related.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "accounting/currency.h"
#include "accounting/periods.h"
#include "books/code_record.h"
#include "foundation/dates.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "dialogs/cell_text.h"
#include "lists/invoice_settlement.h"
#include "dialogs/list_print_window.h"
#include "dialogs/rec_list.h"
#include "lists/transaction_list.h"
#include "lists/transaction_list_report.h"
#include "platform/drawing/graphics.h"
#include "platform/window/device_context.h"
#include "output/print_options.h"
#include "platform/window/resources.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "records/transaction_type_names.h"
#include "server/tab_fields.h"
#include "ui/framework/context_menu.h"
#include "export/transactions_export.h"

namespace {

constexpr std::int16_t kPeriodField = 8, kTypeField = 9, kNameCodeField = 11, kGrossField = 14, kStatusField = 18,
                       kAmtPaidField = 21, kTaxAmountField = 25, kPromptDateField = 40, kPromptAmountField = 41,
                       kCurrencyField = 51, kBankAccountNumberField = 48;
constexpr double kNarrowStatusPoints = 60;

std::string FromP(ConstStr255Param text) { return PStrToString(text); }

// Formats the amount by the currency code held in the record at the time of the call, so a record
// left on another row would give the wrong currency.
std::string Money(CRecord& transaction, double amount) {
  Str255 code, out;
  transaction.GetFieldText(kCurrencyField, code);
  FormatCurrencyAmount(amount, code, out, 1);
  return FromP(out);
}

// Whether the name of the code has no bank account number.
bool NameLacksBankAccount(const std::string& code) {
  OwnedRecord name = FindRecordByCode(kNameTable, code);
  // A code that finds no name counts as lacking an account too, so the row is marked in both
  // cases.
  return !name || name->GetFieldString(kBankAccountNumberField).empty();
}

}  // namespace

// The record must be a CTransaction, as the cast is not checked. The amount paid is taken from the
// gross, or from the prompt amount while that offer holds: gross 110, prompt 100 and 30 paid leave
// 70 up to and on the prompt date, and 80 from the next day.
double TransactionOutstanding(CRecord& transaction, bool promptPayment) {
  auto& t = static_cast<CTransaction&>(transaction);
  const double gross = t.GetNumber(kGrossField);
  double base = gross;
  if (promptPayment) {
    const double prompt = t.GetNumber(kPromptAmountField);
    const auto date = static_cast<Date1904>(RawField32(t, kPromptDateField));
    // A zero date means no offer, and a gross of zero or less never takes the prompt amount.
    if (prompt > 0 && gross > 0 && date != 0 && DateToday() <= date) base = prompt;
  }
  return base - t.GetNumber(kAmtPaidField);
}

std::string StatusCellText(const std::string& status, std::int16_t width, double screenScale) {
  // Without this test an empty status would come out as "Unposted", since anything not starting
  // with P does.
  if (status.empty()) return status;
  const bool posted = status[0] == 'P';
  // The width is in pixels and the limit in points, hence the scale. At scale 1.5 the limit is 90:
  // a column 90 wide shows "P", one 91 wide "Posted".
  if (width > std::ceil(kNarrowStatusPoints * screenScale)) return posted ? "Posted" : "Unposted";
  return posted ? "P" : "U";
}

std::string CTransListPane::GetColumnExpressions() {
  // Currency has to stay first among the added expressions, because GetText finds it by position,
  // just after the visible columns. The added ones follow the base class's own, so those keep
  // their places.
  return CRecordList::GetColumnExpressions() +
         "\tCurrency\tPrinted or TestFlags(Flags, #20)\tFlag\tType\tRecurring\tEmailed";
}

std::string CTransListPane::FormatCell(std::int16_t column, const std::string& raw) {
  const RecordListColumn& c = columns.columns[static_cast<std::size_t>(column)];
  // Calculated columns keep their raw text. The record is needed because the gross is formatted by
  // its currency.
  if (c.IsCalculated() || !Record()) return raw;
  switch (c.field) {
    case kPeriodField: {
      Str255 name;
      CPeriods* periods = CPeriods::Installed();
      return periods ? FromP(periods->GetPeriodName(static_cast<std::int16_t>(std::atoi(raw.c_str())), name)) : raw;
    }
    case kTypeField: {
      // The type code is built from two characters, so shorter text is passed through as it is.
      if (raw.size() < 2) return raw;
      Str255 name;
      TransactionTypeName(TwoCharCode(raw[0], raw[1]), name, c.width);
      return FromP(name);
    }
    case kGrossField: {
      Str255 text;
      StringToPStr(raw, text);
      return Money(*Record(), CNumFormatter::ParseNumber(0, text));
    }
    case kStatusField:
      return StatusCellText(raw, c.width, frameOwner ? frameOwner->screenScale : 1.0);
    default:
      return raw;
  }
}

std::string CTransListPane::GetText(std::int32_t row, std::int16_t column) {
  if (CachedMode()) {
    // The row's currency (the first hidden element) formats its money.
    std::string rowText;
    GetCachedRowText(row, rowText);
    // With 9 columns this reads element 10. It must come before CachedCell, and it sets the
    // currency alone: the record's other fields can't be taken to belong to this row.
    if (Record()) SetTextField(*Record(), kCurrencyField, GetTabField(rowText, int(columns.columns.size()) + 1));
    std::string cached;
    CachedCell(row, column, cached);
    return cached;
  }
  // The column is checked before LoadRow, and LoadRow must succeed before Record() is read below;
  // otherwise the base class answers.
  if (column < 0 || column >= static_cast<std::int16_t>(columns.columns.size()) || !LoadRow(row))
    return CRecordList::GetText(row, column);
  const RecordListColumn& c = columns.columns[static_cast<std::size_t>(column)];
  if (c.IsCalculated()) return CRecordList::GetText(row, column);
  auto& t = static_cast<CTransaction&>(*Record());
  switch (c.field) {
    case kPeriodField: {
      Str255 name;
      CPeriods* periods = CPeriods::Installed();
      // With no periods installed the base class's text for the field is shown instead.
      if (!periods) break;
      return FromP(periods->GetPeriodName(static_cast<std::int16_t>(RawField16(t, kPeriodField)), name));
    }
    case kTypeField: {
      Str255 name;
      TransactionTypeName(t.TypeCode(), name, c.width);
      return FromP(name);
    }
    case kGrossField:
      return Money(t, t.GetNumber(kGrossField));
    case TransactionFields::Printed:
      return RawField16(t, TransactionFields::Printed) != 0 ? "P" : "";
    case kStatusField:
      return StatusCellText(t.GetFieldString(kStatusField), c.width, frameOwner ? frameOwner->screenScale : 1.0);
    default:
      break;
  }
  return CRecordList::GetText(row, column);
}

void CTransListPane::DrawCell(std::int32_t row, std::int16_t column, const Rect& cell) {
  // The order matters: in cached mode the test stops before LoadRow, so no record is loaded and
  // the cell is drawn without icons, italics or strike line.
  if (CachedMode() || column < 0 || column >= static_cast<std::int16_t>(columns.columns.size()) || !LoadRow(row)) {
    CRecordList::DrawCell(row, column, cell);
    return;
  }
  const std::int16_t field = columns.columns[static_cast<std::size_t>(column)].field;
  auto& t = static_cast<CTransaction&>(*Record());
  const double scale = frameOwner ? frameOwner->screenScale : 1.0;
  const auto scaled = [scale](std::int32_t points) { return static_cast<std::int32_t>(std::lround(points * scale)); };
  const auto icon = [this](int id, std::int32_t h, std::int32_t v) {
    if (CWindowDC* dc = Dc())
      if (std::unique_ptr<ImageSurface> image = LoadIconImage(id)) dc->DrawImage(*image, {h, v});
  };
  const std::int32_t centre = (cell.left + cell.right) / 2;
  switch (field) {
    case TransactionFields::Type:
    case TransactionFields::Contra: {
      const std::string type = t.GetFieldString(TransactionFields::Type);
      // Only types longer than two characters that start with CP or CR go on to italics; a plain
      // "CP" or "CR" leaves the switch and is drawn normally.
      if (type.size() <= 2 || (type.rfind("CP", 0) != 0 && type.rfind("CR", 0) != 0)) break;
      CWindowDC* dc = Dc();
      if (!dc) break;
      const FontSpec before = dc->Font();
      FontSpec italic = before;
      italic.style |= kFontItalic;
      dc->SelectFont(italic);
      CRecordList::DrawCell(row, column, cell);
      // The device context outlives this cell, so its font is put back or later cells would be
      // italic as well.
      dc->SelectFont(before);
      return;
    }
    case TransactionFields::Printed:
      // Either the Printed field or bit 0x20 of Flags brings the icon, the same pair that
      // GetColumnExpressions asks for.
      if (RawField16(t, TransactionFields::Printed) != 0 || (RawField16(t, TransactionFields::Flags) & 0x20) != 0)
        icon(kPrintedIcon, centre - scaled(6), cell.top + scaled(2));
      return;
    case TransactionFields::Emailed:
      if (RawField16(t, TransactionFields::Emailed) != 0) icon(kEmailedIcon, centre - scaled(8), cell.top);
      return;
    case kNoBankAccountColumn:
      if (NameLacksBankAccount(t.GetFieldString(kNameCodeField)))
        icon(kNoBankAccountPicture, centre - scaled(8), cell.top + scaled(6));
      return;
    case kStatusField:
      // The text is drawn first so that the icons lie over it. Cells of 33 points or less get no
      // icons; at scale 2 that means 66 pixels.
      CRecordList::DrawCell(row, column, cell);
      if (cell.Width() <= scaled(33)) return;
      // The two icons have separate places, 24 and 13 points in from the right edge, so a
      // transaction that is both recurring and flagged shows both.
      if (RawField16(t, TransactionFields::Recurring) != 0)
        icon(kRecurringIcon, cell.right - scaled(24), cell.top + scaled(2));
      if (!t.GetFieldString(TransactionFields::Flag).empty())
        icon(kFlaggedIcon, cell.right - scaled(13), cell.top + scaled(2));
      return;
    case kPromptDateField:
    case kPromptAmountField: {
      CRecordList::DrawCell(row, column, cell);
      // The prompt-payment offer has expired.
      const auto date = static_cast<Date1904>(RawField32(t, kPromptDateField));
      // The offer still holds on its last day, as in TransactionOutstanding, so the line through
      // the cell first appears the day after.
      if (date == 0 || date >= DateToday()) return;
      SetForeColour(IsActive() ? RowTextColour(RowColour(row)) : kListInactiveText, 1.0f);
      const std::int32_t middle = (cell.top + cell.bottom) / 2;
      MoveTo(cell.left + 3, middle);
      LineTo(cell.right - 3, middle);
      return;
    }
    default:
      break;
  }
  CRecordList::DrawCell(row, column, cell);
}

// Reads whichever record is current and loads none itself, so the caller must have loaded the row.
// Without a record, or for an unknown column, the text is empty.
std::string CTransListPane::VirtualColumnText(std::int16_t field) {
  CRecord* record = Record();
  if (!record) return {};
  auto& t = static_cast<CTransaction&>(*record);
  switch (field) {
    case kOutstandingColumn:
      return Money(t, TransactionOutstanding(t, promptPaymentOutstanding));
    case kNetColumn:
      return Money(t, t.GetNumber(kGrossField) - t.GetNumber(kTaxAmountField));
    case kNoBankAccountColumn:
      return NameLacksBankAccount(t.GetFieldString(kNameCodeField)) ? "!" : "";
    default:
      return {};
  }
}

void CTransListPane::Print(bool highlightedOnly, bool subtotal) {
  ListPrintRequest request;
  request.title = ReportTitle();
  request.highlightedOnly = highlightedOnly;
  request.subtotal = subtotal;
  if (frameOwner) request.screenScale = frameOwner->screenScale;
  const CPrintOptions options = LoadListPrintOptions(GetPrintOptionsID());
  // The request holds only a pointer, so the options must stay alive until PrintTransactionList
  // returns.
  request.options = &options;
  PrintTransactionList(*this, request);
}

void CTransListPane::AddContextCommands(CContextMenu& menu) {
  CTransList* window = nullptr;
  // Climbs the chain of supervisors to the nearest CTransList; a pane outside such a window adds
  // no commands.
  for (CBureaucrat* up = supervisor; up && !window; up = up->supervisor) window = dynamic_cast<CTransList*>(up);
  if (!window) return;
  const std::int32_t highlighted = selection.Count();
  const std::int32_t view = window->View();
  // Posting is offered for any number of highlighted rows, but not in the Receivable, Posted and
  // Payable views. It goes first when present, so Get Info moves down one place; the display test
  // clicks the menu's second item and depends on this order.
  if (highlighted > 0 && view != kReceivableView && view != kPostedView && view != kPayableView)
    menu.AddMenuCommand(kPostTransactionsCommand);
  // The commands below act on a single transaction, so none or several highlighted rows end the
  // menu here.
  if (highlighted != 1) return;
  menu.AddMenuCommand(kGetInfoCommand);
  menu.AddRecordCommand(kReceiptThisInvoiceCommand);
  menu.AddRecordCommand(kPayThisInvoiceCommand);
}

std::int16_t CTransListPane::FindRelatedFlags() {
  auto* window = dynamic_cast<CTransList*>(OwnerListWindow());
  // The preset follows the view now shown; a pane whose owner is not a CTransList uses the general
  // one.
  return window ? window->CurrentView().related : kContextFromFirstTransaction;
}

OSErr CTransListPane::WriteTextExport(CSelection& records, CTextFile& file) {
  return ExportTransactions(records, &file, kTransExportRepeating);
}
