// The pictures of spooled pages: their paths, and a spool that cannot be drawn leaving no
// picture. (What the pictures show is checked against the PDF of the same report in
// reports/run/api_report_test.cpp.)
#include "output/png_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "storage/file_test_util.h"

TEST(PNGPagesTest, PagePathsAndAnUnreadableSpool) {
  const struct {
    const char* path;
    int page;
    const char* expected;
  } cases[] = {{"/a/sales.png", 1, "/a/sales.png"},
               {"/a/sales.png", 2, "/a/sales-2.png"},
               {"/a/sales.report.png", 12, "/a/sales.report-12.png"},
               {"/a.b/sales", 3, "/a.b/sales-3"}};
  for (const auto& c : cases) EXPECT_EQ(PNGPagePath(c.path, c.page), c.expected) << c.path;

  const std::string folder = MakeScratchFolder();
  const std::string out = folder + "/out.png";
  std::string error;
  EXPECT_TRUE(WriteSpoolPagesAsPNG(folder + "/missing.xml", out, error).empty());
  EXPECT_EQ(error, "the spool file could not be read");
  for (const std::string text : {std::string("<document><page>"), std::string("<?xml version=\"1.0\"?><document></document>")}) {
    std::ofstream(folder + "/spool.xml") << text;
    EXPECT_TRUE(WriteSpoolPagesAsPNG(folder + "/spool.xml", out, error).empty()) << text;
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  std::filesystem::remove_all(folder);
}
