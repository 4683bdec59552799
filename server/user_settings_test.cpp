// A user's own settings stored on and loaded from the loopback server: the round trip
// through a close and a new open, the key both requests use, which parts of the document
// globals loading takes, and replies that must change nothing.
#include "server/user_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "documents/document_login.h"
#include "documents/global.h"
#include "foundation/base64.h"
#include "foundation/pstring.h"
#include "server/server_client_state.h"
#include "server/server_document.h"
#include "server/server_document_test_util.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

using server_test::ServerDocumentTest;
using wire_test::Line;

constexpr FourCharCode kSortType = MakeFourCharCode("Sort");
// A long and a text that are the user's own, and a long that is the document's.
constexpr int kUserLong = 3;        // bytes 12..15 of the longs
constexpr int kDocumentLong = 5;    // bytes 20..23: not a user setting
constexpr char kUserText[] = "preferredDI_WO";

class UserSettingsTest : public ServerDocumentTest {
 public:
  // The server's document with named users on and a resource file holding a sort order.
  std::unique_ptr<wire_test::ServerDocumentPeer> SettingsPeer(bool namedUsers) {
    auto peer = Peer();
    for (auto& [name, value] : peer->generalData) {
      if (name == "gen_data.b") value.replace(2 * kBooleanMultiUserPasswords, 2, namedUsers ? "01" : "00");
    }
    peer->files[65] = ResourceFileBytes(kSortType, 1, "by date");
    return peer;
  }
  static std::vector<wire_test::PeerRequest> RequestsOf(wire_test::ServerDocumentPeer& peer, const std::string& op) {
    std::vector<wire_test::PeerRequest> found;
    for (const auto& request : peer.documentPeer->Requests())
      if (request.Get("op_code") == op) found.push_back(request);
    return found;
  }
  static std::string SortOrder() { return CurrentDocumentFile->GetStringResource(kSortType, 1); }
};

TEST_F(UserSettingsTest, SettingsStoredAtCloseComeBackAtTheNextOpenUnderTheInitials) {
  auto peer = SettingsPeer(true);
  OpenServerDocument(Link(*peer));
  // Nothing stored yet: the server's "ok" 0 leaves the document's own settings.
  ASSERT_EQ(RequestsOf(*peer, "75").size(), 1u);
  EXPECT_EQ(SortOrder(), "by date");
  const std::int32_t documentLong = gGlobal->Long(kDocumentLong);

  gGlobal->SetLong(kUserLong, 777);
  gGlobal->SetLong(kDocumentLong, documentLong + 1);
  gGlobal->SetText(kUserText, "4-1000");
  CurrentDocumentFile->PutStringResource(kSortType, 1, "by name");
  CloseServerDocument();

  // The user is named by the initials ("ann"), not the name ("anna"), in both requests.
  const auto stored = RequestsOf(*peer, "76");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(HexToString(stored[0].Get("user").c_str()), "ann");
  std::vector<std::string> order;
  for (const auto& [name, value] : stored[0].pairs)
    if (name.rfind("gen_data.", 0) == 0 || name == "blob_data") order.push_back(name);
  EXPECT_EQ(order, (std::vector<std::string>{"gen_data.l", "gen_data.s", "gen_data.d", "gen_data.b", "gen_data.c",
                                             "gen_data.t", "blob_data"}));
  EXPECT_EQ(stored[0].Get("gen_data.t").size(), 2u * 2702);

  OpenServerDocument(Link(*peer));
  const auto loads = RequestsOf(*peer, "75");
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_EQ(HexToString(loads[1].Get("user").c_str()), "ann");
  EXPECT_EQ(gGlobal->Long(kUserLong), 777);
  EXPECT_EQ(gGlobal->Text(kUserText), "4-1000");
  EXPECT_EQ(SortOrder(), "by name");
  // The document's own values are the server's general data, not the user's copy.
  EXPECT_EQ(gGlobal->Long(kDocumentLong), documentLong);
  CloseServerDocument();
}

TEST_F(UserSettingsTest, WithoutNamedUsersBothRequestsActOnTheSharedSettings) {
  auto peer = SettingsPeer(false);
  OpenServerDocument(Link(*peer));
  CloseServerDocument();
  for (const char* op : {"75", "76"}) {
    const auto requests = RequestsOf(*peer, op);
    ASSERT_EQ(requests.size(), 1u) << op;
    EXPECT_EQ(requests[0].Get("user"), "") << op;
  }
  EXPECT_EQ(peer->userSettings.count(""), 1u);
}

