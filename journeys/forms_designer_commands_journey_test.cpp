// Journeys of the forms designer's commands: in an item layout of the custom Forms folder,
// opened with File > Open..., Forms Design > Insert Name... puts a name of the layout's
// records into the text being typed, a picture becomes a barcode of an expression written
// from the Calculation window's list of names, and Attributes marks a box as not on the first
// page (the box found by its number with Select > Find...); saved and test-printed with File > Print... to the printer (the program's own PDF
// printer where no print server runs), each item's label shows its code. A layout whose Page
// Setup chose landscape, or a smaller paper, prints its test pages on that sheet. A layout
// copied into the Forms folder without a preview picture gets one printed the first time the
// Print Forms/Labels window shows it. A GIF, a TIFF or a BMP imported from a picture's Image
// Options is kept in the layout as PNG and printed.
//
// journey: button "Test Form..." "Print"
#include <cstdlib>
#include <filesystem>
#include <string>

#include "forms/pict_item.h"
#include "forms/rect_item.h"
#include "forms/text_item.h"
#include "journeys/designer_journey.h"
#include "output/pdf_test_util.h"
#include "platform/drawing/graphics.h"
#include "platform/drawing/picture_codec.h"
#include "platform/testing/run_tool.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;

class FormsDesignerCommandsJourney : public CDesignerJourney {
 protected:
  void SetUp() override {
    CDesignerJourney::SetUp();
    fs::create_directories(Home() + "/Documents");
    WithoutPrintServer();
  }
  // An item label: a text, a picture below it and a box beside that, in places that hold
  // both a point of whole centimetres and one of whole inches of the rulers.
  static FormLayout ItemLabel() {
    FormLayout layout = form_test::Layout("PROD", 550, 380);
    Owned<CFormItem> text = form_test::Text("Label");
    text->rect = Rect{10, 10, 400, 40};
    layout.sections[0].push_back(std::move(text));
    Owned<CFormItem> picture(new CPictItem);
    picture->rect = Rect{10, 100, 400, 370};
    picture->option = kPictureBarcode;
    layout.sections[0].push_back(std::move(picture));
    Owned<CFormItem> box(new CRectItem);
    box->rect = Rect{420, 100, 540, 370};
    layout.sections[0].push_back(std::move(box));
    return layout;
  }
  // File > Print... in the designer, the layout printed with the document's data to the
  // printer, whose PDF is named pdf.
  void TestPrintToPdf(const std::string& pdf) {
    Choose({"File", "Print..."});
    ASSERT_TRUE(WaitForWindow("Test Form...")) << Screen();
    Click("Print Form using data from document", "Test Form...");
    Click("Preview", "Test Form...");
    Click("Printer");
    Click("Print", "Test Form...");
    ASSERT_TRUE(WaitForWindow("Please name the PDF file")) << Screen();
    AnswerFileDialog("Please name the PDF file", pdf);
    ASSERT_TRUE(ShowsText("The PDF has been saved.")) << Screen();
    Answer("OK");
  }
  // A small item layout's Page Setup changed to the paper (A4 kept when empty) and, with
  // landscape, that orientation, saved and test-printed: the page size pdfinfo gives the
  // PDF ("842 x 595"), after checking that the label was printed.
  std::string PrintedSheet(const std::string& paper, bool landscape) {
    FormLayout layout = form_test::Layout("PROD", 360, 200);
    layout.sections[0].push_back(form_test::Text("Shelf"));
    std::string path;
    const std::string designer = StartDesigning("Shelf Sheet.prod", layout, path);
    EXPECT_FALSE(designer.empty()) << Screen();
    if (designer.empty()) return "";
    Choose({"File", "Page Setup..."});
    EXPECT_TRUE(WaitForWindow("Page Setup")) << Screen();
    if (!paper.empty()) {
      Click("A4", "Page Setup");
      Click(paper);
    }
    if (landscape) Click("Landscape", "Page Setup");
    Click("OK", "Page Setup");
    EXPECT_TRUE(WaitUntilGone("Page Setup")) << Screen();
    // A wider sheet brings the hint that Layout... sizes the form to it.
    if (ShowsText("adjust the form size.")) Answer("OK");
    Keys("ctrl+s");
    const std::string pdf = Home() + "/Documents/Shelf sheet.pdf";
    TestPrintToPdf(pdf);
    Exit();
    EXPECT_NE(RunOracle({"pdftotext", pdf, "-"}).value_or("").find("Shelf"), std::string::npos);
    ExpectSoundBooks();
    return PdfPageSize(pdf);
  }
};

