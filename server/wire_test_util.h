// Test side of the wire, written apart from the client's codec so that the two check each
// other: the running checksum summed byte by byte, frames built by hand, and a CSocket
// bound to one end of a socket pair.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "server/socket.h"

namespace wire_test {

// The signed-byte Adler sum of the wire counted byte by byte: 32-bit wrapping sums reduced
// after every 5,552 bytes of a piece and at its end, pieces of 65,535 bytes.
inline std::uint32_t ReferenceChecksum(std::uint32_t value, const std::string& bytes) {
  std::uint64_t a = value & 0xFFFF, b = value >> 16;
  std::size_t inPiece = 0;
  for (unsigned char byte : bytes) {
    a = (a + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)))) & 0xFFFFFFFF;
    b = (b + a) & 0xFFFFFFFF;
    if (++inPiece % 5552 == 0 || inPiece == 65535) {
      a %= 65521;
      b %= 65521;
      if (inPiece == 65535) inPiece = 0;
    }
  }
  if (inPiece % 5552 != 0) {
    a %= 65521;
    b %= 65521;
  }
  return static_cast<std::uint32_t>(b << 16 | a);
}

inline std::string Little32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
  return bytes;
}

inline std::uint32_t ReadLittle32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A frame as a peer writes it.
inline std::string Frame(const std::string& payload, std::uint32_t checksum = 0, char kind = '1') {
  return std::string("M") + kind + Little32(static_cast<std::uint32_t>(payload.size())) + payload + "M1" +
         Little32(checksum);
}

// A CSocket on one end of a stream socket pair; the test writes and reads the other end.
class PairedSocket : public CSocket {
 public:
  PairedSocket() {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0) {
      mSocket = ends[0];
      peer = ends[1];
    }
  }
  ~PairedSocket() override {
    if (peer >= 0) ::close(peer);
  }
  void PeerWrite(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = ::send(peer, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
  void ClosePeer() {
    ::close(peer);
    peer = -1;
  }
  int peer = -1;
};

}  // namespace wire_test
