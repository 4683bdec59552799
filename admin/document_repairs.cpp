// The stock, invoice and code repairs of the Diagnostics window: inexact zero stock,
// invoices paid in full, serial records of products that are not serial-tracked, and the
// recoding of products and jobs from a code kept in another field.
#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "accounting/ledger_posting_records.h"
#include "admin/diagnostic.h"
#include "admin/diagnostic_feedback.h"
#include "admin/record_walk.h"
#include "foundation/app_flags.h"
#include "foundation/encodings.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/param_text.h"
#include "foundation/pstring.h"
#include "platform/progress.h"
#include "platform/ui_port.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/transaction.h"

namespace {

using posting_records::SelectText;
using posting_records::ShortText;

constexpr std::uint32_t kStockedFlag = 0x8;
constexpr std::uint32_t kSerialFlags = 0x1000000 | 0x2000000;
constexpr double kZeroStock = 1e-7;

// ---- Serial quantities ----

struct SInventory {
  std::int32_t index = 0;
  std::uint32_t product = 0;
  std::string location, identifier;
  double qty = 0, startQty = 0, newQty = 0;
};

struct SProduct {
  std::string code;
  std::uint32_t flags = 0;
};

bool IsSerialTracked(std::uint32_t flags) { return (flags & kSerialFlags) != 0 && (flags & kStockedFlag) != 0; }

// The inventory records at the indexes of a selection of every inventory record.
std::vector<SInventory> ReadInventory(CRecord& inventory) {
  std::vector<SInventory> records;
  inventory.Selection()->SelectAll();
  for (std::int32_t i = 0; i < inventory.Selection()->Count(); ++i) {
    if (!inventory.LoadAt(i)) continue;
    records.push_back({i, RawField32(inventory, InventoryFields::ProductSeq), ShortText(inventory, InventoryFields::Location),
                       ShortText(inventory, InventoryFields::Identifier), inventory.GetNumber(InventoryFields::Qty),
                       inventory.GetNumber(InventoryFields::StockTakeStartQty),
                       inventory.GetNumber(InventoryFields::StockTakeNewQty)});
  }
  return records;
}

std::map<std::uint32_t, SProduct> ReadProducts() {
  std::map<std::uint32_t, SProduct> products;
  ForEachRecord(kProductTable, [&](CRecord& r) {
    products[r.Selection()->CurrentSequenceNumber()] = {ShortText(r, ProductFields::Code),
                                                         RawField32(r, ProductFields::Flags)};
  });
  return products;
}

// A serial record emptied: merged elsewhere or without a location, it is deleted at the end.
void EmptySerialRecord(CRecord& r) {
  SetDoubleField(r, InventoryFields::Qty, 0);
  SetDoubleField(r, InventoryFields::StockTakeStartQty, 0);
  SetDoubleField(r, InventoryFields::StockTakeNewQty, 0);
  SetTextField(r, InventoryFields::Identifier, "");
  SetField32(r, InventoryFields::ProductSeq, 0);
}

// ---- Recoding ----

struct SReference {
  std::int16_t table, field;
};

struct SRecode {
  std::int16_t table;
  std::int16_t typeField;
  const char* type;  // the records' Type, or null: every record
  std::int16_t codeField, sourceField;
  std::size_t codeMax;
  const char* tableName;
  std::vector<SReference> references;
};

// A code held in another field as a code: blanks and "@" become "_", letters upper case.
std::string CodeFrom(std::string text) {
  std::replace(text.begin(), text.end(), ' ', '_');
  std::replace(text.begin(), text.end(), '@', '_');
  Str255 upper;
  StringToPStr(text, upper);
  PStrToUpper(upper);
  return PStrToString(upper);
}

void Recode(const SRecode& recode) {
  OwnedRecord record = NewRecordOnSelection(recode.table);
  OwnedRecord lookUp = NewRecordOnSelection(recode.table);
  CSelection* selection = record->Selection();
  if (recode.type)
    SelectText(*record, recode.typeField, recode.type);
  else
    selection->SelectAll();
  const std::int32_t count = selection->Count();
  Str255 name;
  StringToPStr(recode.tableName, name);
  ParamText(name, nullptr, nullptr, nullptr);
  StartProgress(3, count, 0);
  for (std::int32_t i = 0; i < count; ++i) {
    selection->SetCursor(i);
    record->ReadWithLock();
    const std::string old = ShortText(*record, recode.codeField);
    std::string code = CodeFrom(ShortText(*record, recode.sourceField));
    if (!code.empty() && SelectText(*lookUp, recode.codeField, code) > 0) {
      LogMessage("[ERROR] Can't recode %s to %s. Code already exists", old.c_str(), code.c_str());
      selection->UnlockCurrentRecord();
      if (!HeadlessFlag) StepProgress();
      continue;
    }
    for (int number = 1000000; code.empty(); ++number) {
      if (SelectText(*lookUp, recode.codeField, std::to_string(number)) == 0) code = std::to_string(number);
    }
    code = CutUTF8(code, recode.codeMax);
    SetTextField(*record, recode.codeField, code);
    SetTextField(*record, recode.sourceField, old);
    const OSErr error = record->Write();
    if (error != noErr) throw Exception(error, "a recoded record could not be written");
    for (const SReference& reference : recode.references) {
      OwnedRecord referring = NewRecordOnSelection(reference.table);
      const std::int32_t found = SelectText(*referring, reference.field, old);
      for (std::int32_t k = 0; k < found; ++k)
        ChangeRecordAt(*referring, k, [&](CRecord& r) { SetTextField(r, reference.field, code); });
    }
    if (!HeadlessFlag) StepProgress();
  }
  EndProgress();
}

}  // namespace

