// Journeys of the Navigator's background picture: the Setup Company panel's "Background
// Picture" link asks for a picture, which is kept in the custom plug-ins' "Navigator
// Extras" as the company's name and drawn behind the panels from then on, also after the
// document is opened again. On a server document the picture is installed on the server
// for all users, and "Remove Background Picture" takes it away for all of them.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "foundation/base64.h"
#include "journeys/server_journey.h"
#include "platform/drawing/graphics.h"
#include "platform/testing/scoped_local_session.h"

namespace {

constexpr char kNavigator[] = "Duvi Widgets Ltd Navigator";
constexpr char kPictureName[] = "Duvi Widgets Ltd.png";

// A picture all of one colour (0xAARRGGBB) in the folder.
std::string WritePicture(const std::string& folder, const std::string& name, std::uint32_t argb) {
  ImageSurface picture(40, 30);
  picture.SetPixels(std::vector<std::uint32_t>(40 * 30, argb));
  const std::string path = folder + "/" + name;
  std::ofstream(path, std::ios::binary) << picture.EncodePNG();
  return path;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class NavigatorBackgroundJourney : public CJourney {
 protected:
  std::string WritePicture(const std::string& name, std::uint32_t argb) { return ::WritePicture(Home(), name, argb); }
  // The ground below the panel's last line, where nothing of the page is drawn.
  std::uint32_t Ground() {
    std::optional<DrawnText> last;
    for (const DrawnText& text : DrawnTexts(kNavigator))
      if (text.text == "Back to the plain ground.") last = text;
    EXPECT_TRUE(last) << Screen();
    return last ? ScreenPixel({last->rect.left, last->rect.bottom + 60}) : 0;
  }
  static int Red(std::uint32_t argb) { return static_cast<int>((argb >> 16) & 0xFF); }
  static int Blue(std::uint32_t argb) { return static_cast<int>(argb & 0xFF); }
  std::string Kept() const {
    return DataFolder() + "/Brantovale Custom Plug-Ins/Navigator Extras/" + kPictureName;
  }
  // A remote session draws no picture.
  const ScopedLocalSession local;
};

TEST_F(NavigatorBackgroundJourney, AChosenPictureIsDrawnBehindThePanelsAndKept) {
  const std::string red = WritePicture("red.png", 0xFFFF0000);
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_TRUE(WaitForWindow(kNavigator)) << Screen();
  Click("Setup Company", kNavigator);
  ASSERT_TRUE(ShowsText("Background Picture", kNavigator)) << Screen();
  const std::uint32_t plain = Ground();
  EXPECT_LT(Red(plain), Blue(plain)) << "the Navigator's blue-grey ground: " << std::hex << plain;

  Click("Background Picture", kNavigator);
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Select a background image for the navigator", red));
  ASSERT_TRUE(WaitForWindow(kNavigator)) << Screen();
  KeepScreenshot("red ground");
  const std::uint32_t pictured = Ground();
  // Red at a quarter over white: (255, 191, 191).
  EXPECT_GT(Red(pictured), Blue(pictured) + 40) << std::hex << pictured;
  EXPECT_TRUE(std::filesystem::exists(Kept()));
  ASSERT_NO_FATAL_FAILURE(Exit());

  // The document remembers it.
  ASSERT_NO_FATAL_FAILURE(Start({SamplePath()}));
  ASSERT_TRUE(WaitForWindow(kNavigator)) << Screen();
  Click("Setup Company", kNavigator);
  EXPECT_GT(Red(Ground()), Blue(Ground()) + 40) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
}

class NavigatorBackgroundServerJourney : public CServerJourney {
 protected:
  const ScopedLocalSession local;
  // The ops of the stand-in's requests from the index on.
  std::vector<int> OpsFrom(std::size_t from) const {
    std::vector<int> ops;
    const std::vector<wire_test::PeerRequest> requests = server->Requests();
    for (std::size_t i = from; i < requests.size(); ++i) ops.push_back(std::atoi(requests[i].Get("op_code").c_str()));
    return ops;
  }
  // Whether the ops hold the sequence, in order (others may come between).
  static bool InOrder(const std::vector<int>& ops, const std::vector<int>& sequence) {
    auto at = ops.begin();
    for (int op : sequence) {
      at = std::find(at, ops.end(), op);
      if (at == ops.end()) return false;
      ++at;
    }
    return true;
  }
  // The stand-in's copy of an uploaded file of that name below its plug-ins folder.
  std::string OnTheServer(const std::string& name) const {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(Home() + "/server/Plugins", ignored))
      if (entry.path().filename() == name) return entry.path().string();
    return "";
  }
};

// Settings stored, general data read, settings read again, general data saved.
const std::vector<int> kForAllUsers = {76, 59, 75, 62};
constexpr int kBackgroundTypeLong = 15;
constexpr std::int32_t kPNG = 0x504E4720;  // 'PNG '

TEST_F(NavigatorBackgroundServerJourney, APictureIsInstalledOnTheServerAndRemovedForAllUsers) {
  const std::string red = WritePicture(Home(), "red.png", 0xFFFF0000);
  ASSERT_NO_FATAL_FAILURE(StartOnTheServersSample());
  ASSERT_TRUE(WaitForWindow(kNavigator)) << Screen();
  Click("Setup Company", kNavigator);
  ASSERT_TRUE(ShowsText("Remove Background Picture", kNavigator)) << Screen();
  Click("Background Picture", kNavigator);
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Select a background image for the navigator", red));
  ASSERT_TRUE(ShowsText("Install image on server?", "", true)) << Screen();
  EXPECT_TRUE(ShowsText("install it for all users", "", true)) << Joined();
  std::size_t from = server->Requests().size();
  Answer("Upload");
  ASSERT_TRUE(WaitForWindow(kNavigator)) << Screen();
  const std::vector<int> installed = OpsFrom(from);
  EXPECT_TRUE(InOrder(installed, {78})) << ::testing::PrintToString(installed);
  EXPECT_TRUE(InOrder(installed, kForAllUsers)) << ::testing::PrintToString(installed);
  const std::string kept = OnTheServer(kPictureName);
  ASSERT_FALSE(kept.empty()) << "the server keeps the picture for its users";
  EXPECT_EQ(Contents(kept), Contents(red));
  EXPECT_EQ(server->GlobalLong(kBackgroundTypeLong), kPNG) << "the server's general data look for it";
  const std::vector<wire_test::PeerRequest> stored = server->RequestsOf(76);
  ASSERT_FALSE(stored.empty());
  EXPECT_GT(server->UserSettingsBytes(HexToString(stored.back().Get("user").c_str())), 0u)
      << "the user's settings were kept before the general data were read";

  from = server->Requests().size();
  Click("Remove Background Picture", kNavigator);
  ASSERT_TRUE(ShowsText("Remove image on server?", "", true)) << Screen();
  EXPECT_TRUE(ShowsText("Remove the custom background image for all users", "", true)) << Joined();
  Answer("Remove for all");
  ASSERT_TRUE(WaitForWindow(kNavigator)) << Screen();
  const std::vector<int> removed = OpsFrom(from);
  EXPECT_TRUE(InOrder(removed, kForAllUsers)) << ::testing::PrintToString(removed);
  EXPECT_EQ(server->GlobalLong(kBackgroundTypeLong), 0) << "no user's Navigator looks for it";
  EXPECT_FALSE(std::filesystem::exists(DataFolder() + "/Brantovale Custom Plug-Ins/Navigator Extras/" + kPictureName));

  ASSERT_NO_FATAL_FAILURE(Exit());
  ASSERT_TRUE(server->Quit()) << "the stand-in saves its copy";
  ExpectSoundBooks(Home() + "/server/Books.brantovale");
}

}  // namespace
