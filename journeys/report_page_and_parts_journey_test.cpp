// Journeys of a report's page and parts in the designer. The Page Margins window: a report's
// margins changed from Edit > Report Editor > Margins..., saved with the report and used
// when it prints to PDF (its text moves, read back with pdftotext -bbox) and kept when the
// report is opened again; a report printed at 80 per cent keeps its A4 sheet; an
// analysis's margins and scale changed from its window's Margins button and kept in its
// file; a report's margins changed from its settings dialog's margins button as it runs; a
// report chain laid out on its own page (Edit > Report Editor > Margins...). Modify of
// several parts at once, and a report recovered from the autosave a crashed session left.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>

#include "journeys/journey.h"
#include "output/pdf_test_util.h"
#include "platform/testing/run_tool.h"
#include "reports/report_file.h"
#include "reports/run/report_chain.h"

namespace {

class ReportPageJourney : public CJourney {
 protected:
  std::string CustomReports() const { return DataFolder() + "/Brantovale Custom Plug-Ins/Reports"; }

  // File > New > Report, its heading part's text typed in the Part Settings window and
  // accepted with Enter.
  void NewReportHeaded(const std::string& heading) {
    Choose({"File", "New", "Report"});
    ASSERT_TRUE(WaitForWindow("Untitled Report"));
    DoubleClick("Heading", "Untitled Report");
    ASSERT_TRUE(WaitForWindow("Part Settings")) << Screen();
    ClickField("Part Settings");
    Type(heading);
    Keys("Return");
    ASSERT_TRUE(WaitUntilGone("Part Settings"));
  }

  // A new report with that heading saved with Ctrl+S as name.crep among the custom reports.
  void NewReportSaved(const std::string& heading, const std::string& name) {
    ASSERT_NO_FATAL_FAILURE(NewReportHeaded(heading));
    Keys("ctrl+s");
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Save Report As:", CustomReports() + "/" + name + ".crep"));
    ASSERT_TRUE(WaitForWindow(name + ".crep")) << Screen();
  }

  // The autosave files of the designer below the program's home ("" none).
  std::string AutosaveFile() const {
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator walk(Home(), error), end; !error && walk != end;
         walk.increment(error))
      if (walk->path().filename().string().rfind("Autosave Custom Report", 0) == 0) return walk->path().string();
    return {};
  }

  // The title of the shown window that begins so ("" none).
  std::string Starting(const std::string& start) const {
    for (const std::string& title : Titles())
      if (title.rfind(start, 0) == 0) return title;
    return {};
  }

