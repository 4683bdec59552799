/*
 * Makes the fields of a database record available to script expressions as named identifiers, and
 * reads their values from the record at the moment of evaluation. AddRecordFields works out the
 * names and binds each to the record and a field number; evaluating one leads to ReadRecordField,
 * which branches on the field's type and leaves texts to ReadTextField. ChooseLoopFieldReading
 * tells a loop which fields it may read straight from the record image, so its choices have to
 * agree with ReadRecordField. Record methods come from the kMethods table, and their handlers find
 * the record through GetLoopControlRecord. InstallRecordFields has to run before loop variables
 * can use the reader and the methods.
 */
#include "script/builtins/record_fields.h"

#include <cstring>
#include <string>

#include "foundation/app_flags.h"
#include "foundation/byte_order.h"
#include "foundation/encodings.h"
#include "foundation/log.h"
#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "platform/startup_code.h"
#include "records/field_numbers.h"
#include "records/name.h"
#include "records/product.h"
#include "records/record.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/table_lookup.h"
#include "records/transaction.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/error_codes.h"
#include "script/fast_paths.h"
#include "script/foreach_iterator.h"
#include "script/lexer_hooks.h"
#include "script/loop_field_reading.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/script_value.h"
#include "script/value_conversions.h"
#include "selection/record_field_names.h"
#include "storage/field_codec.h"
#include "storage/schema.h"

namespace {

// The longest full text a field gives.
constexpr std::size_t kFullTextMax = 1023;
// The error value a binary field reads as.
constexpr ScriptErrorCode kBinaryFieldError = 9;
// Arguments of the record methods are cut to this many bytes.
constexpr std::size_t kMethodArgumentMax = 31;

// A text result, made UTF-8 from the ANSI code page when it is not.
void SetTextValue(ScriptValue& value, const void* bytes, std::size_t count) {
  // Plain ASCII passes this check unchanged. A byte such as 0xE9 followed by 'j' is no UTF-8
  // sequence, so a text holding it takes the conversion below.
  if (IsValidUTF8(bytes, count)) {
    value.SetText(std::string_view(static_cast<const char*>(bytes), count));
    return;
  }
  value.SetText(EnsureUTF8String(bytes, count));
}

// The field's whole text: the stored part and its overflow, cut to 1,023 bytes.
std::string FullText(CRecord& record, std::int16_t field) {
  std::string text = record.GetFieldString(field);
  if (text.size() > kFullTextMax) text.resize(kFullTextMax);
  return text;
}

// Picks the fields whose text may outgrow a Str255, which holds at most 255 bytes after its length
// byte. Four tables name one field each and never reach the length test; in the other tables a
// text field qualifies from 257 bytes on. ReadTextField and ChooseLoopFieldReading both ask here,
// which keeps their choices in step.
bool IsFullTextField(std::int16_t table, std::int16_t field, const FieldDescriptor& def) {
  switch (table) {
    case kTransactionTable: return field == TransactionFields::Description;
    case kProductTable: return field == ProductFields::Comment;
    case kNameTable: return field == NameFields::Comment;
    case kDetailTable: return field == DetailFields::Description;
    default: return def.type == kTextField && def.length > 256;
  }
}

// Tries the special sources first and the general ones last, and each path ends in a text, never
// an error. The Str255 paths keep the length in text[0] and the bytes from text + 1.
void ReadTextField(CRecord& record, std::int16_t field, ScriptValue& value) {
  const std::int16_t table = record.TableNumber();
  Str255 text = {0};
  // kNameAndDescriptionField is -1, so this test has to come before the exit for negative numbers
  // below. In a table other than the transactions, -1 reads as an empty text.
  if (table == kTransactionTable && (field == kNameAndDescriptionField || field == TransactionFields::ToFrom)) {
    // If the record is not a CTransaction, text stays zeroed and the result is an empty text.
    auto* transaction = dynamic_cast<CTransaction*>(&record);
    if (transaction) {
      if (field == kNameAndDescriptionField)
        transaction->GetNameAndDescription(text);
      else
        transaction->GetToFrom(text);
    }
    SetTextValue(value, text + 1, text[0]);
    return;
  }
  // Negative numbers have no descriptor, so they must leave before record.Field is asked for one.
  if (field < 0) {
    value.SetText("");
    return;
  }
  const FieldDescriptor& def = record.Field(field);
  // This field and the full-text fields are taken out ahead of the stored-text shortcut.
  // ChooseLoopFieldReading excludes the same ones, so a loop and a single read give the same text.
  if (table == kProductTable && field == ProductFields::Description) {
    record.ShortFieldText(field, text);
  } else if (IsFullTextField(table, field, def)) {
    const std::string full = FullText(record, field);
    SetTextValue(value, full.data(), full.size());
    return;
  } else {
    std::string_view stored;
    // The shortcut works from a view of the stored bytes and skips the Str255. When it is switched
    // off or the record declines, GetFieldText fills text instead.
    if (gFastPaths.script && record.StoredFieldText(field, stored)) {
      SetTextValue(value, stored.data(), stored.size());
      return;
    }
    record.GetFieldText(field, text);
  }
  SetTextValue(value, text + 1, text[0]);
}

}  // namespace

