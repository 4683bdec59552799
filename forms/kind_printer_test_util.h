// Test support for the printers of the kinds of layout: a book document, records written into
// it field by field, and a layout printed over a selection into an XML spool read back page
// by page.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "forms/form_print_test_util.h"
#include "forms/form_printer.h"
#include "forms/list_item.h"
#include "output/canvas_test_scene.h"
#include "output/output_device.h"
#include "script/builtins/book_document_test_util.h"
#include "selection/search_expression.h"
#include "storage/temp_folder.h"

namespace kind_test {

// A field value for Write: text, or a number stored at the field's width.
struct FieldValue {
  std::int16_t field;
  std::string text;
  double number = 0;
  char width = 't';  // 't' text, 'm' money, 's' short, 'l' long
};
inline FieldValue T(std::int16_t field, const std::string& text) { return {field, text}; }
inline FieldValue M(std::int16_t field, double amount) { return {field, "", amount, 'm'}; }
inline FieldValue S(std::int16_t field, std::int16_t value) { return {field, "", double(value), 's'}; }
inline FieldValue L(std::int16_t field, std::int32_t value) { return {field, "", double(value), 'l'}; }

// Writes a new record of the table; its SequenceNumber.
inline std::uint32_t Write(std::int16_t table, std::initializer_list<FieldValue> values) {
  OwnedRecord record = NewRecordOnSelection(table);
  record->Clear();
  for (const FieldValue& value : values) {
    if (value.width == 't') {
      book_test::SetText(*record, value.field, value.text);
    } else if (value.width == 'm') {
      book_test::SetMoney(*record, value.field, value.number);
    } else if (value.width == 's') {
      const auto stored = std::int16_t(value.number);
      record->SetField(value.field, &stored);
    } else {
      const auto stored = std::int32_t(value.number);
      record->SetField(value.field, &stored);
    }
  }
  EXPECT_EQ(record->Write(), noErr);
  return record->Selection()->CurrentSequenceNumber();
}

// A selection of the table chosen by a search.
inline Owned<CSelection> Select(std::int16_t table, const char* search) {
  Owned<CSelection> selection(NewSelection(table));
  EXPECT_TRUE(RunSearchExpression(search, selection.get(), false, true, nullptr, false)) << search;
  return selection;
}

// A list item of the kind's own records, one column per expression.
inline Owned<CFormItem> List(std::initializer_list<const char*> expressions, std::int16_t top = 100) {
  Owned<CFormItem> item(new CListItem);
  auto& list = static_cast<CListItem&>(*item);
  list.rect = Rect{10, top, 490, std::int16_t(top + 400)};
  for (const char* expression : expressions) {
    CListColumn column;
    column.expression = expression;
    column.width = 150;
    list.columns.push_back(column);
  }
  return item;
}

class KindPrinterTest : public book_test::BookDocumentTest {
 protected:
  // Prints the layout over the selection (prepare, when given, sees the printer before the
  // print); the text of each spooled page in order, their output names in titles.
  std::vector<std::string> Spool(FormLayout& layout, CSelection* selection,
                                 const std::function<void(CFormPrinter&)>& prepare = {},
                                 std::int32_t kind = kFormOutputSpool) {
    Owned<CFormPrinter> printer(MakeFormPrinter(layout.fileType));
    printer->Init();
    if (prepare) prepare(*printer);
    form_test::TitleRecorder device;
    device.callerGeometry = true;
    device.paper = device.printable = Rect{0, 0, 595, 842};
    device.outputFile = PrivateTempFolder() + "kind-" + RandomNameSuffix() + ".xml";
    device.AttachFormPrinter(printer.get());
    printer->device = &device;
    printer->PrintForm(layout, "", selection, "Test", nullptr, kind, false);
    EXPECT_TRUE(printer->errors.empty()) << printer->errors.front();
    titles = device.titles;
    jobTitle = device.jobTitle;
    return form_test::TakeSpoolPages(device.outputFile);
  }

  // Whether the texts appear in the page in this order.
  static bool InOrder(const std::string& page, std::initializer_list<std::string> texts) {
    std::size_t at = 0;
    for (const std::string& text : texts) {
      at = page.find(text, at);
      if (at == std::string::npos) return false;
      at += text.size();
    }
    return true;
  }

  std::vector<std::string> titles;
  std::string jobTitle;  // the name the job ran under
};

}  // namespace kind_test