  // Reports > name, in its settings inSettings (when given) then Print One, the preview's PDF
  // into file; then the preview is closed.
  void PrintToPdf(const std::string& name, const std::string& file,
                  const std::function<void(const std::string& settings)>& inSettings = {}) {
    Choose({"Reports", name});
    const std::string settings = "Settings for \"" + name + "\"";
    ASSERT_TRUE(WaitForWindow(settings)) << Screen();
    if (inSettings) ASSERT_NO_FATAL_FAILURE(inSettings(settings));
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

  // The left edge of the leftmost word pdftotext -bbox finds, as a share of the page's
  // width (none without words).
  static std::optional<double> LeftmostShare(const std::string& pdf) {
    const std::string boxes = RunOracle({"pdftotext", "-bbox", pdf, "-"}).value_or("");
    std::smatch page;
    if (!std::regex_search(boxes, page, std::regex("<page width=\"([0-9.]+)\""))) return {};
    std::optional<double> leftmost;
    const std::regex word("<word xMin=\"([0-9.]+)\"");
    for (std::sregex_iterator at(boxes.begin(), boxes.end(), word), end; at != end; ++at)
      leftmost = std::min(leftmost.value_or(1e9), std::stod((*at)[1]));
    if (!leftmost) return {};
    return *leftmost / std::stod(page[1]);
  }

  // The box pdftotext -bbox gives the first word that reads so.
  static std::optional<PdfWord> FindWord(const std::string& pdf, const std::string& text) {
    for (const PdfWord& word : PdfWords(pdf))
      if (word.text == text) return word;
    return {};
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

class PageMarginsJourney : public ReportPageJourney {};
class DesignerPartsJourney : public ReportPageJourney {};

// File > New > Report with a heading, saved, printed to PDF; Margins... narrows the left
// margin to 18 points: saved and printed again, the heading stands further left; closed and
// opened again, the window shows the margin kept.
TEST_F(PageMarginsJourney, AReportsMarginsAreSavedWithItAndMoveItsPrint) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(NewReportSaved("Marginal Figures", "Margined"));
  const std::string file = CustomReports() + "/Margined.crep";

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

// The leading chosen in Margins... stays the program's: at the next start the window opens
// on it (a first start shows none).
TEST_F(PageMarginsJourney, TheLeadingChosenIsKeptForTheNextStart) {
  const auto openMargins = [&] {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    Choose({"File", "New", "Report"});
    ASSERT_TRUE(WaitForWindow("Untitled Report"));
    Choose({"Edit", "Report Editor", "Margins..."});
    ASSERT_TRUE(WaitForWindow("Page Margins")) << Screen();
  };
  ASSERT_NO_FATAL_FAILURE(openMargins());
  ASSERT_TRUE(ShowsText("0 pts", "Page Margins")) << Joined("Page Margins");
  Click("0 pts", "Page Margins");
  Click("4 pts");
  Click("OK", "Page Margins");
  ASSERT_TRUE(WaitUntilGone("Page Margins"));
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));

  ASSERT_NO_FATAL_FAILURE(openMargins());
  EXPECT_TRUE(ShowsText("4 pts", "Page Margins")) << "the leading was not kept: " << Joined("Page Margins");
  Click("Cancel", "Page Margins");
  ASSERT_TRUE(WaitUntilGone("Page Margins"));
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// A report printed at 100 per cent, then with Auto Scale off and a scale of 80 per cent set in
// Margins... and saved: printed again, its PDF page is still the A4 sheet, and the heading,
// centred on it, is 80 per cent as wide and high.
TEST_F(PageMarginsJourney, AReportPrintedAtAScaleKeepsItsSheet) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(NewReportSaved("Shrunken", "Shrunken"));

  const std::string full = DataFolder() + "/Full.pdf", scaled = DataFolder() + "/Scaled.pdf";
  ASSERT_NO_FATAL_FAILURE(PrintToPdf("Shrunken", full));
  EXPECT_EQ(PdfPageSize(full), "595 x 842");

  Choose({"Edit", "Report Editor", "Margins..."});
  ASSERT_TRUE(WaitForWindow("Page Margins")) << Screen();
  Click("Auto Scale", "Page Margins");
  TypeMargin(4, "80");
  Click("OK", "Page Margins");
  ASSERT_TRUE(WaitUntilGone("Page Margins"));
  Keys("ctrl+s");
  ASSERT_TRUE(WaitForWindow("Shrunken.crep")) << Screen();

  ASSERT_NO_FATAL_FAILURE(PrintToPdf("Shrunken", scaled));
  EXPECT_EQ(PdfPageSize(scaled), "595 x 842") << "the printout at 80 per cent left its sheet";
  EXPECT_EQ(PdfPages(scaled), PdfPages(full));
  const std::optional<PdfWord> big = FindWord(full, "Shrunken"), small = FindWord(scaled, "Shrunken");
  ASSERT_TRUE(big && small) << RunOracle({"pdftotext", "-bbox", scaled, "-"}).value_or("");
  // Centred within the printable area, whose corner the drawing shrinks towards.
  EXPECT_NEAR(small->xMin + small->xMax, big->xMin + big->xMax, 4) << "the centred heading left the middle";
  EXPECT_NEAR(small->xMax - small->xMin, 0.8 * (big->xMax - big->xMin), 1)
      << "the heading was not drawn at 80 per cent";
  EXPECT_NEAR(small->yMax - small->yMin, 0.8 * (big->yMax - big->yMin), 0.5)
      << "the heading was not drawn at 80 per cent";
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

// An analysis's Margins button (its caption the print scale): a top and a left margin and,
// with Auto Scale off, a scale of 80 per cent; saved, opened again with File > Open...,
// kept, and the analysis runs to the preview and a PDF whose text starts at that margin.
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
  TypeMargin(1, "150");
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
  const std::string preview = Starting("Margined Names @ ");
  ASSERT_FALSE(preview.empty()) << "the analysis did not run: " << Screen();
  const std::string pdf = DataFolder() + "/Margined Names.pdf";
  Click("PDF", preview);
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please name the PDF file", pdf));
  // The page is the A4 sheet, the drawing shrunk onto it: the text starts 150 points of the
  // sheet's 595 in.
  EXPECT_EQ(PdfPageSize(pdf), "595 x 842") << "the analysis printed at 80 per cent left its sheet";
  const std::optional<double> left = LeftmostShare(pdf);
  ASSERT_TRUE(left) << RunOracle({"pdftotext", "-bbox", pdf, "-"}).value_or("");
  EXPECT_NEAR(*left * 595, 150, 6) << "the analysis did not print on its own margins";
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

// Reports > a report: the settings dialog's margins button (its caption the print scale)
// opens Page Margins on the report's page; a left margin of 18 points moves the heading of
// this run's PDF left, and the report keeps the margin for its next run and its designer.
TEST_F(PageMarginsJourney, TheSettingsDialogsMarginsButtonLaysOutTheRun) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(NewReportSaved("Settled Figures", "Settled"));
  CloseWindow("Settled.crep");
  ASSERT_TRUE(WaitUntilGone("Settled.crep")) << Screen();
  const std::string before = DataFolder() + "/Before.pdf", after = DataFolder() + "/After.pdf";
  ASSERT_NO_FATAL_FAILURE(PrintToPdf("Settled", before));
  const std::optional<double> wide = WordLeft(before, "Settled");
  ASSERT_TRUE(wide) << RunOracle({"pdftotext", "-bbox", before, "-"}).value_or("");

  ASSERT_NO_FATAL_FAILURE(PrintToPdf("Settled", after, [&](const std::string& settings) {
    Click("100", settings);
    ASSERT_TRUE(WaitForWindow("Page Margins")) << "the margins button opened nothing: " << Screen();
    ChooseUnit("cm", "points");
    EXPECT_TRUE(ShowsText("72 pts", "Page Margins")) << "not the report's page: " << Joined("Page Margins");
    TypeMargin(1, "18");
    Click("OK", "Page Margins");
    ASSERT_TRUE(WaitUntilGone("Page Margins"));
  }));
  const std::optional<double> narrow = WordLeft(after, "Settled");
  ASSERT_TRUE(narrow) << RunOracle({"pdftotext", "-bbox", after, "-"}).value_or("");
  EXPECT_LT(*narrow, *wide - 10) << "the margin chosen in the settings did not move the heading";

  CReportDocument stored;
  ASSERT_EQ(LoadReportFile(CustomReports() + "/Settled.crep", stored), noErr);
  EXPECT_EQ(ReportPageSetupOf(stored).margins[0], 18) << "the report did not keep the margin";
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ExpectSoundBooks();
}

// File > New > Report Chain with the Trial Balance copied in, saved among the custom
// reports and printed from the Reports menu: Edit > Report Editor > Margins... shows the
// chain's own page (54 points on every side); at 80 per cent with Auto Scale off, and saved,
// the chain's settings show the scale on their margins button and the chain prints its one
// report on the A4 sheet at 80 per cent of the size it printed before; its file keeps the
// page.
TEST_F(PageMarginsJourney, AChainPrintsOnItsOwnPage) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string untitled = "Untitled Report Chain", saved = "Month Pack.rchn";
  const std::string file = CustomReports() + "/" + saved, settings = "Settings for \"Month Pack\"";
  Choose({"File", "New", "Report Chain"});
  ASSERT_TRUE(WaitForWindow(untitled)) << Screen();
  Click("Trial Balance", untitled);
  Click("> Copy >", untitled);
  Keys("ctrl+s");
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Save Report Chain As:", file));
  ASSERT_TRUE(WaitForWindow(saved)) << Screen();
  // Reports > Month Pack: the chain printed from its settings (whose margins button reads
  // scale) into pdf.
  const auto print = [&](const std::string& scale, const std::string& pdf) {
    Choose({"Reports", "Month Pack"});
    ASSERT_TRUE(WaitForWindow(settings)) << Screen();
    EXPECT_TRUE(ShowsText(scale, settings)) << "the margins button: " << Joined(settings);
    Click("Print One", settings);
    ASSERT_TRUE(WaitUntilGone(settings));
    const std::string preview = Starting("Month Pack @ ");
    ASSERT_FALSE(preview.empty()) << "the chain did not run: " << Screen();
    Click("PDF", preview);
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please name the PDF file", pdf));
    CloseWindow(preview);
  };
  const std::string full = DataFolder() + "/Chain.pdf", scaled = DataFolder() + "/Chain80.pdf";
  ASSERT_NO_FATAL_FAILURE(print("100", full));

