// The About box: the credits page shows the version, build and architecture; the System
// Info page shows the configuration text and only it enables Print, Page Setup and Copy;
// the configuration text prints line by line (pdftotext reads back every line, the last
// one without a line break too) and an empty text prints no line.
#include "app/about_box.h"

#include <gtest/gtest.h>

#include "app/sample_app_test_fixture.h"
#include "platform/testing/run_tool.h"
#include "reports/report_device.h"
#include "ui/framework/pane.h"
#include "storage/file_test_util.h"

namespace {

enum : std::int16_t { M_TABS = 1, L_TEXT = 3, T_VERSION = 5, B_PRINT = 6, T_VERSION2 = 12, T_ARCH = 15 };

TEST(AboutBoxText, LineEndsOfEveryKindSplitTheConfigurationText) {
  struct Case { std::string text; std::vector<std::string> lines; } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\n", {"one"}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\r\r\nb", {"a", "", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ConfigurationLines(c.text), c.lines) << c.text;
}

TEST(AboutBoxText, TheConfigurationTextPrintsToPDFLineByLine) {
  if (!HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is not installed";
  const std::string path = MakeScratchFolder() + "/System Configuration.pdf";
  const std::string text = "Brantovale 9.2.3\r\nDocument: Books\rLast line without an end";
  ASSERT_EQ(PrintConfigurationText(text, kReportPDF, path), path);
  const std::string read = RunOracle({"pdftotext", "-layout", path, "-"}).value_or("");
  for (const char* line : {"Brantovale 9.2.3", "Document: Books", "Last line without an end"})
    EXPECT_NE(read.find(line), std::string::npos) << line << " in:\n" << read;
  std::string empty;
  PrintConfigurationText("", kReportTextInMemory, "", &empty);
  EXPECT_EQ(empty.find_first_not_of(" \n\f"), std::string::npos) << empty;
}

class AboutBoxTest : public SampleAppTest {};

TEST_F(AboutBoxTest, TheSystemInfoPageAloneOffersPrinting) {
  RunAnswering<CAbout>(
      [&](CAbout& about) {
        EXPECT_EQ(about.GetTextString(T_VERSION), "version 9.2.3");
        EXPECT_EQ(about.GetTextString(T_VERSION2), "Build: 202511.07.1526");
        EXPECT_EQ(about.GetTextString(T_ARCH).rfind("Architecture: ", 0), 0u);
        EXPECT_FALSE(about.GetPane(B_PRINT)->IsVisible());
        bartender->UpdateMenus();
        EXPECT_FALSE(bartender->IsMenuCommandEnabled(9));
        about.SetControlValue(M_TABS, 2);
        about.DoCommand(std::int32_t(kItemHitBit | M_TABS));
        EXPECT_EQ(about.Page(), 2);
        EXPECT_TRUE(about.GetPane(B_PRINT)->IsVisible());
        EXPECT_FALSE(about.GetPane(T_VERSION)->IsVisible());
        EXPECT_NE(about.ConfigurationText().find("9.2.3"), std::string::npos);
        EXPECT_NE(about.GetTextString(L_TEXT, 10000).find("9.2.3"), std::string::npos);
        bartender->UpdateMenus();
        EXPECT_TRUE(bartender->IsMenuCommandEnabled(9));
      },
      VK_RETURN, [] { return ShowAboutBox(); });
}

}  // namespace
