// Journeys of building an item from its recipe on the sample, given a serial-tracked kit
// built of two 100 mm widgets: Build Product on the kit in the Items list widens the window
// to the grid of serial numbers, one line per kit to build; Build stays disabled until each
// line has its new number, and the build's journal puts each numbered kit into stock and
// takes the widgets out. A plug-in loaded at start takes the window's Import button and
// fills the grid's numbers, which Build then posts.
// journey: button "Build Products" "Import"
#include <map>
#include <string>
#include <vector>

#include "journeys/journey.h"
#include "journeys/signed_package.h"

namespace {

constexpr char kItems[] = "Items";
constexpr char kBuild[] = "Build Products";

// The plug-in of the window's Import button: a serial number for each line of the grid,
// and what it did.
constexpr char kSerialImport[] =
    "on ItemHit:F_BUILDFORM:B_BUTTON(w, item)\n"
    "  let l = GetListHandle(w, \"L_SERIALS\")\n"
    "  let n = GetListLineCount(l)\n"
    "  let row = 0\n"
    "  while row < n\n"
    "    SetListField(l, row, 1, \"IMP-00\" + (row + 1))\n"
    "    let row += 1\n"
    "  endwhile\n"
    "  Alert(\"Imported \" + n + \" serial numbers\")\n"
    "end\n";

class BuildProductsJourney : public CJourney {
 protected:
  // A new kit, tracked by serial number (Flags 0x1000000, stocked 0x8), built of two
  // widgets each.
  void MakeASerialTrackedKit() {
    ASSERT_NO_FATAL_FAILURE(ImportItem({{"Code", "SKIT"},
                                        {"Description", "Serial kit"},
                                        {"SalesAcct", "4200"},
                                        {"StockAcct", "1300"},
                                        {"COGAcct", "5200"},
                                        {"SellUnit", "ea"},
                                        {"BuyUnit", "ea"},
                                        {"ConversionFactor", "1"},
                                        {"Type", "P"},
                                        {"Flags", "16777224"}}));
    const std::vector<std::string> made =
        ShellCommands({"import map=\":/BUILD\" data=\"SKIT\t2\tW100\t\""}, {"-D", "-W"});
    ASSERT_EQ(made.size(), 1u);
    ASSERT_NE(made[0].find("created: 1"), std::string::npos) << made[0];
  }
  std::string Shown(const std::string& expression) { return Answer1(expression); }
  // Build Product on the kit from the Items list, two to build: the window with its grid.
  void OpenBuildOfTwoKits() {
    Keys("ctrl+3");
    ASSERT_TRUE(WaitForWindow(kItems)) << Screen();
    Click("SKIT", kItems);
    ASSERT_NO_FATAL_FAILURE(Choose({"Command", "Build Product..."}));
    ASSERT_TRUE(WaitForWindow(kBuild)) << Screen();
    EXPECT_TRUE(ShowsText("Serial kit", kBuild)) << Joined(kBuild);
    ClickBeside("Qty to build:", 70, kBuild);
    Keys("ctrl+a");
    Type("2");
    Keys("Tab");
    ASSERT_TRUE(ShowsText("Provide serial/batch numbers for built products", kBuild)) << Screen();
  }
};

TEST_F(BuildProductsJourney, ASerialTrackedKitIsBuiltWithANewNumberForEachUnit) {
  ASSERT_NO_FATAL_FAILURE(MakeASerialTrackedKit());
  const std::string widgetsBefore = Shown("=Find(\"Product.StockOnHand\", \"Code = `W100`\", 1, \",\")");
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  // Two kits: the grid asks a new serial number for each.
  ASSERT_NO_FATAL_FAILURE(OpenBuildOfTwoKits());
  const std::vector<DrawnText> asked = DrawnTexts(kBuild);
  int placeholders = 0;
  for (const DrawnText& text : asked) placeholders += text.text == "allocate new serial/batch #";
  EXPECT_EQ(placeholders, 2) << Joined(kBuild);
  Click("Build", kBuild);
  EXPECT_TRUE(Shows(kBuild)) << "built without its serial numbers";
  Click("allocate new serial/batch #", kBuild);
  Type("KS-001");
  Keys("Tab");  // on to the next line's number
  Type("KS-002");
  Keys("Tab");
  Click("Build", kBuild);
  ASSERT_TRUE(WaitUntilGone(kBuild)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());

  EXPECT_EQ(Shown("=Find(\"Product.StockOnHand\", \"Code = `SKIT`\", 1, \",\")"), "2");
  EXPECT_EQ(Shown("=Find(\"Product.StockOnHand\", \"Code = `W100`\", 1, \",\")"),
            std::to_string(std::stoi(widgetsBefore) - 4));
  const std::string numbered = Shown("=Find(\"Inventory.Identifier\", \"Qty = 1\", 5, \",\")");
  EXPECT_TRUE(numbered == "KS-001,KS-002" || numbered == "KS-002,KS-001") << numbered;
  ExpectSoundBooks();
}

// The serial numbers' plug-in, a signed package the program loads at start from the
// standard Scripts folder's Autoload folder (put there once the first start has laid the
// standard plug-ins out): Import fills both lines of the grid, the plug-in says so, and
// Build posts the kits under its numbers.
TEST_F(BuildProductsJourney, ThePlugInOfImportFillsTheSerialNumbersThatBuildPosts) {
  ASSERT_NO_FATAL_FAILURE(MakeASerialTrackedKit());
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(Exit());
  PackageContents contents;
  contents.scripts.push_back(PackageScript{"SerialImport", 1, kSerialImport});
  ASSERT_NO_FATAL_FAILURE(WriteSignedPackage(
      DataFolder() + "/Brantovale 9 Standard Plug-Ins/Scripts/Autoload/Preload_SerialImport.bvblob", contents));
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(OpenBuildOfTwoKits());
  Click("Import", kBuild);
  ASSERT_TRUE(WaitForWindow("Brantovale")) << Screen();
  EXPECT_TRUE(ShowsText("Imported 2 serial numbers", "Brantovale")) << Joined("Brantovale");
  Answer("OK");
  EXPECT_TRUE(ShowsText("IMP-001", kBuild)) << Joined(kBuild);
  EXPECT_TRUE(ShowsText("IMP-002", kBuild)) << Joined(kBuild);
  EXPECT_FALSE(ShowsText("allocate new serial/batch #", kBuild)) << Joined(kBuild);
  Click("Build", kBuild);
  ASSERT_TRUE(WaitUntilGone(kBuild)) << "Build is not offered once the plug-in gave the numbers: " << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());

  EXPECT_EQ(Shown("=Find(\"Product.StockOnHand\", \"Code = `SKIT`\", 1, \",\")"), "2");
  const std::string numbered = Shown("=Find(\"Inventory.Identifier\", \"Qty = 1\", 5, \",\")");
  EXPECT_TRUE(numbered == "IMP-001,IMP-002" || numbered == "IMP-002,IMP-001") << numbered;
  ExpectSoundBooks();
}

}  // namespace
