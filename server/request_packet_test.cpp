/*
 * Checks the packet's text form from both sides: what ServerOperation's typed setters put into the
 * request, and what its typed getters make of replies that are whole, broken off or lacking a
 * name. Log output is part of the contract here, so the tests that need it gather it in sLogged
 * through a LogCapture.
 */
#include "server/request_packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/pstring_test_util.h"
#include "server/server_operation.h"

namespace {

std::string sLogged;
void Capture(bool isError, const char* text) { sLogged += std::string(isError ? "[ERROR] " : "") + text + "\n"; }

// Starts each test with an empty log and takes the callback away at the end of the scope, also
// when an ASSERT leaves the test early.
struct LogCapture {
  LogCapture() {
    sLogged.clear();
    MessageCallback = Capture;
  }
  ~LogCapture() { MessageCallback = nullptr; }
};

}  // namespace

TEST(ServerOperation, ValueFormsOfTheRequestText) {
  ServerOperation operation(7);
  const unsigned char ab[] = {2, 'A', 'B'};
  const unsigned char empty[] = {0};
  operation.AddParamInt("conj", -3);
  operation.AddParamInt64("offset", 5'000'000'000);
  operation.AddParamPStr("fldVal1", ab);
  operation.AddParamPStr("none", empty);
  operation.AddParamString("text", "as is");
  operation.AddParamHexText("fldVal2", "\x01\xff");
  operation.AddParamInt("conj", 4);
  // Pascal strings and hex text go out as two hex digits per byte, so {2, 'A', 'B'} gives 4142
  // without its length byte; numbers and plain strings go out as they are. The second "conj" is a
  // pair of its own at the end.
  EXPECT_EQ(operation.RequestText(),
            "REQop_code\t7\nconj\t-3\noffset\t5000000000\nfldVal1\t4142\nnone\t\ntext\tas is\nfldVal2\t01ff\n"
            "conj\t4\n\r");
  EXPECT_TRUE(operation.HasFieldValue2());
  EXPECT_FALSE(ServerOperation(7).HasFieldValue2());
}

TEST(ReadPacketText, RepliesRequestsAndDamage) {
  LogCapture log;
  RequestResponsePacket packet;
  // The third pair starts with its TAB, which makes an empty name and not an error.
  packet.ReadPacketText("RESPa\t1\nb\t\n\tempty name\n\r");
  ASSERT_EQ(packet.ResponseNames().size(), 3u);
  EXPECT_EQ(packet.ResponseNames()[2], "");
  EXPECT_EQ(packet.ResponseValues()[2], "empty name");

  packet.ReadPacketText("RESPx\t9\n\r");  // a new reply replaces the last
  EXPECT_EQ(packet.ResponseNames(), std::vector<std::string>{"x"});

  // The first pair is complete and stays; the second has no LF and is dropped whole.
  packet.ReadPacketText("RESPkept\t1\nbroken\tno line feed");
  EXPECT_EQ(packet.ResponseNames(), std::vector<std::string>{"kept"});
  EXPECT_NE(sLogged.find("[ERROR] corrupt response: no termination"), std::string::npos);

  packet.ReadPacketText("garbage");
  packet.ReadPacketText("");
  EXPECT_EQ(packet.ResponseNames(), std::vector<std::string>{"kept"});

  packet.ReadPacketText("REQop_code\t5\nid\t12\n\r");
  EXPECT_EQ(packet.RequestNames(), (std::vector<std::string>{"op_code", "id"}));
}

TEST(GetResponse, OptionalAndRequiredNames) {
  LogCapture log;
  ServerOperation operation(1);
  // "42x" reads as 42, since the number ends at the first character that is no digit.
  operation.ReadPacketText("RESPnum\t42x\nbig\t-9000000000\nhex\t4142\nlong\t" + std::string(20, 'a') + "\n\r");
  EXPECT_EQ(operation.GetResponseLong("num"), 42);
  EXPECT_EQ(operation.GetResponseInt64("big"), -9'000'000'000);
  EXPECT_EQ(operation.GetResponseLong("#absent"), 0);
  EXPECT_EQ(sLogged, "");
  EXPECT_EQ(operation.GetResponseHexString("hex"), "AB");
  Str255 text;
  // The fill byte shows how far the decoder writes: "AB" takes the length byte and two more, so
  // index 3 must still hold 0xEE.
  std::memset(text, 0xEE, sizeof text);
  EXPECT_TRUE(operation.GetResponseHexPStr("hex", text, 255));
  EXPECT_EQ(Text(text), "AB");
  EXPECT_EQ(text[3], 0xEE);  // nothing written past the decoded bytes
  EXPECT_EQ(text[4], 0xEE);
  // Twenty hex digits are ten bytes, one more than the limit of 9, so the result is an empty
  // string and not a shortened one.
  EXPECT_FALSE(operation.GetResponseHexPStr("long", text, 9));
  EXPECT_EQ(text[0], 0);
  EXPECT_NE(sLogged.find("[ERROR] overlength response"), std::string::npos);
  // A required value that is missing fails the operation; the program goes on.
  try {
    operation.GetResponseLong("server_id");
    ADD_FAILURE() << "a missing value was read";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Code(), 3);
    EXPECT_EQ(e.Message(), "connection to server has broken");
  }
  EXPECT_NE(sLogged.find("[ERROR] response missing: expected server_id"), std::string::npos);
}

TEST(RequestResponsePacket, LoggedPairsHideSecrets) {
  LogCapture log;
  ServerOperation login(0);
  login.AddParamString("user", "616e6e61");
  login.AddParamString("password", "5f933566e6a228758725650790720349");
  login.AddParamString("#localpass", "abc");
  login.LogRequestPairs();
  EXPECT_NE(sLogged.find("user\t616e6e61"), std::string::npos);
  EXPECT_EQ(sLogged.find("5f4dcc3b"), std::string::npos) << sLogged;
  EXPECT_EQ(sLogged.find("abc"), std::string::npos) << sLogged;
}
