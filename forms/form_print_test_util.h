// Test support for printing forms: layouts of text and field items made in memory, and
// written as layout files.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "forms/field_item.h"
#include "forms/form_layout.h"
#include "forms/form_layout_file.h"
#include "forms/text_item.h"
#include "foundation/memory.h"
#include "output/output_device.h"
#include "platform/drawing/graphics.h"
#include "script/builtins/book_document_test_util.h"
#include "storage/plugin_folders.h"
#include "storage/x_data_file.h"

namespace form_test {

// A book document with the plug-in folders set up beside it (custom forms, pictures).
class BookWithPlugInsTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    book_test::BookDocumentTest::SetUp();
    if (HasFatalFailure()) return;
    SetUpPlugInFolders();
    ASSERT_TRUE(EnsureCustomPluginsFolder());
  }
  void TearDown() override {
    ResetPlugInFolders();
    book_test::BookDocumentTest::TearDown();
  }
};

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

// The pages of the spool document at path (removed afterwards), each from its "<page " on.
inline std::vector<std::string> TakeSpoolPages(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string spool((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::remove(path.c_str());
  std::vector<std::string> pages;
  for (std::size_t at = spool.find("<page "); at != std::string::npos;) {
    const std::size_t next = spool.find("<page ", at + 1);
    pages.push_back(spool.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return pages;
}

// An XML spooler that notes the job's name and the output name of every page.
class TitleRecorder : public CXMLSpooler {
 public:
  bool RunJob(bool askUser, const std::string& title) override {
    jobTitle = title;
    return CXMLSpooler::RunJob(askUser, title);
  }
  void BeginPage() override {
    CXMLSpooler::BeginPage();
    titles.push_back(mFormPrinter->GetTitle());
  }
  std::vector<std::string> titles;
  std::string jobTitle;
};

// Gives the layout file a preview picture ('GRAF' -1): the PNG given, else one of the
// repository's.
inline void AddPreviewPicture(const std::string& path, std::string png = "") {
  if (png.empty()) {
    std::ifstream in(std::string(BV_SOURCE_DIR) + "/adminwin/golden/diagnostics.png", std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(png.empty());
  Handle data = NewHandle(png.size());
  std::memcpy(*data, png.data(), png.size());
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  ASSERT_EQ(file->AddResource(MakeFourCharCode("GRAF"), -1, data), noErr);
}

// A layout of that type at path whose preview picture is one colour, 80 pixels square.
inline void WriteColouredLayout(const std::string& path, const char (&type)[5], std::uint32_t argb) {
  FormLayout layout = Layout(type);
  WriteLayoutFile(path, layout);
  ImageSurface picture(80, 80);
  picture.SetPixels(std::vector<std::uint32_t>(80 * 80, argb));
  AddPreviewPicture(path, picture.EncodePNG());
}

}  // namespace form_test
