// Journeys of File > Import: a names file whose columns the user lines up with the map's
// fields by dragging rows in the Import Field Order window, and an items file imported with
// Update if Exists, with the import progress window's Print.
//
// journey: command 6404 "&Names... (Import)"
// journey: command 6405 "&Items... (Import)"
// journey: command 9 "&Print..."
// journey: button "F_IMPPROGRESS" "Import"
// journey: button "F_IMPPROGRESS" "Print"
#include <filesystem>
#include <fstream>
#include <sstream>

#include "journeys/journey.h"

namespace {

class ImportJourney : public CJourney {
 protected:
  // The fields of a record of the sample's copy by Lookup, one answer each.
  std::vector<std::string> Lookups(const std::string& code, const std::vector<std::string>& fields) {
    std::vector<std::string> commands;
    // Each in brackets: an empty answer is an answer too.
    for (const std::string& field : fields)
      commands.push_back("=\"[\" + Lookup(\"" + code + "\", \"" + field + "\") + \"]\"");
    return Shell(commands);
  }
};

// The names map takes column 3 as Contact; the file's third column is the customer type.
// The user scrolls the map to CustomerType and drags it up past the top of the list onto
// Contact's row (the rows scroll on as the pointer reaches the first one shown): the two rows
// change places, the Import Field Order window shows CustomerType beside column 3, and the
// import puts each column into the field the user put it beside.
TEST_F(ImportJourney, ANamesFileImportsIntoTheFieldsItsRowsWereDraggedTo) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::string file = WriteHomeFile("typed names.txt", "Code\tName\tCustomerType\nJOURNEY1\tJourney One Ltd\t1\n");
  Choose({"File", "Import", "Names..."});
  AnswerFileDialog("Please select a text file", file);
  ASSERT_TRUE(WaitForWindow("Import Field Order"));
  EXPECT_NE(Joined().find("3 | CustomerType | 1 | \xE2\x86\x92 | Contact"), std::string::npos) << Joined();
  Wheel("Contact", 120);
  ASSERT_TRUE(ShowsText("CustomerType"));
  ASSERT_FALSE(ShowsText("Contact")) << "the map did not scroll";
  Drag("CustomerType", "Position");
  EXPECT_NE(Joined().find("3 | CustomerType | 1 | \xE2\x86\x92 | CustomerType | 4 | \xE2\x86\x92 | Position"),
            std::string::npos)
      << Joined();
  Wheel("Position", 120);
  EXPECT_NE(Joined().find("19 | \xE2\x86\x92 | Contact"), std::string::npos) << "Contact went where CustomerType was";
  // Print (its key; the menus wait while the window is up) prints the map as it now stands.
  Keys("ctrl+p");
  ASSERT_EQ(FrontTitle().rfind("Import Map @ ", 0), 0u) << Screen();
  CloseWindow(FrontTitle());
  Click("OK", "Import Field Order");
  ASSERT_TRUE(WaitForWindow(""));
  EXPECT_TRUE(ShowsText("There are no errors in the data. You may click Import to begin the import.")) << Screen();
  Click("Import");  // the progress window has no title: the front one
  EXPECT_TRUE(ShowsText("created: 1; updated: 0", "", true)) << Screen();
  Click("Close");
  ASSERT_TRUE(WaitUntilGone("Import Field Order"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Lookups("JOURNEY1", {"Name.Name", "Name.CustomerType", "Name.Contact"}),
            (std::vector<std::string>{"[Journey One Ltd]", "[1]", "[]"}));
  ExpectSoundBooks();
}

// An items file in the items map's columns (as the sample's items are kept), two prices
// changed and one item more: Options... sets Update if Exists, OK checks the file and Import
// updates the two and adds the third; Print prints what the progress window says.
TEST_F(ImportJourney, AnItemsFileWithUpdateIfExistsChangesTwoPricesAndAddsAnItem) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  std::ifstream sample(std::string(BV_SOURCE_DIR) + "/sample/items.txt");
  std::string heading, w100, w150, w200;
  std::getline(sample, heading);
  std::getline(sample, w100);
  std::getline(sample, w150);
  std::getline(sample, w200);
  const auto priced = [](std::string line, const std::string& code, const std::string& from, const std::string& to) {
    line.replace(0, line.find('\t'), code);
    line.replace(line.find("\t" + from + "\t"), from.size() + 2, "\t" + to + "\t");
    return line;
  };
  const std::string file = WriteHomeFile("items.txt", heading + "\n" + priced(w100, "W100", "12.50", "13.95") + "\n" +
                                                  priced(w150, "W150", "18.00", "19.50") + "\n" +
                                                  priced(w200, "W300", "24.75", "36.00") + "\n");
  std::filesystem::create_directories(Home() + "/Documents");
  Choose({"File", "Import", "Items..."});
  AnswerFileDialog("Please select a text file", file);
  ASSERT_TRUE(WaitForWindow("Import Field Order"));
  Click("Options\xE2\x80\xA6");
  ASSERT_TRUE(WaitForWindow("Options"));
  Click("Update if Exists");
  Click("OK", "Options");
  ASSERT_TRUE(WaitUntilGone("Options"));
  Click("OK", "Import Field Order");
  EXPECT_TRUE(ShowsText("There are no errors in the data. You may click Import to begin the import.")) << Screen();
  Click("Import");  // the progress window has no title: the front one
  EXPECT_TRUE(ShowsText("created: 1; updated: 2", "", true)) << Screen();
  // Print shows the messages in the preview, which the user closes.
  Click("Print");
  ASSERT_EQ(FrontTitle().rfind("Import @ ", 0), 0u) << Screen();
  EXPECT_TRUE(ShowsText("Page 1 of 1")) << Screen();
  CloseWindow(FrontTitle());
  Click("Close");
  ASSERT_TRUE(WaitUntilGone("Import Field Order"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  const auto price = [&](const std::string& code) { return Lookups(code, {"Product.SellPrice"}).at(0); };
  EXPECT_EQ(price("W100"), "[13.95]");
  EXPECT_EQ(price("W150"), "[19.5]");
  EXPECT_EQ(price("W200"), "[24.75]") << "an item the file does not name";
  EXPECT_EQ(price("W300"), "[36]");
  EXPECT_EQ(Lookups("W300", {"Product.Description"}).at(0), "[Widget 200 mm]");
  ExpectSoundBooks();
}

}  // namespace