  Click("This Report Chain", saved);
  Choose({"Edit", "Report Editor", "Margins..."});
  ASSERT_TRUE(WaitForWindow("Page Margins")) << "Margins... opened nothing over the chain: " << Screen();
  ChooseUnit("cm", "points");
  EXPECT_FALSE(ShowsText("72 pts", "Page Margins")) << "not the chain's page: " << Joined("Page Margins");
  EXPECT_TRUE(ShowsText("54 pts", "Page Margins")) << Joined("Page Margins");
  Click("Auto Scale", "Page Margins");
  TypeMargin(4, "80");
  Click("OK", "Page Margins");
  ASSERT_TRUE(WaitUntilGone("Page Margins"));
  Click("This Report Chain", saved + " •");
  Keys("ctrl+s");
  ASSERT_TRUE(WaitForWindow(saved)) << "the chain was not saved: " << Screen();
  ASSERT_NO_FATAL_FAILURE(print("80", scaled));

  EXPECT_EQ(PdfPageSize(scaled), "595 x 842") << "the chain at 80 per cent left its sheet";
  const std::vector<PdfWord> words = PdfWords(full);
  ASSERT_FALSE(words.empty()) << RunOracle({"pdftotext", "-bbox", full, "-"}).value_or("");
  const std::optional<PdfWord> big = words[0], small = FindWord(scaled, words[0].text);
  ASSERT_TRUE(small) << words[0].text << ": " << RunOracle({"pdftotext", "-bbox", scaled, "-"}).value_or("");
  EXPECT_NEAR(small->yMax - small->yMin, 0.8 * (big->yMax - big->yMin), 0.5)
      << "the chain was not printed at 80 per cent";
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  CReportChain stored;
  ASSERT_EQ(stored.Read(file), noErr);
  EXPECT_EQ(stored.pageSetup.scale, 80) << "the chain's file did not keep its page";
  ExpectSoundBooks();
}

