// Journey of the forms designer's Image Options window: in a product layout of the custom
// Forms folder, opened with File > Open..., a double click on a picture opens the window on
// where the picture comes from, its text as typed; Import... takes a PNG file into the
// layout at once, and another picture becomes a product image named by an expression. The
// saved layout holds both.
//
// journey: button "Image Options" "Import"
#include "journeys/journey.h"

#include <filesystem>
#include <string>

#include "forms/form_layout_file.h"
#include "forms/form_print_test_util.h"
#include "forms/pict_item.h"
#include "storage/x_data_file.h"

namespace {

class ImageOptionsJourney : public CJourney {
 protected:
  // A product layout with two barcode pictures side by side.
  static void WriteLayout(const std::string& path) {
    FormLayout layout = form_test::Layout("PROD", 720, 200);
    for (const auto& [source, box] : {std::pair<const char*, Rect>{"=Code", {10, 10, 200, 60}}, {"=Barcode", {220, 10, 700, 60}}}) {
      Owned<CFormItem> item(new CPictItem);
      auto* picture = static_cast<CPictItem*>(item.get());
      picture->rect = box;
      picture->option = kPictureBarcode;
      picture->source = source;
      layout.sections[0].push_back(std::move(item));
    }
    form_test::WriteLayoutFile(path, layout);
  }
  std::string TitleStarting(const std::string& start) const {
    for (const std::string& title : Titles())
      if (title.rfind(start, 0) == 0) return title;
    return "";
  }
  // Where a place of the layout, in whole units of the rulers from the layout's zero, is on
  // the screen: the rulers' numbers show the units (a number stands just after its tick).
  Point AtRulerUnits(const std::string& designer, double across, double down) const {
    std::vector<DrawnText> zeros, ones;
    for (const DrawnText& drawn : DrawnTexts(designer)) {
      if (drawn.text == "0") zeros.push_back(drawn);
      if (drawn.text == "1") ones.push_back(drawn);
    }
    EXPECT_GE(zeros.size(), 2u);
    EXPECT_GE(ones.size(), 2u);
    if (zeros.size() < 2 || ones.size() < 2) return {0, 0};
    // The horizontal ruler's numbers come first in reading order, then the vertical one's.
    const Rect hZero = zeros[0].rect, vZero = zeros[1].rect, hOne = ones[0].rect, vOne = ones[1].rect;
    return {hZero.left - 2 + std::int32_t(across * (hOne.left - hZero.left)),
            vZero.top - 1 + std::int32_t(down * (vOne.top - vZero.top))};
  }
};

TEST_F(ImageOptionsJourney, APictureIsImportedAndAnotherBecomesAProductImage) {
  const std::string forms = DataFolder() + "/Brantovale Custom Plug-Ins/Forms";
  std::filesystem::create_directories(forms);
  const std::string path = forms + "/Shelf Tag.prod";
  ASSERT_NO_FATAL_FAILURE(WriteLayout(path));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "Open..."});
  AnswerFileDialog("Open", path);
  Wait(500);
  const std::string designer = TitleStarting("Shelf Tag");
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
  std::string error;
  Owned<CXDataFile> file(new CXDataFile(path.c_str()));
  ASSERT_TRUE(ReadFormLayout(*file, saved, false, error)) << error;
  ASSERT_EQ(saved.sections[0].size(), 2u);
  auto* imported = dynamic_cast<CPictItem*>(saved.sections[0][0].get());
  auto* product = dynamic_cast<CPictItem*>(saved.sections[0][1].get());
  ASSERT_TRUE(imported && product);
  EXPECT_EQ(imported->option, kPictureImported);
  EXPECT_EQ(imported->imageType, MakeFourCharCode("GRAF"));
  EXPECT_FALSE(imported->imageBytes.empty());
  EXPECT_EQ(product->option, kPictureProductImage);
  EXPECT_EQ(product->source, "=Code");
  ExpectSoundBooks();
}

}  // namespace
