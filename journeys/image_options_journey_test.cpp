// Journey of the forms designer's Image Options window: in a product layout of the custom
// Forms folder, opened with File > Open..., a double click on a picture opens the window on
// where the picture comes from, its text as typed; Import... takes a PNG file into the
// layout at once, and another picture becomes a product image named by an expression. The
// saved layout holds both, and its thumbnail.
//
// journey: button "Image Options" "Import"
#include <string>

#include "forms/layout_preview.h"
#include "forms/pict_item.h"
#include "journeys/designer_journey.h"

namespace {

class ImageOptionsJourney : public CDesignerJourney {
 protected:
  // A product layout with two barcode pictures side by side.
  static FormLayout TwoPictures() {
    FormLayout layout = form_test::Layout("PROD", 720, 200);
    for (const auto& [source, box] : {std::pair<const char*, Rect>{"=Code", {10, 10, 200, 60}}, {"=Barcode", {220, 10, 700, 60}}}) {
      Owned<CFormItem> item(new CPictItem);
      auto* picture = static_cast<CPictItem*>(item.get());
      picture->rect = box;
      picture->option = kPictureBarcode;
      picture->source = source;
      layout.sections[0].push_back(std::move(item));
    }
    return layout;
  }
};

TEST_F(ImageOptionsJourney, APictureIsImportedAndAnotherBecomesAProductImage) {
  FormLayout layout = TwoPictures();
  std::string path;
  const std::string designer = StartDesigning("Shelf Tag.prod", layout, path);
  ASSERT_FALSE(designer.empty()) << Screen();
  // Places inside each picture whether the rulers count centimetres or inches.
  const Point first = AtRulerUnits(designer, 1.5, 0.8), second = AtRulerUnits(designer, 8.5, 0.8);

  // The first picture: an imported PNG, taken as soon as the file is chosen.
  ClickAt(first, 2);
  ASSERT_TRUE(WaitForWindow("Image Options")) << Screen();
  EXPECT_TRUE(ShowsText("=Code", "Image Options")) << "the text as typed: " << Joined("Image Options");
  Click("Imported Image", "Image Options");
  Click("Import...", "Image Options");
  AnswerFileDialog("Choose an image file", std::string(BV_SOURCE_DIR) + "/adminwin/golden/diagnostics.png");
  ASSERT_TRUE(WaitUntilGone("Image Options")) << Screen();

  // The second: a product image of the record's code.
  ClickAt(second, 2);
  ASSERT_TRUE(WaitForWindow("Image Options")) << Screen();
  EXPECT_TRUE(ShowsText("=Barcode", "Image Options")) << Joined("Image Options");
  Click("Product Image", "Image Options");
  ClickField("Image Options");
  Keys("ctrl+a");
  Type("=Code");
  Click("OK", "Image Options");
  ASSERT_TRUE(WaitUntilGone("Image Options")) << Screen();
  Keys("ctrl+s");
  ASSERT_NO_FATAL_FAILURE(Exit());

  FormLayout saved;
  ASSERT_NO_FATAL_FAILURE(ReadSaved(path, saved));
  ASSERT_EQ(saved.sections[0].size(), 2u);
  auto* imported = dynamic_cast<CPictItem*>(saved.sections[0][0].get());
  auto* product = dynamic_cast<CPictItem*>(saved.sections[0][1].get());
  ASSERT_TRUE(imported && product);
  EXPECT_EQ(imported->option, kPictureImported);
  EXPECT_EQ(imported->imageType, MakeFourCharCode("GRAF"));
  EXPECT_FALSE(imported->imageBytes.empty());
  EXPECT_EQ(product->option, kPictureProductImage);
  EXPECT_EQ(product->source, "=Code");
  EXPECT_FALSE(LayoutPreviewPicture(path).empty()) << "saving makes the picture the print windows show";
  ExpectSoundBooks();
}

}  // namespace
