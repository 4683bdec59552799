// The Image Options window on the headless host and what its answer does to a picture
// item: the window opens on the item's kind with its text as typed, enables the text and
// the formula editor for the kinds that take a text and Import... only for an imported
// picture, shows "Built-in Image" only when offered; OK gives back the kind chosen. An
// imported picture replaces the stored one only with a readable PNG file; another kind
// drops the stored picture and takes its text.
#include "formdesign/image_options_window.h"

#include <gtest/gtest.h>

#include <fstream>

#include "controls/form_items.h"
#include "forms/pict_item.h"
#include "storage/file_test_util.h"
#include "ui/framework/pane.h"
#include "ui/framework/framework_test_fixture.h"
#include "ui/framework/modal_forms.h"

namespace {

using Item = CImageOptions::Item;

class ImageOptionsWindowTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallFormItems();
  }
  bool Run(const std::function<void(CImageOptions&)>& act, int key) {
    return RunAnswering<CImageOptions>(
        act, key, [&] { return RunModalForm(new CImageOptions, kImageOptionsForm, &record, nullptr); });
  }

  ImageOptionsRecord record;
};

TEST_F(ImageOptionsWindowTest, TheWindowOpensOnTheItemsKindAndGivesBackTheOneChosen) {
  record.kind = kPictureBarcode;
  record.source = "=Code";
  EXPECT_TRUE(Run(
      [](CImageOptions& form) {
        EXPECT_TRUE(form.IsSet(Item::R_BARCODE));
        EXPECT_EQ(form.GetTextString(Item::E_CALC), "=Code") << "an expression stays as typed";
        EXPECT_TRUE(form.GetPane(Item::E_CALC)->active);
        EXPECT_TRUE(form.GetPane(Item::B_EDIT)->active);
        EXPECT_FALSE(form.GetPane(Item::B_IMPORT)->active);
        EXPECT_FALSE(form.GetPane(Item::R_BUILTIN)->shown) << "built-in pictures are not offered";
        form.SelectRadio(Item::R_LOGO);
        form.ItemHit(Item::R_LOGO);
        EXPECT_FALSE(form.GetPane(Item::E_CALC)->active);
        EXPECT_FALSE(form.GetPane(Item::B_EDIT)->active);
        form.SelectRadio(Item::R_IMPORTED);
        form.ItemHit(Item::R_IMPORTED);
        EXPECT_TRUE(form.GetPane(Item::B_IMPORT)->active);
        form.SelectRadio(Item::R_PRODUCT);
        form.ItemHit(Item::R_PRODUCT);
        EXPECT_TRUE(form.GetPane(Item::E_CALC)->active);
      },
      VK_RETURN));
  EXPECT_EQ(record.kind, kPictureProductImage);
  EXPECT_EQ(record.source, "=Code");

  // A built-in picture shows its own button; Cancel leaves the record as it was.
  record.kind = kPictureBuiltIn;
  record.source = "banking";
  EXPECT_FALSE(Run(
      [](CImageOptions& form) {
        EXPECT_TRUE(form.GetPane(Item::R_BUILTIN)->shown);
        EXPECT_TRUE(form.IsSet(Item::R_BUILTIN));
        EXPECT_FALSE(form.GetPane(Item::B_EDIT)->active) << "a built-in name is no formula";
        form.SelectRadio(Item::R_LOGO);
      },
      VK_ESCAPE));
  EXPECT_EQ(record.kind, kPictureBuiltIn);
}

TEST(ImageOptionsTest, TheAnswerChangesThePictureOnlyWithWhatItCanUse) {
  const std::string folder = MakeScratchFolder();
  const std::string png = std::string(BV_SOURCE_DIR) + "/adminwin/golden/diagnostics.png";
  std::ofstream(folder + "/notes.png") << "not a picture";
  CPictItem item;
  item.option = kPictureBarcode;
  item.source = "EAN13:0123456789012";

  ImageOptionsRecord none;  // imported, no file chosen
  EXPECT_FALSE(ApplyImageOptions(none, item));
  ImageOptionsRecord bad;
  bad.importedFile = folder + "/notes.png";
  EXPECT_FALSE(ApplyImageOptions(bad, item));
  EXPECT_EQ(item.option, kPictureBarcode) << "nothing changed";
  EXPECT_EQ(item.source, "EAN13:0123456789012");

  ImageOptionsRecord imported;
  imported.importedFile = png;
  ASSERT_TRUE(ApplyImageOptions(imported, item));
  EXPECT_EQ(item.option, kPictureImported);
  EXPECT_EQ(item.imageType, MakeFourCharCode("GRAF"));
  EXPECT_FALSE(item.imageBytes.empty());

  ImageOptionsRecord logo;
  logo.kind = kPictureCompanyLogo;
  logo.source = std::string(300, 'x');
  ASSERT_TRUE(ApplyImageOptions(logo, item));
  EXPECT_EQ(item.option, kPictureCompanyLogo);
  EXPECT_TRUE(item.imageBytes.empty()) << "the stored picture goes";
  EXPECT_EQ(item.imageType, 0u);
  EXPECT_EQ(item.source.size(), 255u);
}

TEST(ImageOptionsTest, EachKindThatTakesATextHasExamples) {
  for (std::uint8_t kind : {kPictureProductImage, kPictureBarcode, kPictureBuiltIn})
    EXPECT_EQ(ImageSourceExamples(kind).rfind("Examples:", 0), 0u) << int(kind);
  EXPECT_EQ(ImageSourceExamples(kPictureImported), "");
  EXPECT_EQ(ImageSourceExamples(kPictureCompanyLogo), "");
}

}  // namespace
