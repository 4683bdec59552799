// A user's preferences on a server document: Copy puts the server's settings of the user on
// the clipboard whole, Paste sends them back for another user, Clear sends none (only to a
// server new enough), and a refused fetch leaves the clipboard as it was.
#include "adminwin/user_preferences.h"

#include <gtest/gtest.h>

#include "documents/document_test_util.h"
#include "foundation/base64.h"
#include "platform/ui_port.h"
#include "platform/window/clipboard.h"
#include "server/loopback_server_document_test_util.h"

namespace {

const std::string kSettings = std::string("MooM\0\x01settings", 14);

std::string Hex(const std::string& bytes) { return HexEncodeBytes(bytes.data(), bytes.size()); }

class UserPreferencesTest : public document_test::DocumentTest {};

TEST_F(UserPreferencesTest, CopyAndPasteCarryTheSettingsWholeBetweenUsers) {
  bool refuse = false;
  wire_test::LoopbackServerDocument server("8.1.4b35", [&](const wire_test::PeerRequest& request) {
    if (request.Get("op_code") == "75")
      return refuse ? std::string("ok\t0\n") : "ok\t1\nblob_data\t" + Hex(kSettings) + "\n";
    return std::string("ok\t1\n");
  });
  CMemoryClipboard clipboard;
  EXPECT_EQ(UserPreferencesMenuItems(&clipboard), "Clear User Preferences;Copy User Preferences");
  ASSERT_TRUE(CopyUserPreferences("bb", &clipboard));
  EXPECT_EQ(clipboard.GetData("UBLO").value_or(""), kSettings);
  EXPECT_EQ(UserPreferencesMenuItems(&clipboard),
            "Clear User Preferences;Copy User Preferences;Paste User Preferences");
  ASSERT_TRUE(PasteUserPreferences("cc", &clipboard));
  ASSERT_TRUE(ClearUserPreferences("dd"));

  refuse = true;
  EXPECT_FALSE(CopyUserPreferences("ee", &clipboard));
  EXPECT_EQ(clipboard.GetData("UBLO").value_or(""), kSettings) << "a refused fetch leaves the clipboard";

  const auto requests = server.peer.Requests();
  ASSERT_EQ(requests.size(), 4u);
  const struct {
    const char* op;
    const char* user;
    std::string blob;
  } expected[] = {{"75", "bb", "<missing>"}, {"82", "cc", Hex(kSettings)}, {"82", "dd", ""}, {"75", "ee", "<missing>"}};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].Get("op_code"), expected[i].op);
    EXPECT_EQ(requests[i].Get("user"), Hex(expected[i].user));
    EXPECT_EQ(requests[i].Get("blob_data"), expected[i].blob);
  }
}

TEST_F(UserPreferencesTest, AnOlderServerCannotClear) {
  wire_test::LoopbackServerDocument server("8.0.6b12", [](const wire_test::PeerRequest&) { return std::string("ok\t1\n"); });
  TheHeadlessUIPort().Reset();
  EXPECT_FALSE(ClearUserPreferences("bb"));
  EXPECT_TRUE(server.peer.Requests().empty());
  ASSERT_FALSE(TheHeadlessUIPort().Alerts().empty());
  EXPECT_EQ(TheHeadlessUIPort().Alerts().back().message, "Server needs to be v8.0.6 or later");
}

}  // namespace
