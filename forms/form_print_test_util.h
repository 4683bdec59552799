// Test support for printing forms: layouts of text and field items made in memory, and
// written as layout files.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "forms/field_item.h"
#include "forms/form_layout.h"
#include "forms/form_layout_file.h"
#include "forms/text_item.h"
#include "output/output_device.h"
#include "storage/x_data_file.h"

namespace form_test {

// A text item without border or fill, 20 points high at top.
inline Owned<CFormItem> Text(const std::string& text, std::int16_t top = 10) {
  Owned<CFormItem> item(new CTextItem);
  auto* textItem = static_cast<CTextItem*>(item.get());
  textItem->rect = Rect{10, top, 180, std::int16_t(top + 20)};
  textItem->text = text;
  textItem->lineStyle = kNoBorder;
  textItem->fillOpacity = 0;
  return item;
}

// A field item (unnamed when name is empty) without border or fill.
inline Owned<CFormItem> Field(const std::string& name, const std::string& expression, std::int16_t top = 40) {
  Owned<CFormItem> item(new CFieldItem);
  auto* field = static_cast<CFieldItem*>(item.get());
  field->rect = Rect{10, top, 180, std::int16_t(top + 20)};
  field->name = name;
  field->expression = expression;
  field->lineStyle = kNoBorder;
  field->fillOpacity = 0;
  return item;
}

// A one-section layout of the type; full-page forms unless a size is given.
inline FormLayout Layout(const char (&type)[5], std::int16_t width = 500, std::int16_t height = 700) {
  FormLayout layout;
  layout.fileType = MakeFourCharCode(type);
  layout.formWidth = width;
  layout.formHeight = height;
  layout.margins = {20, 21, 20, 21};
  layout.sections.resize(1);
  return layout;
}

// Writes the layout as the layout file at path (its type from the extension).
inline void WriteLayoutFile(const std::string& path, FormLayout& layout) {
  std::ofstream(path, std::ios::binary).close();
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  ASSERT_EQ(WriteFormLayout(*file, layout), noErr) << path;
}

// An XML spooler that notes the output name of every page.
class TitleRecorder : public CXMLSpooler {
 public:
  void BeginPage() override {
    CXMLSpooler::BeginPage();
    titles.push_back(mFormPrinter->GetTitle());
  }
  std::vector<std::string> titles;
};

}  // namespace form_test