// ---- Reading a field ----

void ReadRecordField(CRecord* record, std::int16_t field, ScriptValue& value) {
  // Clearing first lets a caller reuse one value for many reads, whichever branch below sets it.
  value.Clear();
  if (!record) {
    value.SetError(kErrLoopVariableDestroyed);
    return;
  }
  // The position is -2 and must be answered before the range test, which would send it on to
  // ReadTextField and give an empty text.
  if (field == kRecordPositionField) {
    value.SetNumber(record->Selection()->CursorIndex());
    return;
  }
  // Numbers outside the schema go to the text reader, where -1 of a transaction gives its name and
  // description. Past this point field is a valid index for the descriptor.
  if (field < 0 || field >= record->Table()->fieldCount) {
    ReadTextField(*record, field, value);
    return;
  }
  // Password hashes and privileges only for those who may read them; the rest see nothing.
  if (IsSecretField(record->TableNumber(), field) && !MayReadSecretFields()) {
    value.SetText("");
    return;
  }
  const FieldDescriptor& def = record->Field(field);
  unsigned char raw[256] = {0};
  switch (def.type) {
    case kLongField:
      record->GetRawField(field, raw);
      // The cast makes the four bytes signed: FF FF FF FF reads as -1, not 4294967295.
      value.SetNumber(double(std::int32_t(ReadLittle32(raw))));
      return;
    case kByteField:
      record->GetRawField(field, raw);
      // A byte is signed as well, so 0xFF reads as -1.
      value.SetNumber(double(static_cast<signed char>(raw[0])));
      return;
    case kDoubleField:
    case kFloatField:
    case kMoneyField:
      value.SetNumber(record->GetNumber(field));
      return;
    case kDateField:
    case kDateTimeField:
      record->GetRawField(field, raw);
      // Both date types take the first four bytes of the field.
      value.SetDate(ReadLittle32(raw));
      return;
    case kShortField:
      // A short is a number except in the table's colour field, which falls through to the text
      // that GetFieldText makes. ChooseLoopFieldReading therefore has no case for shorts and
      // leaves them all to this function.
      if (field != TableColourField(record->TableNumber())) {
        record->GetRawField(field, raw);
        value.SetNumber(double(std::int16_t(ReadLittle16(raw))));
        return;
      }
      [[fallthrough]];
    case kBooleanField: {
      Str255 text = {0};
      record->GetFieldText(field, text);
      SetTextValue(value, text + 1, text[0]);
      return;
    }
    case kBinaryField:
      value.SetError(kBinaryFieldError);
      return;
    default:
      ReadTextField(*record, field, value);
      return;
  }
}

