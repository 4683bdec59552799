// Journeys of a Form Group's picture: a group that kept none, opened from the Print Form
// window's Edit button, a member copied in and saved with Ctrl+S, keeps the picture of its
// members' pictures cascaded, which the print windows show for it.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "forms/form_group_file.h"
#include "forms/layout_preview.h"
#include "journeys/designer_journey.h"
#include "output/picture_import.h"
#include "platform/drawing/graphics.h"

namespace {

namespace fs = std::filesystem;

class FormsGroupPictureJourney : public CDesignerJourney {
 protected:
  std::string CustomReports() const { return DataFolder() + "/Brantovale Custom Plug-Ins/Reports"; }
  // The group's stored picture, decoded (none without one).
  static std::unique_ptr<ImageSurface> StoredPicture(const std::string& path) {
    Owned<CXDataFile> file(new CXDataFile(path.c_str()));
    Handle bmp = file->GetResourceData(kGroupPreviewType, -1);
    if (!bmp) return nullptr;
    return DecodeImage(ImportedPictureBytes(std::string_view(*bmp, GetHandleSize(bmp))));
  }
};

// Red Sheet (of the custom Forms folder) in a group of the custom Reports folder written
// before groups kept a picture; Blue Sheet copied in from the Form Group window and saved: the group's picture shows Red's at the top left and Blue's
// further down and right over it.
TEST_F(FormsGroupPictureJourney, ASavedGroupKeepsItsMembersPicturesCascaded) {
  fs::create_directories(CustomReports());
  fs::create_directories(CustomForms());
  ASSERT_NO_FATAL_FAILURE(form_test::WriteColouredLayout(CustomForms() + "/Red Sheet.rept", "REPT", 0xFFFF0000));
  ASSERT_NO_FATAL_FAILURE(form_test::WriteColouredLayout(CustomForms() + "/Blue Sheet.rept", "REPT", 0xFF0000FF));
  const std::string group = CustomReports() + "/Colour Pack.rept";
  {
    FormGroup members;
    members.members = {"Red Sheet.rept"};
    Owned<CXDataFile> file(new CXDataFile(group.c_str()));
    ASSERT_EQ(WriteFormGroup(*file, MakeFourCharCode("REPT"), members), noErr);
  }
  Owned<CXDataFile>(new CXDataFile(group.c_str()))->RemoveResource(kGroupPreviewType, -1);
  ASSERT_FALSE(StoredPicture(group));

  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(Choose({"Reports", "Colour Pack"}));
  ASSERT_TRUE(WaitForWindow("Print Form...")) << Screen();
  Click("Edit", "Print Form...");
  ASSERT_TRUE(WaitUntilGone("Print Form...")) << Screen();
  Wait(500);
  std::string window;
  for (const std::string& title : Titles())
    if (title.find("Colour Pack") != std::string::npos) window = title;
  ASSERT_FALSE(window.empty()) << "the group did not open: " << Screen();
  Click("Blue Sheet.rept", window);
  Click("> Copy >", window);
  Keys("ctrl+s");
  Wait(500);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));

  const std::unique_ptr<ImageSurface> picture = StoredPicture(group);
  ASSERT_TRUE(picture) << "the saved group kept no picture";
  ASSERT_EQ(picture->Width(), 100);
  ASSERT_EQ(picture->Height(), 100);
  // Two members at 80 per cent: Red's 64 pixels from (10, 10), Blue's from (30, 30).
  EXPECT_EQ(picture->Pixel(15, 15), 0xFFFF0000u);
  EXPECT_EQ(picture->Pixel(85, 85), 0xFF0000FFu);
  EXPECT_EQ(picture->Pixel(50, 50), 0xFF0000FFu) << "Blue's comes over Red's";
  EXPECT_EQ(picture->Pixel(3, 97), 0xFFF0F0F0u) << "the button face around them";
  ExpectSoundBooks();
}

}  // namespace
