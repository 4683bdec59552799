// The local engine's sums and listings of expressions over a range of records
// (CFilesystemSelection::SumExpression): lists and reports take the values of their columns
// for many records in one call. Each item of the text is a field of the table or an
// expression read once into a tree; the records run from the first index to the last in
// either direction, and the walk stops after the time limit.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/int_set.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/pstring.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "script/name_table.h"
#include "script/value_conversions.h"
#include "selection/compiled_expression.h"
#include "selection/local_selection.h"
#include "selection/parent_record.h"
#include "selection/record_field_names.h"
#include "storage/schema.h"

namespace {

constexpr std::size_t kMaxItems = 30;
constexpr const char* kTransactionPrefix = "Transaction.";

// The lowest computed field a list names by number ("@-3"): fields -1 to -10 are the ones a
// record class works out itself (a log-in's privilege summary and status, say).
constexpr long kLowestComputedField = -10;
// An item that names no field: an expression.
constexpr std::int16_t kNoField = -32768;

enum class SumMode { kSum, kList, kListBySlot, kPlain };

// One item of the text: a field of the record, a non-text field of a line's transaction,
// or an expression.
struct SumItem {
  std::string text;
  std::int16_t field = kNoField;
  bool ofTransaction = false;
  std::unique_ptr<CompiledExpression> expression;
  bool compiled = false;
  double sum = 0;
};

// Splits the text at tabs and line feeds into at most kMaxItems items; an empty last item
// (a text ending in a separator) is no item.
std::vector<std::string> SplitItems(const std::string& text) {
  std::vector<std::string> items;
  std::size_t begin = 0;
  while (items.size() < kMaxItems && begin <= text.size()) {
    const std::size_t end = text.find_first_of("\t\n", begin);
    const std::size_t stop = end == std::string::npos ? text.size() : end;
    if (stop > begin || end != std::string::npos) items.push_back(text.substr(begin, stop - begin));
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return items;
}

std::int16_t FieldNamed(std::int16_t table, const std::string& name) {
  Str255 text;
  StringToPStr(name, text);
  return FindFieldIndex(table, text);
}

// The field an item names: a field name, or "@" and a field number of the table or of one
// of the record's computed fields; kNoField for none.
std::int16_t ItemField(std::int16_t table, const std::string& item) {
  if (item.size() > 1 && item[0] == '@') {
    char* end = nullptr;
    const long number = std::strtol(item.c_str() + 1, &end, 10);
    const TableDescriptor& def = CurrentSchema().tables[table];
    return *end == 0 && end != item.c_str() + 1 && number >= kLowestComputedField && number < def.fieldCount
               ? std::int16_t(number)
               : kNoField;
  }
  const std::int16_t field = FieldNamed(table, item);
  return field >= 0 ? field : kNoField;
}

// A field's whole text (a long text with its continuation); a computed field's text as
// the record class gives it.
std::string FieldText(CRecord& record, std::int16_t field) {
  if (field < 0) {
    Str255 text = {0};
    record.GetShortFieldText(field, text, 255);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
  }
  if (record.Field(field).IsLongText() || CRecord::IsLongTextField(record.Field(field))) {
    return record.GetFieldString(field);
  }
  Str255 text;
  record.GetFieldText(field, text);
  return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

// Tabs and line breaks inside a value would end its column or row: they become blanks.
void SanitizeTabText(std::string& text) {
  for (char& c : text) {
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  }
}

// The mode a text's first character asks for, and the text of its items without it; by
// slot, the slot numbers of the records follow the first line break, each ended by a tab.
SumMode ReadSumRequest(const char* text, std::string& itemText, std::vector<std::int32_t>& slots) {
  static constexpr struct {
    char prefix;
    SumMode mode;
  } kPrefixes[] = {{'+', SumMode::kSum}, {'#', SumMode::kList}, {'?', SumMode::kListBySlot}};
  SumMode mode = SumMode::kPlain;
  for (const auto& prefix : kPrefixes)
    if (text[0] == prefix.prefix) mode = prefix.mode;
  itemText = text + (mode == SumMode::kPlain ? 0 : 1);
  if (mode != SumMode::kListBySlot) return mode;
  const std::size_t lineBreak = itemText.find('\n');
  if (lineBreak == std::string::npos) return mode;
  const char* at = itemText.c_str() + lineBreak + 1;
  char* end = nullptr;
  for (long slot = std::strtol(at, &end, 10); end != at; slot = std::strtol(at, &end, 10)) {
    slots.push_back(std::int32_t(slot));
    at = *end ? end + 1 : end;
  }
  itemText.resize(lineBreak);
  return mode;
}

// An item's value for one record: its number when summing (false when it is none), else
// its text. source is the record the item's field is of (null: a line without its
// transaction).
bool ItemValue(SumItem& item, SumMode mode, CRecord* source, std::string& value, double& number,
               const std::function<void(const SumItem&)>& logError) {
  if (item.field != kNoField) {
    if (mode != SumMode::kSum) {
      if (source) value = FieldText(*source, item.field);
      return true;
    }
    if (item.field < 0) {
      number = source ? std::strtod(FieldText(*source, item.field).c_str(), nullptr) : 0;
      return true;
    }
    ScriptValue field;
    if (source) {
      RecordFieldValue(source, item.field, field);
      ValueToNumber(field);
    }
    number = field.kind == kValueNumber ? field.payload.number : 0;
    field.Clear();
    return true;
  }
  if (!item.compiled) {
    ScriptValue error;
    error.SetError(item.expression->ErrorCode());
    value = item.expression->Text(error);
    return false;
  }
  ScriptValue& result = item.expression->Evaluate();
  if (result.IsError()) logError(item);
  bool numeric = true;
  if (mode == SumMode::kSum) {
    ValueToNumber(result);
    numeric = result.kind == kValueNumber;
    if (numeric) number = result.payload.number;
  } else {
    value = item.expression->Text(result);
  }
  item.expression->Release();
  return numeric;
}

}  // namespace

std::int32_t CFilesystemSelection::SumExpression(const char* text, std::int32_t first, std::int32_t last,
                                                 std::int32_t timeLimit, std::string* output, CSet* mask) {
  if (!text || !output) return -1;
  const auto start = std::chrono::steady_clock::now();
  std::string itemText;
  std::vector<std::int32_t> slots;
  const SumMode mode = ReadSumRequest(text, itemText, slots);

  const std::int16_t table = tableNumber;
  if (mode != SumMode::kListBySlot) Tabularise();
  Owned<CRecord> record(NewRecordForTable(table));
  record->AttachSelection(this);
  std::unique_ptr<ParentRecord> transaction;
  std::int16_t parentTable = -1;
  std::int16_t linkField = -1;
  OwnedNames parentNames(new CNameTable(gNameTable, "parent"));
  if (table == kDetailTable && ParentTableOf(table, parentTable, linkField)) {
    transaction = std::make_unique<ParentRecord>(parentTable);
    AddRecordFields(parentNames.get(), transaction->Record(), false);
  }
  OwnedNames names(new CNameTable(parentNames.get(), "fields"));
  AddRecordFields(names.get(), record.get(), false);
  AddRecordMoreNames(names.get(), record.get());

  bool errorLogged = false;
  auto logError = [&](const SumItem& item) {
    if (errorLogged) return;
    errorLogged = true;
    LogMessage("[ERROR] Error %d at %d in expr: %s", int(item.expression->ErrorCode()),
               int(item.expression->ErrorPosition()), item.text.c_str());
  };
  std::vector<SumItem> items;
  for (std::string& part : SplitItems(itemText)) {
    SumItem item;
    item.text = std::move(part);
    if (mode != SumMode::kList) {
      item.field = ItemField(table, item.text);
      if (item.field == kNoField && transaction && item.text.rfind(kTransactionPrefix, 0) == 0) {
        const std::int16_t field = FieldNamed(kTransactionTable, item.text.substr(std::strlen(kTransactionPrefix)));
        if (field >= 0 && CurrentSchema().tables[kTransactionTable].fields[field].type != kTextField) {
          item.field = field;
          item.ofTransaction = true;
        }
      }
    }
    if (item.field == kNoField) {
      item.expression = std::make_unique<CompiledExpression>(names.get());
      item.compiled = item.expression->Compile(item.text.c_str());
      if (!item.compiled) logError(item);
    }
    items.push_back(std::move(item));
  }
  const bool needTransaction =
      transaction && (parentNames->mReferenced || std::any_of(items.begin(), items.end(), [](const SumItem& item) {
                        return item.ofTransaction;
                      }));

  bool nonNumericLogged = false;
  const std::int32_t step = last >= first ? 1 : -1;
  std::int32_t processed = 0;
  for (std::int32_t index = first, k = 0;; index += step, ++k) {
    if (mask && (k >= mask->Capacity() || !mask->Test(k))) {
      if (index == last) break;
      continue;
    }
    bool loaded;
    if (mode == SumMode::kListBySlot) {
      Clear();
      const std::int32_t slot = std::size_t(k) < slots.size() ? slots[std::size_t(k)] : -1;
      if (slot >= 0) AddRecordBySlot(slot);
      loaded = Count() > 0 && record->LoadAt(0);
      if (!loaded) record->Clear();
    } else {
      loaded = record->LoadAt(index);
      if (!loaded) return -1;
    }
    if (mask) *output += std::to_string(std::uint32_t(index)) + "\t";
    const bool haveTransaction = needTransaction && loaded && transaction->Follow(RecordLong(*record, linkField));
    for (std::size_t i = 0; i < items.size(); ++i) {
      SumItem& item = items[i];
      std::string value;
      double number = 0;
      CRecord* source = item.ofTransaction ? (haveTransaction ? transaction->Record() : nullptr) : record.get();
      const bool numeric = ItemValue(item, mode, source, value, number, logError);
      if (mode == SumMode::kSum) {
        if (numeric) {
          item.sum += number;
        } else if (!nonNumericLogged) {
          nonNumericLogged = true;
          LogMessage("[ERROR] error or non-numeric sumselection %s", item.text.c_str());
        }
        continue;
      }
      SanitizeTabText(value);
      *output += value;
      if (i + 1 < items.size()) *output += '\t';
    }
    if (mode != SumMode::kSum) *output += '\n';
    ++processed;
    if (index == last) break;
    if (timeLimit > 0 && std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeLimit)) break;
  }
  if (mode == SumMode::kSum) {
    for (std::size_t i = 0; i < items.size(); ++i) {
      char sum[64];
      std::snprintf(sum, sizeof sum, "%lf", items[i].sum);
      *output += sum;
      *output += i + 1 < items.size() ? "\t" : "";
    }
    *output += '\n';
  }
  return processed;
}