// The kind starts as kGeneral and changes only when a case below accepts the field. Early returns
// and types without a case thus send the loop to ReadRecordField.
LoopFieldReading ChooseLoopFieldReading(CRecord* record, std::int16_t field) {
  LoopFieldReading reading;
  reading.kind = LoopFieldKind::kGeneral;
  if (!record || !record->Table() || field < kRecordHeaderFields || field >= record->Table()->fieldCount)
    return reading;
  // In place only what the local engine's image holds as ReadRecordField reads it: no
  // secret field, no text the record class makes or reads in full.
  const std::int16_t table = record->TableNumber();
  if (!record->Selection() || !record->Selection()->ShowsStoredText() || IsSecretField(table, field)) return reading;
  const FieldDescriptor& def = record->Field(field);
  reading.def = &def;
  // Descriptor offsets include the record header, and the reading's offset does not: a field
  // placed directly behind the header gets 0.
  reading.offset = def.offset - kRecordHeaderBytes;
  std::string_view stored;
  switch (def.type) {
    case kLongField:
      // The length tests here and in the next two cases keep a read of 4, 6 or 8 bytes inside the
      // field. A shorter field stays kGeneral.
      if (def.length >= 4) reading.kind = LoopFieldKind::kLong;
      break;
    case kMoneyField:
      if (def.length >= 6) reading.kind = LoopFieldKind::kMoney;
      break;
    case kDoubleField:
      if (def.length >= 8) reading.kind = LoopFieldKind::kDouble;
      break;
    case kTextField:
      // The exclusions mirror the special cases of ReadTextField, so a new special case there
      // needs one here too. StoredFieldText is asked last and only for its yes or no; the view it
      // fills is dropped.
      if (!(table == kTransactionTable && field == TransactionFields::ToFrom) &&
          !(table == kProductTable && field == ProductFields::Description) && !IsFullTextField(table, field, def) &&
          record->StoredFieldText(field, stored))
        reading.kind = LoopFieldKind::kStoredText;
      break;
    default:
      break;
  }
  return reading;
}

// The value kept in the identifier only marks it as a field and carries the field number. The
// content is fetched by GetValue.
CField::CField(CRecord* record, std::int16_t field) : mRecord(record), mField(field) {
  mValue.kind = kValueField;
  mValue.payload.code = field;
}

// Nothing is cached between calls, so when the record moves on, the same identifier gives the new
// record's value.
void CField::GetValue(ScriptValue& value) { ReadRecordField(mRecord, mField, value); }

// The copy shares the record pointer; the record itself is not cloned.
CObject* CField::Clone() {
  auto* copy = new CField(mRecord, mField);
  copy->SetName(mName);
  return copy;
}

// ---- Record methods ----

CRecord* GetLoopControlRecord(CParser* parser) {
  // A method can know its record in two ways. One added by AddMethods carries the record and is
  // answered at once; one made by MakeLoopMethod carries a loop instead, and its record is found
  // through the loop's name.
  CIdentifier* method = CalleeIdentifier(parser->mCallee);
  if (CRecord* record = ObjectFunctionRecord(method)) return record;
  if (const unsigned char* loopName = ObjectFunctionLoopName(method)) {
    // The loop is looked up afresh at each call, so a replaced loop variable is noticed: an
    // ordinary variable under the same name fails the cast and the call ends with null.
    auto* found = dynamic_cast<CForLoopIdent*>(CNameTable::Lookup(parser->mNames, loopName, kWholeChain));
    if (found && found->GetRecord()) return found->GetRecord();
  }
  LogMessage("[ERROR] did not resolve loop control field/method");
  return nullptr;
}

