// Journeys of Command > Asset Register's Revalue... and Dispose... on the Assets list: they
// are the asset register plug-in's handlers, offered for one highlighted asset; without
// that plug-in each tells the user which handler is missing, and the asset stays as it was.
//
// journey: command 2071 "&Revalue..."
// journey: command 2072 "&Dispose..."
#include <string>

#include "journeys/journey.h"
#include "records/schema_tables.h"

namespace {

constexpr char kAssets[] = "Assets";

class AssetRegisterJourney : public CJourney {};

TEST_F(AssetRegisterJourney, RevalueAndDisposeSayWhichPlugInTheyNeed) {
  const std::string assets = WriteImportFile(
      Home() + "/assets.txt", kAssetTable,
      {{{"Code", "VAN1"}, {"Description", "Delivery van"}, {"Category", "COMP"}, {"Qty", "1"}, {"Cost", "30000"},
        {"AcquisitionDate", "2024-06-01"}, {"Type", "SL"}, {"Rate", "20"}}});
  ShellOnSample({"import filename=\"Asset\" file=\"" + assets + "\""});
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"Show", "Assets"});
  ASSERT_TRUE(WaitForWindow(kAssets)) << Screen();
  Click("All", kAssets);
  EXPECT_FALSE(MenuItemEnabled({"Command", "Asset Register", "Revalue..."})) << "with no asset highlighted";
  Click("VAN1", kAssets);
  const struct {
    const char* command;
    const char* handler;
  } cases[] = {{"Revalue...", "DADerir:Revalue_Asset"}, {"Dispose...", "DADerir:Dispose_Asset"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    Choose({"Command", "Asset Register", c.command});
    ASSERT_TRUE(WaitForWindow("Brantovale")) << "nothing shown: " << Screen();
    EXPECT_TRUE(ShowsText(c.handler, "Brantovale", true)) << Screen();
    Answer("OK");
  }
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(Answer1("=Find(\"Asset.Cost\", \"Code = `VAN1`\")"), "30000");
  ExpectSoundBooks();
}

}  // namespace
