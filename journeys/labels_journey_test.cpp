// Journeys of printing labels from a list: the items list's Print Product Labels... opens
// the Print Forms/Labels window on the highlighted items; the sheet of product labels asks
// where printing starts (Start at Label), and the labels before the one chosen stay empty
// on the page, each product's label where the sheet's grid puts it.
//
// journey: command 2016 "Pr&int Invoices..."
// journey: button "Print Forms/Labels..." "Print"
#include "journeys/journey.h"

#include <filesystem>
#include <map>
#include <string>

#include "output/pdf_test_util.h"

namespace fs = std::filesystem;

namespace {

constexpr char kItems[] = "Items";
constexpr char kLabels[] = "Print Forms/Labels...";

// The standard "Product Labels" sheet on A4: 3 labels of 180 x 100 points across, 7 down,
// 6 points apart across and 10 down, inside margins of 21 (left) and 36 (top). Label n
// (from 1, across first) of the point, 0 outside every label.
int LabelAt(double x, double y) {
  for (int n = 1; n <= 21; ++n) {
    const double left = 21 + ((n - 1) % 3) * 186.0, top = 36 + ((n - 1) / 3) * 110.0;
    if (x >= left && x < left + 180 && y >= top && y < top + 100) return n;
  }
  return 0;
}

}  // namespace

class LabelsJourney : public CJourney {};

TEST_F(LabelsJourney, ProductLabelsStartAtTheChosenLabelOfTheSheet) {
  fs::create_directories(Home() + "/Documents");
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Keys("ctrl+3");
  ASSERT_TRUE(WaitForWindow(kItems)) << Screen();
  // Without a highlight there is nothing to label.
  EXPECT_FALSE(MenuItemEnabled({"Command", "Print Product Labels..."}));
  Click("W100", kItems);
  Keys("shift+Down shift+Down shift+Down");  // W100 to W250
  ASSERT_TRUE(MenuItemEnabled({"Command", "Print Product Labels..."})) << Screen();
  ASSERT_NO_FATAL_FAILURE(Choose({"Command", "Print Product Labels..."}));
  ASSERT_TRUE(WaitForWindow(kLabels)) << Screen();
  EXPECT_TRUE(ShowsText("Product Labels.prod", kLabels)) << Joined(kLabels);
  EXPECT_TRUE(ShowsText("Print Highlighted Records Only", kLabels)) << Joined(kLabels);
  EXPECT_TRUE(ShowsText("4 selected records out of", kLabels, true)) << Joined(kLabels);
  Click("Preview", kLabels);
  Click("PDF File");
  Click("Print", kLabels);
  ASSERT_TRUE(WaitForWindow("Please name the PDF file")) << Screen();
  EXPECT_TRUE(ShowsText("Product Labels.pdf", "Please name the PDF file")) << Screen();
  const std::string pdf = Home() + "/Documents/Shelf labels.pdf";
  AnswerFileDialog("Please name the PDF file", pdf);
  // The sheet asks where to start: label 5, the second of the second row.
  ASSERT_TRUE(WaitForWindow("Start at Label")) << Screen();
  EXPECT_TRUE(ShowsText("21", "Start at Label")) << Joined("Start at Label");
  Click("5", "Start at Label");
  Click("OK", "Start at Label");
  ASSERT_TRUE(ShowsText("The PDF has been saved.")) << Screen();
  EXPECT_TRUE(ShowsText("It is at " + pdf + ".")) << Screen();
  Answer("OK");
  ASSERT_NO_FATAL_FAILURE(Exit());

  ASSERT_TRUE(fs::exists(pdf)) << pdf;
  EXPECT_EQ(PdfPages(pdf), 1);
  std::map<std::string, int> labelOf;
  std::map<std::string, int> descriptionLabel;
  for (const PdfWord& word : PdfWords(pdf)) {
    const int label = LabelAt((word.xMin + word.xMax) / 2, (word.yMin + word.yMax) / 2);
    if (word.text == "W100" || word.text == "W150" || word.text == "W200" || word.text == "W250")
      labelOf[word.text] = label;
    if (word.text == "100" || word.text == "250") descriptionLabel[word.text] = label;
  }
  // The four items, in the list's order, on labels 5 to 8; labels 1 to 4 stay empty.
  const std::map<std::string, int> expected = {{"W100", 5}, {"W150", 6}, {"W200", 7}, {"W250", 8}};
  EXPECT_EQ(labelOf, expected);
  // Each label holds its own item's description ("Widget 100 mm") under its code.
  EXPECT_EQ(descriptionLabel["100"], 5);
  EXPECT_EQ(descriptionLabel["250"], 8);
  ExpectSoundBooks();
}
