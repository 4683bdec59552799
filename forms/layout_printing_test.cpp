// Printing a layout file to the thumbnail destination stores page 1 of its sample output as
// the layout's picture: a PNG fitted into 100 x 100 in 'GRAF' -1, an old '.BMP' -1 gone; the
// page is the one set up for the layout.
// Printing it to the preview hands its spool document, one page per record, to the preview.
#include "forms/layout_printing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "forms/form_layout_file.h"
#include "forms/form_print_test_util.h"
#include "forms/form_printer.h"
#include "foundation/memory.h"
#include "output/preview_shower.h"
#include "output/spool_file.h"
#include "platform/drawing/graphics.h"
#include "script/builtins/book_document_test_util.h"
#include "storage/temp_folder.h"
#include "storage/x_data_file.h"

namespace {

class LayoutThumbnailTest : public book_test::BookDocumentTest {};

TEST_F(LayoutThumbnailTest, AThumbnailPrintStoresThePictureInTheLayout) {
  book_test::AddTransaction("INV1", 202, {{"1000", 10}});
  Owned<CSelection> transactions(NewSelection(kTransactionTable));
  transactions->SelectAll();
  FormLayout layout = form_test::Layout("INVC");
  layout.sections[0].push_back(form_test::Text("Invoice"));
  const std::string path = PrivateTempFolder() + "thumb-" + RandomNameSuffix() + ".invc";
  form_test::WriteLayoutFile(path, layout);
  {
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    Handle old = NewHandle(4);
    std::memcpy(*old, "BMP!", 4);
    ASSERT_EQ(file->AddResource(MakeFourCharCode(".BMP"), -1, old), noErr);
  }
  Owned<CFormPrinter> printer(MakeFormPrinter(layout.fileType));
  printer->Init();
  std::string error;
  ASSERT_TRUE(PrintLayoutFile(*printer, path, transactions.get(), nullptr, kFormOutputThumbnail, false, nullptr, error))
      << error;
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  EXPECT_EQ(file->GetResourceData(MakeFourCharCode(".BMP"), -1), nullptr);
  Handle png = file->GetResourceData(MakeFourCharCode("GRAF"), -1);
  ASSERT_NE(png, nullptr);
  const std::string bytes(*png, GetHandleSize(png));
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  std::unique_ptr<ImageSurface> picture = DecodeImage(bytes);
  ASSERT_TRUE(picture);
  // A portrait sheet: the full height of the frame, narrower than it.
  EXPECT_EQ(picture->Height(), 100);
  EXPECT_LT(picture->Width(), 100);
  EXPECT_GT(picture->Width(), 50);

  // The layout prints on its own page set-up: turned to landscape, its page (and so its
  // picture) is wider than high.
  SetLayoutPrintRecord(layout, PrintRecord{"", "media=iso_a5_148x210mm", true});
  file.reset();
  form_test::WriteLayoutFile(path, layout);
  ASSERT_TRUE(PrintLayoutFile(*printer, path, transactions.get(), nullptr, kFormOutputThumbnail, false, nullptr, error))
      << error;
  file.reset(new CXDataFile(path.c_str()));
  png = file->GetResourceData(MakeFourCharCode("GRAF"), -1);
  ASSERT_NE(png, nullptr);
  picture = DecodeImage(std::string(*png, GetHandleSize(png)));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->Width(), 100);
  EXPECT_LT(picture->Height(), 100);
  std::remove(path.c_str());
}

// What the preview was handed.
std::string gShownSpool, gShownTitle;

TEST_F(LayoutThumbnailTest, APreviewPrintHandsItsSpoolToThePreview) {
  book_test::AddTransaction("INV1", 202, {{"1000", 10}});
  book_test::AddTransaction("INV2", 202, {{"1000", 20}});
  Owned<CSelection> transactions(NewSelection(kTransactionTable));
  transactions->SelectAll();
  FormLayout layout = form_test::Layout("INVC");
  layout.sections[0].push_back(form_test::Text("Invoice"));
  const std::string path = PrivateTempFolder() + "preview-" + RandomNameSuffix() + ".invc";
  form_test::WriteLayoutFile(path, layout);
  InstallSpoolPreviewShower([](const std::string& spool, const std::string& title, float, const std::string&) {
    gShownSpool = spool;
    gShownTitle = title;
    return true;
  });
  Owned<CFormPrinter> printer(MakeFormPrinter(layout.fileType));
  printer->Init();
  std::string error;
  ASSERT_TRUE(PrintLayoutFile(*printer, path, transactions.get(), nullptr, kFormOutputPreview, false, nullptr, error))
      << error;
  InstallSpoolPreviewShower(nullptr);
  ASSERT_FALSE(gShownSpool.empty());
  EXPECT_EQ(gShownTitle, LayoutDocumentName(path));
  Owned<CSpoolFile> spool(new CSpoolFile);
  ASSERT_EQ(spool->SetPath(gShownSpool.c_str()), noErr);
  ASSERT_EQ(spool->Open(GENERIC_READ), noErr);
  ASSERT_EQ(spool->IndexSpoolPages(), noErr);
  EXPECT_EQ(spool->PageCount(), 2);
  EXPECT_NE(spool->ReadPage(2).find("Invoice"), std::string::npos);
  spool->Delete();
  std::remove(path.c_str());
}

}  // namespace