namespace {

// The method's record as the class T, else error 65.
template <class T>
T* MethodRecord(CParser* parser) {
  // A dynamic_cast of null gives null, so a missing record and a record of another class end in
  // the same error.
  auto* record = dynamic_cast<T*>(GetLoopControlRecord(parser));
  if (!record) ReportError(parser, kErrLoopVariableDestroyed);
  return record;
}

// Argument index as text cut to 31 bytes into a Str255.
bool ShortTextArgument(CParser* parser, ParameterArray* args, std::int32_t index, Str255 out) {
  // False means that the argument could not be read as text, and the callers then return without
  // setting a result. An empty text is a valid argument and gives a Str255 of length 0.
  std::string text;
  if (!TextArgument(parser, args, index, text)) return false;
  if (text.size() > kMethodArgumentMax) text.resize(UTF8CutLength(reinterpret_cast<const unsigned char*>(text.data()), kMethodArgumentMax));
  CToPStr(text.c_str(), out);
  return true;
}

// GetContactForRole(role [, what]): the e-mail addresses of the contacts of that role, all
// their details ("*") or one Contacts field of the first of them.
void GetContactForRoleMethod(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckArgumentCount(parser, args, 1, 2)) return;
  ScriptValue* role = args->values[0];
  std::uint32_t mask = 0;
  // A number is taken as the mask itself, while a text is looked up as a role name. An error value
  // goes to TextArgument as well; a value of another kind leaves the mask at 0.
  if (role->kind == kValueNumber) {
    mask = std::uint32_t(role->payload.number);
  } else if (role->IsText() || role->IsError()) {
    std::string text;
    if (!TextArgument(parser, args, 0, text)) return;
    mask = RoleMaskForName(text);
  }
  CName* name = MethodRecord<CName>(parser);
  if (!name) return;
  if (args->values.size() == 2) {
    std::string what;
    if (!TextArgument(parser, args, 1, what)) return;
    if (what == "*") {
      SetTextResult(result, name->ContactLines(mask));
      return;
    }
    Str255 fieldName = {0};
    CToPStr(what.c_str(), fieldName);
    // A name that is no field of the Contacts table gives a negative index and falls through to
    // the e-mail addresses, as if the second argument had been left out.
    const std::int16_t field = FindFieldIndex(kContactsTable, fieldName);
    if (field >= 0) {
      ContactImage image;
      name->GetContactForMask(mask, image);
      SetTextResult(result, ContactImageText(image, field));
      return;
    }
  }
  SetTextResult(result, name->ContactEmails(mask));
}

// The product method's location argument into location.
CProduct* ProductWithLocation(CParser* parser, ParameterArray* args, Str255 location) {
  // The count is checked before argument 0 is touched, and the record is looked up last. Null
  // tells the handler to leave the result alone.
  if (!CheckExactCount(parser, args, 1) || !ShortTextArgument(parser, args, 0, location)) return nullptr;
  return MethodRecord<CProduct>(parser);
}

// The stocktake counts at a location over every serial or batch number.
void StocktakeNewQtyForLocationMethod(CParser* parser, ParameterArray* args, ScriptValue* result) {
  Str255 location = {0};
  // A Str255 of one character: the length byte 1, then '@'. With two batches counted at 3 each in
  // the location, the result is 6.
  const Str255 every = {1, '@'};
  if (CProduct* product = ProductWithLocation(parser, args, location))
    SetNumberResult(result, product->StocktakeNewQtyForLocation(location, every));
}

void StocktakeStartQtyForLocationMethod(CParser* parser, ParameterArray* args, ScriptValue* result) {
  Str255 location = {0};
  const Str255 every = {1, '@'};
  if (CProduct* product = ProductWithLocation(parser, args, location))
    SetNumberResult(result, product->StocktakeStartQtyForLocation(location, every));
}

void SOHForLocationMethod(CParser* parser, ParameterArray* args, ScriptValue* result) {
  Str255 location = {0};
  // An empty location is passed on, not refused. For an item of 9 in stock with 4 placed at named
  // locations, it gives the remaining 5.
  if (CProduct* product = ProductWithLocation(parser, args, location))
    SetNumberResult(result, product->StockForLocation(location));
}

void SellPriceForPriceCodeMethod(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  Str255 code = {0};
  if (!ShortTextArgument(parser, args, 0, code)) return;
  // Only a single capital letter from A to F is taken as the code: "C" gives C, while "c", "AB"
  // and an empty text all give A.
  const char priceCode = (code[0] == 1 && code[1] >= 'A' && code[1] <= 'F') ? char(code[1]) : 'A';
  if (CProduct* product = MethodRecord<CProduct>(parser))
    SetNumberResult(result, product->GetSellPrice(priceCode, 1, 1, nullptr, false));
}

// AvailableStockForBatch(batch, location, order to leave out) of the record's own item.
void AvailableStockForBatchMethod(CParser* parser, ParameterArray* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 3)) return;
  Str255 batch = {0}, location = {0}, order = {0};
  // The arguments are read from left to right and the first failure ends the call, before a record
  // is looked for.
  if (!ShortTextArgument(parser, args, 0, batch) || !ShortTextArgument(parser, args, 1, location) ||
      !ShortTextArgument(parser, args, 2, order)) {
    return;
  }
  CProduct* product = MethodRecord<CProduct>(parser);
  if (!product) return;
  Str255 code = {0};
  product->ShortFieldText(ProductFields::Code, code);
  // The order arrives as text like the other arguments and becomes a number only here.
  const auto leaveOut = std::uint32_t(ParseInteger(order));
  SetNumberResult(result, CProduct::AvailableStockForBatch(product->InventoryLink(), code, batch,
                                                           location, leaveOut));
}

