// Journeys of the Page Margins window: a report's margins changed from the designer's
// Edit > Report Editor > Margins..., saved with the report and used when it prints to PDF
// (its text moves, read back with pdftotext -bbox) and kept when the report is opened
// again; an analysis's margins and scale changed from its window's Margins button and
// kept in its file.
#include <filesystem>
#include <optional>
#include <regex>

#include "journeys/journey.h"
#include "platform/testing/run_tool.h"

class PageMarginsJourney : public CJourney {
 protected:
  std::string CustomReports() const { return DataFolder() + "/Brantovale Custom Plug-Ins/Reports"; }

  // The title of the shown window that begins so ("" none).
  std::string Starting(const std::string& start) const {
    for (const std::string& title : Titles())
      if (title.rfind(start, 0) == 0) return title;
    return {};
  }

  // Reports > name, Print One, the preview's PDF into file; then the preview is closed.
  void PrintToPdf(const std::string& name, const std::string& file) {
    Choose({"Reports", name});
    const std::string settings = "Settings for \"" + name + "\"";
    ASSERT_TRUE(WaitForWindow(settings)) << Screen();
    Click("Print One", settings);
    ASSERT_TRUE(WaitUntilGone(settings));
    const std::string preview = Starting(name + " @ ");
    ASSERT_FALSE(preview.empty()) << Screen();
    Click("PDF", preview);
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please name the PDF file", file));
    ASSERT_TRUE(std::filesystem::exists(file)) << Screen();
    CloseWindow(preview);
  }

  // Where pdftotext -bbox puts the left edge of the first word that reads so.
  static std::optional<double> WordLeft(const std::string& pdf, const std::string& word) {
    const std::string boxes = RunOracle({"pdftotext", "-bbox", pdf, "-"}).value_or("");
    std::smatch m;
    if (!std::regex_search(boxes, m, std::regex("<word xMin=\"([0-9.]+)\"[^>]*>" + word + "</word>"))) return {};
    return std::stod(m[1]);
  }

  // In the Page Margins window: the unit chosen, then the nth field (top, left, right,
  // bottom, scale in reading order) typed over.
  void TypeMargin(int nth, const std::string& text) {
    ClickField("Page Margins", nth);
    Keys("ctrl+a");
    Type(text);
    Keys("Tab");
  }
  void ChooseUnit(const std::string& shown, const std::string& unit) {
    Click(shown, "Page Margins");
    Click(unit);
  }
};

// File > New > Report with a heading, saved, printed to PDF; Margins... narrows the left
// margin to 18 points: saved and printed again, the heading stands further left; closed and
// opened again, the window shows the margin kept.
TEST_F(PageMarginsJourney, AReportsMarginsAreSavedWithItAndMoveItsPrint) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Report"});
  ASSERT_TRUE(WaitForWindow("Untitled Report"));
  DoubleClick("Heading", "Untitled Report");
  ASSERT_TRUE(WaitForWindow("Part Settings")) << Screen();
  ClickField("Part Settings");
  Type("Marginal Figures");
  Click("OK", "Part Settings");
  ASSERT_TRUE(WaitUntilGone("Part Settings"));
  const std::string file = CustomReports() + "/Margined.crep";
  Keys("ctrl+s");
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Save Report As:", file));
  ASSERT_TRUE(WaitForWindow("Margined.crep")) << Screen();

  const std::string before = DataFolder() + "/Before.pdf", after = DataFolder() + "/After.pdf";
  ASSERT_NO_FATAL_FAILURE(PrintToPdf("Margined", before));
  const std::optional<double> wide = WordLeft(before, "Marginal");
  ASSERT_TRUE(wide) << RunOracle({"pdftotext", "-bbox", before, "-"}).value_or("");

  Choose({"Edit", "Report Editor", "Margins..."});
  ASSERT_TRUE(WaitForWindow("Page Margins")) << Screen();
  ChooseUnit("cm", "points");
  EXPECT_TRUE(ShowsText("54 pts", "Page Margins")) << Joined("Page Margins");
  EXPECT_TRUE(ShowsText("72 pts", "Page Margins")) << "a report's top margin: " << Joined("Page Margins");
  TypeMargin(1, "18");
  Click("OK", "Page Margins");
  ASSERT_TRUE(WaitUntilGone("Page Margins"));
  ASSERT_TRUE(WaitForWindow("Margined.crep •")) << "the report is not marked changed: " << Screen();
  Keys("ctrl+s");
  ASSERT_TRUE(WaitForWindow("Margined.crep")) << Screen();

  ASSERT_NO_FATAL_FAILURE(PrintToPdf("Margined", after));
  const std::optional<double> narrow = WordLeft(after, "Marginal");
  ASSERT_TRUE(narrow) << RunOracle({"pdftotext", "-bbox", after, "-"}).value_or("");
  EXPECT_LT(*narrow, *wide - 10) << "the narrower margin did not move the heading";

  CloseWindow("Margined.crep");
  ASSERT_TRUE(WaitUntilGone("Margined.crep")) << Screen();
  Choose({"File", "Open..."});
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Open", file));
  ASSERT_TRUE(WaitForWindow("Margined.crep")) << Screen();
  Choose({"Edit", "Report Editor", "Margins..."});
  ASSERT_TRUE(WaitForWindow("Page Margins")) << Screen();
  EXPECT_TRUE(ShowsText("18 pts", "Page Margins")) << "the margin was not kept: " << Joined("Page Margins");
  Click("Cancel", "Page Margins");
  ASSERT_TRUE(WaitUntilGone("Page Margins"));
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

