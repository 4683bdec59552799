// Picture panes on the headless host: a picture item of a FORM window filled by drops
// through the window's drop target (one picture file reaches ItemHit; two files, another
// type or a drag from inside the program change nothing), the pixels a fitted picture
// takes, PDF shown as the word, pictures as data and as a temporary file, the clipboard
// commands and the logo window storing what was dropped.
#include "controls/picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/toolkit_books_port.h"
#include "controls/form_items.h"
#include "foundation/gdiplus_image.h"
#include "platform/drawing/graphics.h"
#include "platform/drawing/metafile_test_util.h"
#include "platform/window/drag_drop.h"
#include "ui/framework/drop_target.h"
#include "ui/framework/framework_test_fixture.h"

namespace {

constexpr std::int16_t kPictureForm = 31950;

const char* kPictureFormJson = R"({"ID":"F_PICTEST","title":"Pictures","bounds":{"left":100,"top":100,"right":400,"bottom":260},
"kind":5,"flags":8,"positioning":1,"numitems":2,"items":[
{"kind":"StatText","itemID":"T_X","text":"Picture:","flags":"ENABLED|VISIBLE","fontsize":12,"bounds":{"left":10,"top":10,"right":90,"bottom":28},"just":"L"},
{"kind":"Pic","itemID":"P_PIC","flags":"ENABLED|VISIBLE","bounds":{"left":100,"top":10,"right":200,"bottom":60}}
]})";

class CPictureForm : public CForm {
 public:
  void ItemHit(std::int16_t item) override { hits.push_back(item); }
  std::vector<std::int16_t> hits;
};

// A w x h PNG of one colour.
std::string SolidPNG(int w, int h, std::uint32_t argb) {
  ImageSurface image(w, h);
  image.SetPixels(std::vector<std::uint32_t>(static_cast<std::size_t>(w * h), argb));
  return image.EncodePNG();
}

class PictureTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    InstallProgramToolkitBooks();  // the program knows file types and writes temporary files
    InstallFormItems();
    InstallPictureItems();
    InstallDropTargets(&drops);
    RegisterTestForm(kPictureForm, kPictureFormJson);
    dir = std::filesystem::temp_directory_path() / ("bv_picture_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    png = Write("logo.png", SolidPNG(10, 10, 0xFFFF0000));
    form = new CPictureForm;
    ASSERT_TRUE(form->InitForm(kPictureForm, nullptr, nullptr));
    ws.RunUntilIdle();
    pane = dynamic_cast<CDraggablePicture*>(form->GetPane(2));
    ASSERT_NE(pane, nullptr);
  }
  void TearDown() override {
    if (form) form->Close(true);
    InstallDropTargets(nullptr);
    std::filesystem::remove_all(dir);
    FrameworkTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A drag from another program entering at the picture's centre and dropped there.
  std::uint32_t DropOnPicture(const DropData& data) {
    const Point centre = ws.ClientToScreen(form->window->hwnd, {150, 35});
    const std::uint32_t entered = drops.DragEnter(data, centre, 0);
    const std::uint32_t dropped = drops.Drop(centre, 0);
    ws.RunUntilIdle();
    return entered == DROPEFFECT_NONE ? DROPEFFECT_NONE : dropped;
  }

  CDragDrop drops{ws};
  std::filesystem::path dir;
  std::string png;
  CPictureForm* form = nullptr;
  CDraggablePicture* pane = nullptr;
};