// Ties a method name to the table whose records have it. AddMethods and MethodHandler both read
// these rows, so a new row serves record-bound and loop-bound methods alike.
struct MethodRow {
  std::int16_t table;
  const char* name;
  IntrinsicHandler handler;
};
// The record methods, in the order they are added to a record's names.
constexpr MethodRow kMethods[] = {
    {kNameTable, "GetContactForRole", &GetContactForRoleMethod},
    {kProductTable, "StocktakeNewQtyForLocation", &StocktakeNewQtyForLocationMethod},
    {kProductTable, "StocktakeStartQtyForLocation", &StocktakeStartQtyForLocationMethod},
    {kProductTable, "SOHForLocation", &SOHForLocationMethod},
    {kProductTable, "SellPriceForPriceCode", &SellPriceForPriceCodeMethod},
    {kProductTable, "AvailableStockForBatch", &AvailableStockForBatchMethod},
};

// Both table and name must match, and strcmp makes case count: "sohforlocation" finds nothing.
IntrinsicHandler MethodHandler(std::int16_t table, const char* method) {
  for (const MethodRow& row : kMethods)
    if (row.table == table && std::strcmp(row.name, method) == 0) return row.handler;
  return nullptr;
}

// Gives null when the table has no such method. The new variable gets the loop and no record, the
// reverse of what AddMethods passes, so GetLoopControlRecord has to resolve the loop's name at
// each call.
CVariable* MakeLoopMethod(ConstStr255Param name, std::int16_t table, const char* method, CIdentifier* loop) {
  IntrinsicHandler handler = MethodHandler(table, method);
  return handler ? NewObjectFunctionVariable(name, handler, loop, nullptr) : nullptr;
}

// ---- Adding fields ----

void AddField(CNameTable* names, CRecord* record, std::int16_t field, const std::string& name) {
  auto* identifier = new CField(record, field);
  Str255 text = {0};
  // Names are cut to kMaxIdentifierName bytes, so two that differ only beyond that length end up
  // the same.
  CToPStr(name.substr(0, kMaxIdentifierName).c_str(), text);
  identifier->SetName(text);
  names->Insert(identifier);
}

void AddMethods(CNameTable* names, CRecord* record, std::int16_t table, ConstStr255Param prefix) {
  for (const MethodRow& row : kMethods) {
    if (row.table != table) continue;
    // With the prefix "Inv" a method is named "Inv.SOHForLocation"; without one it is plain
    // "SOHForLocation".
    const std::string name = prefix ? PStrToString(prefix) + "." + row.name : std::string(row.name);
    Str255 text = {0};
    CToPStr(name.c_str(), text);
    names->Insert(NewObjectFunctionVariable(text, row.handler, nullptr, record));
  }
}

// Adds extra names for fields the table already has, such as DrCrCode for a transaction's
// NameCode; NameAndDesc alone stands for a number outside the schema. Only tables without a case
// of their own reach AddMethods, so a kMethods row for one of the tables listed here would also
// need a call in its case.
void AddVirtualFields(CNameTable* names, CRecord* record, std::int16_t table, ConstStr255Param prefix) {
  switch (table) {
    case kTransactionTable:
      if (prefix) return;
      for (const char* name : {"Transaction.DrCrCode", "DrCrCode"}) AddField(names, record, TransactionFields::NameCode, name);
      for (const char* name : {"Transaction.GSTAmount", "GSTAmount"}) AddField(names, record, TransactionFields::TaxAmount, name);
      for (const char* name : {"Transaction.GSTCycle", "GSTCycle"}) AddField(names, record, TransactionFields::TaxCycle, name);
      AddField(names, record, kNameAndDescriptionField, "NameAndDesc");
      return;
    case kDetailTable:
      AddField(names, record, DetailFields::Tax, "Transaction.DrCrCode");
      return;
    case kPaymentsTable:
      if (prefix) return;
      AddField(names, record, PaymentsFields::InvoiceID, "Payment.InvoiceID");
      AddField(names, record, PaymentsFields::CashTrans, "Payment.CashTrans");
      AddField(names, record, PaymentsFields::Date, "Payment.Date");
      AddField(names, record, PaymentsFields::GSTCycle, "Payment.GSTCycle");
      AddField(names, record, PaymentsFields::Amount, "Payment.Amount");
      return;
    case kOffLedgerTable:
      if (!prefix) AddField(names, record, OffLedgerFields::Balance00, "Balance");
      return;
    default:
      AddMethods(names, record, table, prefix);
      return;
  }
}

}  // namespace

