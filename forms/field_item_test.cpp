// A field's calculation read once and evaluated for each record of a document.
#include "forms/field_item.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/object.h"
#include "records/record.h"
#include "records/record_factory.h"
#include "records/selection.h"
#include "script/builtins/book_document_test_util.h"
#include "script/error_codes.h"
#include "script/name_table.h"
#include "selection/record_field_names.h"

namespace {

// Adds nothing to the shared document fixture; it only gives these tests a suite name of their
// own.
class FieldItemDocumentTest : public book_test::BookDocumentTest {};

// The two transactions differ in OurRef, so a result kept along with the tree would repeat
// "INV1/202" and fail the final comparison.
TEST_F(FieldItemDocumentTest, EvaluatesItsExpressionForEachRecord) {
  book_test::AddTransaction("INV1", 202, {{"1000", 10}});
  book_test::AddTransaction("INV2", 202, {{"1000", 20}});
  Owned<CSelection> selection(NewSelection(kTransactionTable));
  selection->SelectAll();
  ASSERT_EQ(selection->Count(), 2);
  Owned<CRecord> record(NewRecordForTable(kTransactionTable));
  record->AttachSelection(selection.get());
  // Declared after the record, so it is destroyed first, while the record its fields read still
  // exists.
  OwnedNames names(new CNameTable(gNameTable, "form"));
  AddRecordFields(names.get(), record.get(), false);

  CFieldItem field;
  field.expression = "OurRef + \"/\" + Period";
  CFieldItem broken;
  broken.expression = "OurRef +";
  std::vector<std::string> values;
  selection->Tabularise();
  for (std::int32_t i = 0; i < selection->Count(); ++i) {
    ASSERT_TRUE(record->LoadAt(i));
    ScriptValue value;
    // Names and expression are the same on both passes, so the second evaluates the tree kept from
    // the first.
    field.ComputeValue(names.get(), value);
    values.push_back(field.ValueText(value));
    value.Clear();
    // The plus has no right operand. Running it on both passes shows that the error comes back
    // each time.
    broken.ComputeValue(names.get(), value);
    EXPECT_TRUE(value.IsError());
    value.Clear();
  }
  EXPECT_EQ(values, (std::vector<std::string>{"INV1/202", "INV2/202"}));

  // A layout's calculation may not write records or reach outside the program.
  CFieldItem writer;
  writer.expression = "SysLog(\"from a form\")";
  ScriptValue value;
  writer.ComputeValue(names.get(), value);
  ASSERT_TRUE(value.IsError());
  // The exact code matters: IsError alone would also pass if the expression had merely failed to
  // compile.
  EXPECT_EQ(value.payload.code, kErrNotNow);
  value.Clear();
}

}  // namespace
