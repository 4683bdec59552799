/*
 * Compares frames built by FramePacket with those of the test helpers, and reads frames written by
 * the peer end back through ReadPacket. The checksum is tested alone first, then as a running
 * value across frames, where the order of calls on one socket decides the expected numbers.
 * Malformed frames are matched by code and message, and the peer address over a loopback
 * connection.
 */
#include "server/socket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <random>
#include <thread>

#include "foundation/checksum.h"
#include "foundation/compression.h"
#include "foundation/exceptions.h"
#include "server/wire_test_util.h"

using wire_test::Frame;
using wire_test::PairedSocket;
using wire_test::ReferenceChecksum;

namespace {

std::string RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(count, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// Copies the frame out because the next one is built in the same buffer. With checking on, a call
// also advances the send checksum, so the calls in a test must keep their order.
std::string FrameBytes(CSocket& socket, const std::string& payload) {
  const std::size_t size = socket.FramePacket(payload);
  return std::string(reinterpret_cast<const char*>(socket.Buffer()), size);
}

}  // namespace

TEST(WireChecksum, KnownVectors) {
  // The sums start at 0: the low half is 97 + 98 + 99 = 294 (0x126), the high half adds up the low
  // sums, 97 + 195 + 294 = 586 (0x24A).
  EXPECT_EQ(FeedWireChecksum(0, "abc", 3), 0x024A0126u);
  const unsigned char ff = 0xFF;
  // A byte of 0xFF counts as -1. As an unsigned 32-bit sum that is 4,294,967,295, which leaves 224
  // (0xE0) modulo 65521 in both halves.
  EXPECT_EQ(FeedWireChecksum(0, &ff, 1), 0x00E000E0u);
  EXPECT_EQ(FeedWireChecksum(7, nullptr, 0), 7u);
}

TEST(WireChecksum, LongPayloadIsFedInPiecesOf65535) {
  const std::string bytes = RandomBytes(70000, 1);
  const std::uint32_t pieces = SignedAdler32(SignedAdler32(0, bytes.data(), 65535), bytes.data() + 65535, 4465);
  EXPECT_EQ(FeedWireChecksum(0, bytes.data(), bytes.size()), pieces);
  EXPECT_EQ(FeedWireChecksum(0, bytes.data(), bytes.size()), ReferenceChecksum(0, bytes));
  // Continuing across frames is the same as one long feed.
  EXPECT_EQ(FeedWireChecksum(FeedWireChecksum(0, bytes.data(), 1000), bytes.data() + 1000, 69000),
            ReferenceChecksum(ReferenceChecksum(0, bytes.substr(0, 1000)), bytes.substr(1000)));
}

TEST(FramePacket, LayoutAndCompressionThreshold) {
  PairedSocket socket;
  const std::string small = "REQop_code\t5\n\r";
  EXPECT_EQ(FrameBytes(socket, small), Frame(small));

  socket.SetCompressionOn(true);
  const std::string plain(5000, 'a');
  EXPECT_EQ(FrameBytes(socket, plain), Frame(plain));
  EXPECT_FALSE(socket.LastFrameCompressed());

  const std::string large(5001, 'a');
  const std::string frame = FrameBytes(socket, large);
  EXPECT_TRUE(socket.LastFrameCompressed());
  EXPECT_EQ(frame[1], '2');
  const std::uint32_t n = wire_test::ReadLittle32(frame, 2);
  // n is the compressed length, so the frame adds 6 header and 6 trailer bytes to it.
  ASSERT_EQ(frame.size(), n + 12u);
  EXPECT_EQ(decompress_string(frame.substr(6, n)), large);
  EXPECT_EQ(frame.substr(6 + n, 2), "M1");

  socket.SetCompressionOn(false);
  EXPECT_EQ(FrameBytes(socket, large), Frame(large));
}

// Checking is off until a frame with a non-zero checksum arrives; from then on both
// directions keep running values, and a 0 trailer is still accepted.
TEST(ReadPacket, ChecksumTurnsOnAndRuns) {
  PairedSocket socket;
  socket.PeerWrite(Frame("RESPone\t1\n\r"));
  EXPECT_EQ(socket.ReadPacket(), 11u);
  EXPECT_FALSE(socket.ChecksumOn());
  // Six header bytes, four of payload and the two trailer characters put the checksum at offset
  // 12.
  EXPECT_EQ(wire_test::ReadLittle32(FrameBytes(socket, "REQ\r"), 12), 0u);

  // The sum starts from 0 because the first frame arrived with checking off and was not fed.
  std::uint32_t peerSum = ReferenceChecksum(0, "RESPtwo\t2\n\r");
  socket.PeerWrite(Frame("RESPtwo\t2\n\r", peerSum));
  socket.ReadPacket();
  EXPECT_TRUE(socket.ChecksumOn());
  peerSum = ReferenceChecksum(peerSum, "RESP\r");
  socket.PeerWrite(Frame("RESP\r"));  // 0 accepted, running value still fed
  socket.ReadPacket();
  EXPECT_EQ(socket.ReceiveChecksum(), peerSum);
  socket.PeerWrite(Frame("RESPx\t\n\r", ReferenceChecksum(peerSum, "RESPx\t\n\r")));
  EXPECT_NO_THROW(socket.ReadPacket());

  // The send sum starts with this frame; the earlier REQ frame was built before checking came on.
  const std::string first = FrameBytes(socket, "REQa\t1\n\r");
  const std::uint32_t sent = ReferenceChecksum(0, "REQa\t1\n\r");
  EXPECT_EQ(wire_test::ReadLittle32(first, first.size() - 4), sent);
  const std::string second = FrameBytes(socket, "REQb\t2\n\r");
  EXPECT_EQ(wire_test::ReadLittle32(second, second.size() - 4), ReferenceChecksum(sent, "REQb\t2\n\r"));
}

TEST(ReadPacket, CompressedFlagComesFromTheHeader) {
  PairedSocket socket;
  const std::string packed = compress_string(std::string(9000, 'z'));
  socket.PeerWrite(Frame(packed, 0, '2'));
  EXPECT_EQ(socket.ReadPacket(), packed.size());
  EXPECT_TRUE(socket.LastFrameCompressed());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(socket.Buffer()), packed.size()), packed);
}

