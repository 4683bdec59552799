// The font-file choice: the shortest full name that begins with the name asked and agrees
// with it on Bold and Italic; and the same over the installed fonts.
#include "platform/drawing/font_file.h"

#include <gtest/gtest.h>

namespace {

const std::vector<FontFace> kFaces = {
    {"Arial Black", "/f/ariblk.ttf"},   {"Arial", "/f/arial.ttf"},          {"Arial Bold Italic", "/f/arialbi.ttf"},
    {"Arial Bold", "/f/arialbd.ttf"},   {"Arial Italic", "/f/ariali.ttf"},  {"arial narrow", "/f/arialn.ttf"},
    {"Arial Bold Copy", "/f/copy.ttf"}, {"Arial Bold", "/f/second.ttf"},
};

TEST(FontFileTest, TheShortestFaceThatAgreesOnBoldAndItalicWins) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"Arial", "Arial", "/f/arial.ttf"},  // before Arial Black and arial narrow
      {"Arial Bold", "Arial Bold", "/f/arialbd.ttf"},  // the first of two equal names
      {"Arial Bold Italic", "Arial Bold Italic", "/f/arialbi.ttf"},
      {"Arial Italic", "Arial Italic", "/f/ariali.ttf"},
      {"Arial B", "Arial Black", "/f/ariblk.ttf"},
  };
  for (const auto& [name, face, file] : cases) {
    std::string gotFace, gotFile;
    ASSERT_TRUE(PickFontFile(kFaces, name, gotFace, gotFile)) << name;
    EXPECT_EQ(gotFace, face) << name;
    EXPECT_EQ(gotFile, file) << name;
  }
}

TEST(FontFileTest, NoFaceLeavesTheOutputsAlone) {
  std::string face = "kept", file = "kept";
  for (const char* name : {"ARIAL", "Helvetica", "Arial Narrow Bold"})
    EXPECT_FALSE(PickFontFile(kFaces, name, face, file)) << name;
  EXPECT_FALSE(PickFontFile({{std::string(300, 'A'), "/f/long.ttf"}}, "AAA", face, file));  // 256 or more
  EXPECT_EQ(face + file, "keptkept");
}

TEST(FontFileTest, InstalledFacesAreFoundWithTheirFiles) {
  std::string face, file;
  if (!FindFontFile("DejaVu Sans", face, file)) GTEST_SKIP() << "the test fonts are not installed";
  EXPECT_EQ(face, "DejaVu Sans");
  EXPECT_NE(file.find("DejaVuSans.ttf"), std::string::npos) << file;
  ASSERT_TRUE(FindFontFile("DejaVu Sans Bold", face, file));
  EXPECT_EQ(face, "DejaVu Sans Bold");
  EXPECT_NE(file.find("DejaVuSans-Bold.ttf"), std::string::npos) << file;
  EXPECT_FALSE(FindFontFile("No Such Face 42", face, file));
}

}  // namespace