TEST_F(FormsDesignerCommandsJourney, ANameInsertedIntoATextAndABarcodePictureArePrintedForEachItem) {
  FormLayout layout = ItemLabel();
  std::string path;
  const std::string designer = StartDesigning("Bin Label.prod", layout, path);
  ASSERT_FALSE(designer.empty()) << Screen();
  const Point text = AtRulerUnits(designer, 2, 0.45), picture = AtRulerUnits(designer, 2, 4);

  // The text, typed over in place, takes the item's code from the names of the layout.
  ClickAt(text, 2);
  Type("Item ");
  ASSERT_TRUE(MenuItemEnabled({"Edit", "Forms Design", "Insert Name..."})) << "while the text is typed";
  Choose({"Edit", "Forms Design", "Insert Name..."});
  // The item's fields, the build's and the printing names, a group a line.
  ASSERT_TRUE(ShowsText("Product")) << Screen();
  EXPECT_TRUE(ShowsText("Build")) << Screen();
  EXPECT_TRUE(ShowsText("Copy \xE2\x80\xA6 Stmt_Date")) << "the printing names: " << Screen();
  Click("Product");
  ASSERT_TRUE(ShowsText("Product.Code")) << Screen();
  Click("Product.Code");

  // The picture: a barcode of the item's code, the name picked in the formula editor.
  ClickAt(picture, 2);
  ASSERT_TRUE(WaitForWindow("Image Options")) << Screen();
  Click("Barcode", "Image Options");
  Click("Formula Editor\xE2\x80\xA6", "Image Options");
  ASSERT_TRUE(WaitForWindow("Calculation")) << Screen();
  DoubleClick("Product.Code", "Calculation");
  Click("OK", "Calculation");
  ASSERT_TRUE(WaitUntilGone("Calculation")) << Screen();
  EXPECT_TRUE(ShowsText("=Product.Code", "Image Options")) << Joined("Image Options");
  Click("OK", "Image Options");
  ASSERT_TRUE(WaitUntilGone("Image Options")) << Screen();

  // The box, found as object 3, not on the first page.
  Choose({"Select", "Find..."});
  ASSERT_TRUE(WaitForWindow("Find")) << Screen();
  Type("3");
  Click("Find", "Find", 1);  // the button, after the title
  ASSERT_TRUE(WaitUntilGone("Find")) << Screen();
  Choose({"Edit", "Forms Design", "Attributes", "Not on First Page"});
  Keys("ctrl+s");
  const std::string pdf = Home() + "/Documents/Bin labels.pdf";
  ASSERT_NO_FATAL_FAILURE(TestPrintToPdf(pdf));
  ASSERT_NO_FATAL_FAILURE(Exit());

  FormLayout saved;
  ASSERT_NO_FATAL_FAILURE(ReadSaved(path, saved));
  ASSERT_EQ(saved.sections[0].size(), 3u);
  EXPECT_EQ(static_cast<CTextItem&>(*saved.sections[0][0]).text, "Item \xC2\xAB" "Product.Code\xC2\xBB");
  const auto& barcode = static_cast<CPictItem&>(*saved.sections[0][1]);
  EXPECT_EQ(barcode.option, kPictureBarcode);
  EXPECT_EQ(barcode.source, "=Product.Code");
  const CFormItem& box = *saved.sections[0][2];
  EXPECT_TRUE(box.notOnFirstPage);
  EXPECT_FALSE(box.lastPageOnly) << "the attribute chosen, not its neighbour";

  const std::string printed = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  for (const char* label : {"Item W100", "Item W150", "Item W200"})
    EXPECT_NE(printed.find(label), std::string::npos) << label << " in\n" << printed;
  // Each label's barcode is a picture of the page.
  const std::string images = RunOracle({"pdfimages", "-list", pdf}).value_or("");
  EXPECT_NE(images.find("image"), std::string::npos) << images;
  ExpectSoundBooks();
}