// An analysis's Margins button (its caption the print scale): a top margin and, with Auto
// Scale off, a scale of 80 per cent; saved, opened again with File > Open..., both kept,
// and the analysis runs to the preview on them.
TEST_F(PageMarginsJourney, AnAnalysisKeepsItsMarginsAndScaleInItsFile) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Analysis..."});
  ASSERT_TRUE(WaitForWindow("New Analysis")) << Screen();
  Click("Name", "New Analysis");
  Click("New", "New Analysis");
  const std::string window = "Untitled Analysis";
  ASSERT_TRUE(WaitForWindow(window)) << Screen();
  Click("100", window);
  ASSERT_TRUE(WaitForWindow("Page Margins")) << "the Margins button opened nothing: " << Screen();
  ChooseUnit("cm", "points");
  TypeMargin(0, "100");
  Click("Auto Scale", "Page Margins");
  TypeMargin(4, "80");
  Click("OK", "Page Margins");
  ASSERT_TRUE(WaitUntilGone("Page Margins"));
  EXPECT_TRUE(ShowsText("80", window)) << "the button shows the scale: " << Joined(window);

  const std::string file = DataFolder() + "/Margined Names.adf_";
  Keys("ctrl+s");
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Save Analysis As:", file));
  ASSERT_TRUE(WaitForWindow("Margined Names")) << Screen();
  CloseWindow("Margined Names");
  ASSERT_TRUE(WaitUntilGone("Margined Names")) << Screen();
  Choose({"File", "Open..."});
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Open", file));
  ASSERT_TRUE(WaitForWindow("Margined Names")) << Screen();
  EXPECT_TRUE(ShowsText("80", "Margined Names")) << Joined("Margined Names");
  Choose({"Edit", "Report Editor", "Margins..."});
  ASSERT_TRUE(WaitForWindow("Page Margins")) << Screen();
  EXPECT_TRUE(ShowsText("100 pts", "Page Margins")) << "the top margin was not kept: " << Joined("Page Margins");
  Click("Cancel", "Page Margins");
  ASSERT_TRUE(WaitUntilGone("Page Margins"));

  Click("Do Analysis…", "Margined Names");
  const std::string settings = "Settings for “Margined Names”";
  ASSERT_TRUE(WaitForWindow(settings)) << Screen();
  Click("Analyse", settings);
  ASSERT_TRUE(WaitUntilGone(settings));
  EXPECT_FALSE(Starting("Margined Names @ ").empty()) << "the analysis did not run: " << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}