void CDiagnostic::FixZeroStock(MDiagnosticFeedback& feedback) {
  OwnedRecord product = NewRecordOnSelection(kProductTable);
  product->Selection()->SelectAll();
  int checked = 0;
  for (std::int32_t i = 0; i < product->Selection()->Count(); ++i) {
    if (!product->LoadAt(i) || !(RawField32(*product, ProductFields::Flags) & kStockedFlag)) continue;
    ++checked;
    const double onHand = product->GetNumber(ProductFields::StockOnHand);
    const double value = product->GetNumber(ProductFields::StockValue);
    const bool inexact = onHand != 0 && onHand > -kZeroStock && onHand < kZeroStock;
    if (!inexact && !(onHand == 0 && value != 0)) continue;
    ChangeRecordAt(*product, i, [](CRecord& r) {
      SetDoubleField(r, ProductFields::StockOnHand, 0);
      SetDoubleField(r, ProductFields::StockValue, 0);
    });
    feedback.Log(FormatLine("Corrected inexact zero SOH and value for %s", ShortText(*product, ProductFields::Code).c_str()));
  }
  feedback.Log(FormatLine("%d product(s) checked", checked));
}

std::int32_t CDiagnostic::MarkPaidInvoicesComplete() {
  std::int32_t marked = 0;
  for (const auto& [from, to] : {std::pair{"DII", "DIC"}, std::pair{"CII", "CIC"}}) {
    OwnedRecord invoice = NewRecordOnSelection(kTransactionTable);
    const std::int32_t count = SelectText(*invoice, TransactionFields::Type, from);
    for (std::int32_t i = 0; i < count; ++i) {
      if (!invoice->LoadAt(i) || ShortText(*invoice, TransactionFields::Status) != "P" ||
          invoice->GetNumber(TransactionFields::AmtPaid) != invoice->GetNumber(TransactionFields::Gross)) {
        continue;
      }
      invoice->Selection()->SetCursor(i);
      if (!invoice->LoadWithLock()) continue;  // in use elsewhere: left for another run
      Str255 type;
      StringToPStr(to, type);
      static_cast<CTransaction&>(*invoice).WType(type);
      const OSErr error = invoice->Write();
      if (error != noErr) throw Exception(error, "an invoice could not be written");
      ++marked;
    }
  }
  const std::string detail = FormatLine("%d invoices were marked as complete", int(marked));
  DoAlert("Operation complete", detail.c_str(), 0, nullptr, "OK", nullptr, nullptr, 0);
  return marked;
}