TEST_F(PictureTest, OneDroppedPictureFileReachesItemHitAndShows) {
  EXPECT_EQ(DropOnPicture({{png}, {}, {}}), DROPEFFECT_COPY);
  EXPECT_EQ(form->hits, (std::vector<std::int16_t>{2}));
  EXPECT_EQ(pane->changeCount, 1);
  EXPECT_TRUE(pane->HasPicture());
  EXPECT_EQ(pane->GetPictureData(), SolidPNG(10, 10, 0xFFFF0000));
  // A 10 x 10 picture in the 100 x 50 pane is drawn 50 x 50, centred: red from x 25 to 74.
  auto screen = host.Screenshot();
  const Point topLeft = ws.ClientToScreen(form->window->hwnd, {100, 10});
  EXPECT_EQ(screen->Pixel(topLeft.x + 50, topLeft.y + 25) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(screen->Pixel(topLeft.x + 25, topLeft.y + 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(screen->Pixel(topLeft.x + 74, topLeft.y + 48) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(screen->Pixel(topLeft.x + 22, topLeft.y + 25) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(screen->Pixel(topLeft.x + 77, topLeft.y + 25) & 0xFFFFFF, 0xFF0000u);
}

// A dropped metafile file is kept as its bytes and drawn at the pane's size in its frame's
// shape (2:1 in the 100 x 50 pane: all of it); a damaged one is not taken.
TEST_F(PictureTest, ADroppedMetafileIsKeptAsItIsAndDrawn) {
  const std::string bits = metafile_test::BoxesMetafile(200, 100, {{0, 0, 200, 100, 0x0000FF}});
  const std::string damaged = Write("damaged.emf", bits.substr(0, bits.size() - 20));
  EXPECT_EQ(DropOnPicture({{damaged}, {}, {}}), DROPEFFECT_COPY);
  EXPECT_FALSE(pane->HasPicture());
  EXPECT_EQ(pane->changeCount, 0);
  EXPECT_EQ(DropOnPicture({{Write("logo.emf", bits)}, {}, {}}), DROPEFFECT_COPY);
  EXPECT_EQ(pane->changeCount, 1);
  EXPECT_EQ(pane->GetPictureData(), bits);
  auto screen = host.Screenshot();
  const Point topLeft = ws.ClientToScreen(form->window->hwnd, {100, 10});
  EXPECT_EQ(screen->Pixel(topLeft.x + 5, topLeft.y + 25) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(screen->Pixel(topLeft.x + 95, topLeft.y + 45) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(PictureTest, RefusedDropsChangeNothing) {
  const std::string other = Write("other.png", SolidPNG(4, 4, 0xFF00FF00));
  const std::string text = Write("notes.txt", "text");
  const std::string metafile = Write("logo.emf", metafile_test::BoxesMetafile(20, 10, {{0, 0, 20, 10, 0xFF}}));
  const struct {
    const char* what;
    DropData data;
  } cases[] = {
      {"two picture files", {{png, other}, {}, {}}},
      {"a file of another type", {{text}, {}, {}}},
      {"a drag from inside the program", {{png}, {kHandshakeClipFormat}, {}}},
      {"a metafile from inside the program", {{metafile}, {kHandshakeClipFormat}, {}}},
      {"nothing at all", {{}, {}, {}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DropOnPicture(c.data), DROPEFFECT_NONE) << c.what;
    EXPECT_TRUE(form->hits.empty()) << c.what;
    EXPECT_EQ(pane->changeCount, 0) << c.what;
    EXPECT_FALSE(pane->HasPicture()) << c.what;
  }
  // A drop beside the picture finds no target either.
  EXPECT_EQ(drops.DragEnter({{png}, {}, {}}, ws.ClientToScreen(form->window->hwnd, {20, 100}), 0), DROPEFFECT_NONE);
  drops.DragLeave();
}

TEST_F(PictureTest, ClipboardCommandsMoveThePictureAsPNG) {
  pane->SetPictureHandle(SolidPNG(6, 3, 0xFF0000FF));
  pane->DoCommand(18);  // Cut
  EXPECT_FALSE(pane->HasPicture());
  EXPECT_EQ(form->hits.size(), 1u);
  ASSERT_TRUE(clipboard.GetData(kPictureClipFormat));
  pane->DoCommand(20);  // Paste
  EXPECT_TRUE(pane->HasPicture());
  ASSERT_NE(pane->Image(), nullptr);
  EXPECT_EQ(pane->Image()->Width(), 6);
  EXPECT_EQ(pane->changeCount, 2);
  pane->DoCommand(21);  // Clear
  EXPECT_FALSE(pane->HasPicture());
  EXPECT_EQ(form->hits.size(), 3u);
  // Delete Image goes to the window unless the pane offers it.
  pane->DoCommand(80007);
  EXPECT_EQ(pane->changeCount, 3);
}

TEST_F(PictureTest, PicturesAsDataAndTemporaryFiles) {
  const std::string pdf = "%PDF-1.4\n%%EOF\n";
  pane->SetPictureHandle(pdf);
  EXPECT_TRUE(pane->ShowsPDF());
  const std::string path = ExportPictureToTempFile(*pane);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(std::filesystem::path(path).extension(), ".pdf");
  std::filesystem::remove(path);
  // A file that was deleted is no picture any more, and unknown data is not exported.
  pane->SetImageFile(png);
  EXPECT_TRUE(pane->HasPicture());
  std::filesystem::remove(png);
  EXPECT_FALSE(pane->HasPicture());
  EXPECT_TRUE(pane->GetPictureData().empty());
  pane->SetPictureHandle("GIF89a....");
  EXPECT_TRUE(ExportPictureToTempFile(*pane).empty());
  // With an import type skip of 1 the Choose dialog offers six types, PDF left out.
  pane->importTypeSkip = 1;
  EXPECT_EQ(pane->ImportTypes().size(), 6u);
  EXPECT_EQ(pane->ImportTypes().front(), static_cast<FourCharCode>('PNG '));
}

TEST(PictureGeometryTest, ZoomAndFitPlaceThePicture) {
  CPicture picture;
  picture.frame = {0, 0, 400, 400};
  picture.centred = true;
  picture.zoom = 50;
  EXPECT_EQ(picture.ImageRect(200, 100), (Rect{150, 175, 250, 225}));
  picture.centred = false;
  EXPECT_EQ(picture.ImageRect(200, 100), (Rect{0, 0, 100, 50}));
  EXPECT_EQ(CPicture::FitRect(10, 10, {0, 0, 100, 50}), (Rect{25, 0, 75, 50}));
  EXPECT_EQ(CPicture::FitRect(0, 10, {0, 0, 100, 50}), (Rect{0, 0, 0, 0}));
}

}  // namespace
