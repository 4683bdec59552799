// Shrinking JPEG and PDF files: the size thresholds, the 1.33 rule, a warning or a hang of
// the program, argument vectors that no file name can break out of (with stand-in
// programs that record what they were given), and a real Ghostscript on a real PDF read
// back with pdftotext.
#include "documents/image_optimiser.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "documents/picture_test_util.h"
#include "foundation/log.h"
#include "platform/testing/run_tool.h"
#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;

class ImageOptimiserTest : public testing::Test {
 protected:
  void SetUp() override { folder = MakeScratchFolder(); }

  // A stand-in program: a shell script with the body.
  std::string Tool(const std::string& name, const std::string& body) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  }
  // A stand-in Ghostscript that writes its output file with length bytes (and the text).
  std::string Ghostscript(std::size_t length, const std::string& say = "") {
    return Tool("gs", "for a in \"$@\"; do case \"$a\" in -sOutputFile=*) out=\"${a#-sOutputFile=}\";; esac; done\n"
                      "head -c " + std::to_string(length) + " /dev/zero > \"$out\"\n" +
                          (say.empty() ? "" : "echo '" + say + "'"));
  }
  std::string File(const std::string& name, std::size_t length) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << std::string(length, 'x');
    return path;
  }

  std::string folder;
};

constexpr FourCharCode kPdf = MakeFourCharCode("PDF ");
constexpr FourCharCode kJpeg = MakeFourCharCode("JPEG");

TEST_F(ImageOptimiserTest, APdfTakesTheNewFileOnlyWhenItIsAQuarterSmaller) {
  struct Case {
    std::size_t oldLength;
    std::size_t newLength;
    const char* say;
    std::size_t after;
  } cases[] = {
      {300000, 200000, "", 200000},       // more than 1.33 times: replaced
      {300000, 230000, "", 300000},       // not: kept
      {300000, 0, "", 300000},            // an empty result never replaces
      {300000, 1000, "a warning", 300000},  // any output counts as failure
      {20479, 100, "", 20479},            // too small to try
  };
  for (const Case& c : cases) {
    SetImageToolPaths("/nonexistent/jpegoptim", Ghostscript(c.newLength, c.say));
    const std::string path = File("scan.pdf", c.oldLength);
    OptimiseImageFile(path, kPdf);
    EXPECT_EQ(fs::file_size(path), c.after) << c.oldLength << " -> " << c.newLength;
    EXPECT_FALSE(fs::exists(path + "-opt.pdf")) << c.oldLength << " -> " << c.newLength;
  }
}

TEST_F(ImageOptimiserTest, AHungGhostscriptIsKilledAndTheFileKept) {
  SetImageToolPaths("/nonexistent/jpegoptim", Tool("gs", "sleep 60"));
  const std::string path = File("scan.pdf", 40000);
  OptimiseImageFile(path, kPdf);
  EXPECT_EQ(fs::file_size(path), 40000u);
  EXPECT_EQ(GetLastMessage(), "Error optimising PDF: timed out - killed");
}

TEST_F(ImageOptimiserTest, FileNamesReachTheProgramsAsOneArgumentEach) {
  const std::string jpegoptim = Tool("jpegoptim", "printf '%s\\n' \"$@\" > \"$0.args\"");
  SetImageToolPaths(jpegoptim, "/nonexistent/gs");
  // Not worth it below 20,480 bytes.
  OptimiseImageFile(File("small.jpg", 20479), kJpeg);
  EXPECT_FALSE(fs::exists(jpegoptim + ".args"));
  const std::string hostile = File("a\" $(touch pwned) ; touch pwned2 '.jpg", 20480);
  OptimiseImageFile(hostile, kJpeg);
  EXPECT_EQ(picture_test::FileBytes(jpegoptim + ".args"), "--max=50\n--threshold=50\n--\n" + hostile + "\n");
  EXPECT_FALSE(fs::exists(folder + "/pwned"));
  EXPECT_FALSE(fs::exists("pwned2"));
  // Other types, and missing programs, are left alone.
  EXPECT_FALSE(CanOptimiseImageType(MakeFourCharCode("PNG ")));
  EXPECT_FALSE(CanOptimiseImageType(kPdf));
  EXPECT_TRUE(CanOptimiseImageType(kJpeg));
}

// The real program on a PDF whose page text is stored uncompressed: the rewrite is much
// smaller and still reads back.
TEST_F(ImageOptimiserTest, GhostscriptShrinksARealPdf) {
  if (!fs::exists("/usr/bin/gs") || !HaveTool("pdftotext")) GTEST_SKIP() << "Ghostscript or pdftotext missing";
  const std::string pdf = picture_test::LargeTextPdf();
  const std::string path = folder + "/scan 100%.pdf";
  std::ofstream(path, std::ios::binary) << pdf;
  ASSERT_GE(pdf.size(), kSmallestOptimisedImage);

  LogMessage("[INFO] shrinking a real PDF");
  OptimiseImageFile(path, kPdf);
  // Ghostscript takes about half a second here; only a machine loaded far beyond that
  // reaches the kill after five.
  if (GetLastMessage().ends_with("timed out - killed")) GTEST_SKIP() << "the machine is too loaded";
  EXPECT_LT(fs::file_size(path) * 4, pdf.size() * 3) << GetLastMessage();
  EXPECT_FALSE(fs::exists(path + "-opt.pdf"));
  const std::optional<std::string> text = RunOracle({"pdftotext", path, "-"});
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("Receipt line 39 of the scanned invoice"), std::string::npos) << *text;
}

}  // namespace