bool CDiagnostic::FixSerialQuantities(MDiagnosticFeedback& feedback) {
  OwnedRecord inventory = NewRecordOnSelection(kInventoryTable);
  std::vector<SInventory> records = ReadInventory(*inventory);
  const std::map<std::uint32_t, SProduct> products = ReadProducts();
  const auto plainAt = [&](const SInventory& serial) {
    std::vector<SInventory*> found;
    for (SInventory& r : records)
      if (r.identifier.empty() && r.product == serial.product && r.location == serial.location) found.push_back(&r);
    return found;
  };
  std::vector<SInventory*> serials;
  for (SInventory& r : records) {
    if (r.identifier.empty()) continue;
    const auto product = products.find(r.product);
    if (product != products.end() && IsSerialTracked(product->second.flags)) continue;
    serials.push_back(&r);
  }
  std::sort(serials.begin(), serials.end(), [](const SInventory* a, const SInventory* b) {
    return std::tie(a->product, a->location, a->identifier) < std::tie(b->product, b->location, b->identifier);
  });
  // Checked before the first write, so that a refusal leaves every record as it was.
  for (const SInventory* serial : serials) {
    if (!serial->location.empty() && plainAt(*serial).size() > 1) {
      feedback.Log("unexpected inventory condition");
      return false;
    }
  }
  for (SInventory* serial : serials) {
    const auto product = products.find(serial->product);
    const std::string code = product == products.end() ? std::string() : product->second.code;
    feedback.Log(FormatLine("Non-serialised product %s has inventory record loc=%s serial=%s %f", code.c_str(),
                            serial->location.c_str(), serial->identifier.c_str(), serial->qty));
    if (serial->location.empty()) {
      ChangeRecordAt(*inventory, serial->index, [](CRecord& r) { EmptySerialRecord(r); });
      continue;
    }
    const std::vector<SInventory*> plain = plainAt(*serial);
    if (plain.empty()) {
      feedback.Log(FormatLine("Clearing serial ident %s", serial->identifier.c_str()));
      ChangeRecordAt(*inventory, serial->index, [](CRecord& r) { SetTextField(r, InventoryFields::Identifier, ""); });
      continue;
    }
    SInventory& into = *plain.front();
    feedback.Log(FormatLine("Location record exists: merging with loc %s = %f + %f = %f", into.location.c_str(),
                            into.qty, serial->qty, into.qty + serial->qty));
    into.qty += serial->qty;
    into.startQty += serial->startQty;
    into.newQty += serial->newQty;
    ChangeRecordAt(*inventory, into.index, [&](CRecord& r) {
      SetDoubleField(r, InventoryFields::Qty, into.qty);
      SetDoubleField(r, InventoryFields::StockTakeStartQty, into.startQty);
      SetDoubleField(r, InventoryFields::StockTakeNewQty, into.newQty);
    });
    ChangeRecordAt(*inventory, serial->index, [](CRecord& r) { EmptySerialRecord(r); });
  }
  // Records left without a product go.
  inventory->Selection()->SelectAll();
  for (std::int32_t i = inventory->Selection()->Count() - 1; i >= 0; --i) {
    if (!inventory->LoadAt(i) || RawField32(*inventory, InventoryFields::ProductSeq) != 0) continue;
    inventory->Selection()->SetCursor(i);
    const OSErr error = inventory->Selection()->DeleteRecord();
    if (error != noErr) throw Exception(error, "an inventory record could not be deleted");
  }
  return true;
}

void CDiagnostic::RecodeProducts() {
  Recode({kProductTable,
          ProductFields::Type,
          "P",
          ProductFields::Code,
          ProductFields::Custom4,
          31,
          "Products",
          {{kDetailTable, DetailFields::StockCode}, {kJobSheetTable, JobSheetFields::Resource},
           {kBuildTable, BuildFields::PartCode}}});
}

void CDiagnostic::RecodeJobs() {
  Recode({kJobTable, 0, nullptr, JobFields::Code, JobFields::OrderNum, 9, "Jobs", {{kDetailTable, DetailFields::JobCode}}});
}