TEST(ReadPacket, MalformedFramesGiveTheirCodeAndMessage) {
  struct Case {
    std::string bytes;
    std::int32_t code;
    const char* message;
  };
  // The length is given because the bytes contain a zero, at which a plain C string would end.
  const std::string tlsAlert("\x15\x03\x03\x00\x02\x02\x46", 7);
  // The 30,000,000 case is one above the limit and sends no payload, so the header alone must
  // cause the refusal. The last case promises 100 bytes and delivers 5.
  const Case cases[] = {
      {"HTTP/1.1 400 Bad Request\r\n\r\n", 1, "The server is not a Brantovale server"},
      {tlsAlert, 1, "The server appears to require an SSL secured connection."},
      {std::string("X#\0\0\0\0", 6), 0, ""},
      {"M1" + wire_test::Little32(0) + "M1" + wire_test::Little32(0), 1, "Bad net packet length"},
      {"M1" + wire_test::Little32(30'000'000), 1, "Bad net packet length"},
      {"M1" + wire_test::Little32(2) + "okM2" + wire_test::Little32(0), 1, "Bad net packet trailer magic number"},
      {Frame("RESP\r", 12345), 1, "Bad net packet crc"},
      {"M1" + wire_test::Little32(100) + "short", 0, "Connection closed by remote host"},
  };
  for (const Case& c : cases) {
    PairedSocket socket;
    socket.PeerWrite(c.bytes);
    // With the peer closed, a read that wants more bytes than were written fails instead of
    // waiting for ever.
    socket.ClosePeer();
    try {
      socket.ReadPacket();
      ADD_FAILURE() << "accepted " << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Code(), c.code) << c.message;
      EXPECT_EQ(e.Message(), c.message);
    }
  }
}

TEST(ReadPacket, LargestLengthIsAccepted) {
  PairedSocket socket;
  const std::string payload(kMaxFramePayload, 'p');
  // A frame this large may not fit the socket's buffers, so the write has to run while ReadPacket
  // drains it.
  std::thread writer([&] { socket.PeerWrite(Frame(payload)); });
  EXPECT_EQ(socket.ReadPacket(), kMaxFramePayload);
  writer.join();
}

TEST(PeerAddress, MappedAddressLosesItsPrefix) {
  int listener = socket(AF_INET6, SOCK_STREAM, 0);
  if (listener < 0) GTEST_SKIP() << "no IPv6";
  int off = 0;
  // Lets the IPv6 listener take an IPv4 client, whose address then shows in its mapped form,
  // ::ffff:127.0.0.1.
  setsockopt(listener, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
  sockaddr_in6 any = {};
  any.sin6_family = AF_INET6;
  any.sin6_addr = in6addr_any;
  socklen_t length = sizeof any;
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  // The bind asked for port 0, so the port the system chose has to be read back for the client.
  getsockname(listener, reinterpret_cast<sockaddr*>(&any), &length);
  int client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in loopback = {};
  loopback.sin_family = AF_INET;
  loopback.sin_port = any.sin6_port;
  loopback.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&loopback), sizeof loopback), 0);
  struct Accepted : CSocket {
    explicit Accepted(int fd) { mSocket = fd; }
  } accepted(accept(listener, nullptr, nullptr));
  EXPECT_EQ(accepted.PeerAddress(), "127.0.0.1");
  ::close(client);
  ::close(listener);
  PairedSocket local;
  EXPECT_EQ(local.PeerAddress(), "BAD-IP");
}