void AddRecordFields(CNameTable* names, CRecord* record, std::int16_t style, bool includeHidden,
                     ConstStr255Param prefix) {
  const std::int16_t table = record->TableNumber();
  const TableDescriptor& descriptor = *record->Table();
  // With the qualified style these four tables give a field two names, where other tables give
  // one. An account's Code becomes "Account.Code" alone, a transaction's Gross becomes "Gross" and
  // "Transaction.Gross", and a name's Code becomes "DrCr.Code" and "Name.Code".
  const bool twoPassTable =
      table == kTransactionTable || table == kNameTable || table == kJobTable || table == kJobSheetTable;
  const int passes = (twoPassTable || style == kBothFieldNames) ? 2 : 1;
  const std::string tableName = PStrToString(descriptor.name);
  const std::string prefixText = prefix ? PStrToString(prefix) : std::string();
  for (std::int16_t i = 0; i < descriptor.fieldCount; ++i) {
    const FieldDescriptor& def = descriptor.fields[i];
    const std::string fieldName = def.name ? PStrToString(def.name) : std::string();
    // Debug mode lets in hidden fields and those without a name; otherwise a nameless field is
    // left out even when hidden ones are wanted.
    if (!IsDebugMode() && (((def.flags & kFieldHidden) != 0 && !includeHidden) || fieldName.empty())) continue;
    for (int pass = 1; pass <= passes; ++pass) {
      const bool dotted = fieldName.find('.') != std::string::npos;
      std::string name;
      // The last pass makes the qualified name and an earlier one the plain or "DrCr." name. A
      // field whose own name has a dot counts as qualified already and gets no table name in
      // front.
      if (!dotted && pass == passes && style != kPlainFieldNames) {
        name = (prefix ? prefixText : tableName) + "." + fieldName;
      } else if (prefix) {
        // In a dotted name the part up to the first dot gives way to the prefix: "A.B" under "Inv"
        // becomes "Inv.B".
        name = prefixText + "." + (dotted ? fieldName.substr(fieldName.find('.') + 1) : fieldName);
      } else if (table == kNameTable && style == kQualifiedFieldNames) {
        name = "DrCr." + fieldName;
      } else {
        name = fieldName;
      }
      // The index in descriptor.fields is the field number the CField keeps, so the order of the
      // descriptors decides which value a name reads.
      AddField(names, record, i, name.substr(0, 255));
      // In the plain style a second pass would build the same name again, so one pass is enough
      // even for the two-pass tables.
      if (style == kPlainFieldNames) break;
    }
  }
  AddVirtualFields(names, record, table, prefix);
}

void AddVirtualFieldsAndMethods(CNameTable* names, CRecord* record) {
  AddVirtualFields(names, record, record->TableNumber(), nullptr);
}

// The caller disposes of the table, and must do so while the record still exists, because the
// fields in it hold the bare pointer.
CNameTable* NewNameTableForRecord(CRecord* record, CNameTable* parent) {
  auto* names = new CNameTable(parent, nullptr);
  AddRecordFields(names, record, kQualifiedFieldNames, true, nullptr);
  return names;
}

// Hands the language its hooks: the field reader with its in-place chooser, the maker of loop
// methods, and the adder of virtual names. The tests run it again before each test.
BV_STARTUP_CODE void InstallRecordFields() {
  SetLoopFieldReader(&ReadRecordField, &ChooseLoopFieldReading);
  SetObjectFunctionFactory(&MakeLoopMethod);
  SetRecordMoreNamesAdder(&AddVirtualFieldsAndMethods);
}