// Three parts selected with Select All: Modify Parts opens the part settings of the kind
// "Mixed"; Bold there, OK and Update make every part bold in the saved report.
TEST_F(DesignerPartsJourney, ModifyOfSeveralPartsSetsTheirStyleTogether) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Report"});
  ASSERT_TRUE(WaitForWindow("Untitled Report"));
  Choose({"Edit", "Report Editor", "Append Part"});
  Choose({"Edit", "Report Editor", "Append Part"});
  const std::string designer = "Untitled Report \xE2\x80\xA2";
  ASSERT_TRUE(ShowsText("003", designer)) << Joined(designer);
  Choose({"Edit", "Select All"});
  ASSERT_TRUE(MenuItemEnabled({"Edit", "Modify Parts"})) << "several parts selected";
  Choose({"Edit", "Modify Parts"});
  ASSERT_TRUE(WaitForWindow("Part Settings")) << Screen();
  EXPECT_TRUE(ShowsText("Mixed", "Part Settings")) << Joined("Part Settings");
  Click("Bold", "Part Settings");
  Click("OK", "Part Settings");
  ASSERT_TRUE(WaitUntilGone("Part Settings"));
  ASSERT_TRUE(ShowsText("Update all of the selected parts to have these style settings?")) << Screen();
  Answer("Update");
  const std::string file = CustomReports() + "/Bold Parts.crep";
  Keys("ctrl+s");
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Save Report As:", file));
  ASSERT_TRUE(WaitForWindow("Bold Parts.crep")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  CReportDocument saved;
  ASSERT_EQ(LoadReportFile(file, saved), noErr);
  ASSERT_EQ(saved.parts.size(), 3u);
  for (const CRGPart& part : saved.parts) EXPECT_EQ(part.fontStyle & 1, 1) << "a part is not bold";
}

// A report left changed in the designer when the program went away: its autosave (written
// before a trial run) is found at the next start and opens as "Recovered Autosaved Report",
// changed and untitled; saving asks where to and keeps what it held.
TEST_F(DesignerPartsJourney, AReportLeftByACrashIsRecoveredAtTheNextStart) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(NewReportHeaded("Left Behind"));
  Keys("ctrl+p");
  const std::string settings = "Settings for \"Untitled Report\"";
  ASSERT_TRUE(WaitForWindow(settings)) << Screen();
  Click("Cancel", settings);
  ASSERT_TRUE(WaitUntilGone(settings));
  const std::string autosave = AutosaveFile();
  ASSERT_FALSE(autosave.empty()) << "the trial run wrote no autosave";
  // The program's end without its closing: the autosave stays, its writer gone.
  const std::string left = std::filesystem::path(autosave).parent_path() / "Autosave Custom Report 1 2147483646.crep";
  std::filesystem::copy_file(autosave, left);
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ASSERT_TRUE(std::filesystem::exists(left));

  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string recovered = "Recovered Autosaved Report \xE2\x80\xA2";
  ASSERT_TRUE(WaitForWindow(recovered)) << "nothing recovered: " << Screen();
  EXPECT_TRUE(ShowsText("Left Behind", recovered)) << Joined(recovered);
  EXPECT_FALSE(std::filesystem::exists(left));
  const std::string file = CustomReports() + "/Found Again.crep";
  Keys("ctrl+s");
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Save Report As:", file));
  ASSERT_TRUE(WaitForWindow("Found Again.crep")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  CReportDocument saved;
  ASSERT_EQ(LoadReportFile(file, saved), noErr);
  ASSERT_FALSE(saved.parts.empty());
}

}  // namespace