// A whole reply whose longs are all 0xFF (the user's long reads -1 once taken), with the
// value of one item replaced.
std::string SettingsReply(const std::string& item, const std::string& value) {
  std::string lines;
  for (int area : {kLongsArea, kShortsArea, kDoublesArea, kBooleansArea, kCharsArea, kTextsArea}) {
    const GlobalAreaLayout& layout = GlobalAreaLayoutOf(area);
    const std::string whole(2 * layout.size, area == kLongsArea ? 'f' : '0');
    if (layout.itemName != item || !value.empty()) lines += Line(layout.itemName, layout.itemName == item ? value : whole);
  }
  return lines + Line("blob_data", item == "blob_data" ? value : "");
}

TEST_F(UserSettingsTest, RepliesThatDoNotDecodeChangeNothing) {
  const struct {
    std::string item, value;
    bool taken;
  } cases[] = {
      {"", "", true},                                          // the whole reply, as it should be
      {"gen_data.t", "zz", false},                             // not hexadecimal
      {"gen_data.s", "", false},                               // missing
      {"gen_data.l", std::string(2 * 81, 'f'), false},         // longer than its section
      {"blob_data", HexEncodeBytes("not a resource list!", 20), false},  // resources that do not read
      {"blob_data", HexEncodeBytes("MooM\0\0\0\0\0\0\0\1\0\0\0\1", 16), false},  // a record missing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    auto peer = SettingsPeer(true);
    peer->userSettings["ann"] = SettingsReply(c.item, c.value);
    OpenServerDocument(Link(*peer));
    EXPECT_EQ(gGlobal->Long(kUserLong) == -1, c.taken);
    EXPECT_EQ(SortOrder(), "by date");
    CloseServerDocument();
  }
}

TEST_F(UserSettingsTest, NoResourceFileMeansNothingIsLoadedOrStored) {
  auto peer = Peer();  // the server sends no resource file
  OpenServerDocument(Link(*peer));
  CloseServerDocument();
  EXPECT_TRUE(RequestsOf(*peer, "75").empty());
  EXPECT_TRUE(RequestsOf(*peer, "76").empty());
}

TEST(CopyCleanPStrTest, TextsAreTakenWholeOrEmptied) {
  struct Case {
    std::string text;
    std::size_t size;
    std::string expected;
  } cases[] = {
      {std::string(13, 'a'), 14, std::string(13, 'a')},
      {std::string(14, 'a'), 14, ""},  // needs 15 bytes with its length byte
      {"a\tb", 14, ""},
      {"", 8, ""},
  };
  for (const Case& c : cases) {
    Str255 source;
    StringToPStr(c.text, source);
    unsigned char field[40];
    std::memset(field, 0x7F, sizeof field);
    field[0] = 3;
    CopyCleanPStr(source, field, c.size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field + 1), field[0]), c.expected) << c.text;
  }
}

TEST(ApplyUserSettingsTest, OnlyTheUserSettingFieldsAreTaken) {
  CGlobal live;
  std::vector<unsigned char> loaded(kGlobalStoredSize, 0xAB);
  const std::size_t texts = GlobalAreaLayoutOf(kTextsArea).offset;
  const auto put = [&](std::size_t at, const std::string& text) {
    loaded[texts + at] = static_cast<unsigned char>(text.size());
    std::memcpy(loaded.data() + texts + at + 1, text.data(), text.size());
  };
  put(38, std::string(13, 'x'));   // a clean text of 14 bytes: taken
  put(52, std::string(14, 'x'));   // too long for its 14 bytes: emptied
  put(66, "a\x01");                // a control character: emptied
  put(1386, std::string(40, 'c'));  // cut to its 32 bytes without the test
  ApplyUserSettings(loaded.data(), live);
  const unsigned char* stored = live.Stored();
  const auto at = [&](int area, std::size_t offset) { return stored[GlobalAreaLayoutOf(area).offset + offset]; };
  const struct {
    int area;
    std::size_t offset;
    unsigned char expected;
  } bytes[] = {
      {kLongsArea, 11, 0},    {kLongsArea, 12, 0xAB}, {kLongsArea, 15, 0xAB}, {kLongsArea, 16, 0},
      {kShortsArea, 3, 0},    {kShortsArea, 4, 0xAB}, {kBooleansArea, 5, 0xAB}, {kBooleansArea, 6, 0},
      {kBooleansArea, 181, 0xAB}, {kCharsArea, 29, 0xAB}, {kCharsArea, 30, 0}, {kDoublesArea, 0, 0},
      {kTextsArea, 8, 0},     // the document password is never a user's
  };
  for (const auto& b : bytes) EXPECT_EQ(at(b.area, b.offset), b.expected) << b.area << ":" << b.offset;
  EXPECT_EQ(at(kTextsArea, 38), 13);
  EXPECT_EQ(at(kTextsArea, 52), 0);
  EXPECT_EQ(at(kTextsArea, 66), 0);
  EXPECT_EQ(at(kTextsArea, 1386), 31);
}

}  // namespace