// Image Options > Imported Image > Import... of a GIF, then a TIFF, then a BMP that
// ImageMagick wrote from one 40 x 20 picture: each time the saved layout holds a PNG of that
// size, and the test print draws it.
TEST_F(FormsDesignerCommandsJourney, AGifTiffOrBmpPictureIsImportedAndPrinted) {
  FormLayout layout = ItemLabel();
  std::string path;
  const std::string designer = StartDesigning("Pictured.prod", layout, path);
  ASSERT_FALSE(designer.empty()) << Screen();
  for (const char* extension : {"gif", "tif", "bmp"}) {
    SCOPED_TRACE(extension);
    const std::string picture = Home() + "/Documents/stripes." + extension;
    ASSERT_TRUE(RunOracle({"convert", "-size", "40x20", "gradient:red-blue", picture})) << "ImageMagick";
    ClickAt(AtRulerUnits(designer, 2, 4), 2);
    ASSERT_TRUE(WaitForWindow("Image Options")) << Screen();
    Click("Imported Image", "Image Options");
    Click("Import...", "Image Options");
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Choose an image file", picture));
    ASSERT_TRUE(WaitUntilGone("Image Options")) << Screen();
    Keys("ctrl+s");
    Wait(300);
    FormLayout saved;
    ASSERT_NO_FATAL_FAILURE(ReadSaved(path, saved));
    const auto& imported = static_cast<CPictItem&>(*saved.sections[0][1]);
    EXPECT_EQ(imported.option, kPictureImported);
    EXPECT_EQ(PictureTypeOf(imported.imageBytes), kPicturePNG);
    const std::unique_ptr<ImageSurface> decoded = DecodeImage(imported.imageBytes);
    ASSERT_TRUE(decoded) << "the stored picture does not decode";
    EXPECT_EQ(decoded->Width(), 40);
    EXPECT_EQ(decoded->Height(), 20);
  }
  const std::string pdf = Home() + "/Documents/Pictured.pdf";
  ASSERT_NO_FATAL_FAILURE(TestPrintToPdf(pdf));
  ASSERT_NO_FATAL_FAILURE(Exit());
  const std::string images = RunOracle({"pdfimages", "-list", pdf}).value_or("");
  EXPECT_NE(images.find("image"), std::string::npos) << "the picture was not printed: " << images;
  ExpectSoundBooks();
}

TEST_F(FormsDesignerCommandsJourney, TheTestPrintIsOnALandscapeSheetThePageSetupChose) {
  EXPECT_EQ(PrintedSheet("", true), "842 x 595");
}

TEST_F(FormsDesignerCommandsJourney, TheTestPrintIsOnTheSmallerPaperThePageSetupChose) {
  EXPECT_EQ(PrintedSheet("A5", false), "420 x 595");
}

TEST_F(FormsDesignerCommandsJourney, ALayoutWithoutAPreviewPictureGetsOneWhenThePrintWindowShowsIt) {
  FormLayout layout = form_test::Layout("PROD", 180, 100);
  layout.sections[0].push_back(form_test::Text("Aisle"));
  const std::string path = WriteCustomForm("Aisle Tag.prod", layout);
  const auto picture = [&] {
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    return file->GetResourceData(MakeFourCharCode("GRAF"), -1) != nullptr;
  };
  ASSERT_FALSE(picture());
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+3");
  ASSERT_TRUE(WaitForWindow("Items")) << Screen();
  Click("W100", "Items");
  ASSERT_NO_FATAL_FAILURE(Choose({"Command", "Print Product Labels..."}));
  ASSERT_TRUE(WaitForWindow("Print Forms/Labels...")) << Screen();
  if (!ShowsText("Aisle Tag.prod", "Print Forms/Labels...")) {
    Click("Product Labels.prod", "Print Forms/Labels...");
    Click("Aisle Tag.prod");
  }
  ASSERT_TRUE(ShowsText("Aisle Tag.prod", "Print Forms/Labels...")) << Joined("Print Forms/Labels...");
  Click("Cancel", "Print Forms/Labels...");
  ASSERT_TRUE(WaitUntilGone("Print Forms/Labels...")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_TRUE(picture()) << "the layout keeps the picture the window showed";
  ExpectSoundBooks();
}

}  // namespace
