// CSocket: the byte transport of the server connection and the owner of its frame format.
// One TCP socket, optionally under a TLS session, carries one framed request and one framed
// reply at a time. CClientConnection (client_connection.h) derives from it and adds
// connecting, TLS set-up, reconnection and the request/reply transaction.
//
// Frame (multi-byte numbers little-endian):
//
// | offset | size | content                                                            |
// |--------|------|--------------------------------------------------------------------|
// | 0      | 1    | 'M'                                                                |
// | 1      | 1    | '1' plain payload, '2' zlib-compressed payload                      |
// | 2      | 4    | payload length n; a received frame needs 1 <= n <= 29,999,999       |
// | 6      | n    | payload (the compressed bytes when byte 1 is '2')                   |
// | 6+n    | 1    | 'M'                                                                |
// | 7+n    | 1    | '1' (also after a compressed payload)                               |
// | 8+n    | 4    | the sender's running checksum after this payload; 0 while it has    |
// |        |      | checking off                                                       |
//
// Running checksums: each direction keeps one SignedAdler32 value for the life of the
// object, fed with the payload bytes as they travel in pieces of at most 65,535 bytes. The
// receive value is fed from the first frame whose checksum is not 0 (checking turns on for
// good), the send value from the first frame built after that. A reconnection sets both
// back to 0.
#pragma once

#include <openssl/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The wire's running checksum: value continued over count bytes, fed in pieces of at most
// 65,535 bytes (the checksum's length is 16 bits wide), each piece continuing from the last.
std::uint32_t FeedWireChecksum(std::uint32_t value, const void* bytes, std::size_t count);

// Frame sizes and limits.
inline constexpr std::size_t kFrameHeaderSize = 6;
inline constexpr std::size_t kFrameTrailerSize = 6;
inline constexpr std::uint32_t kMaxFramePayload = 29'999'999;
// Payloads longer than this travel compressed once compression is on.
inline constexpr std::size_t kCompressAbove = 5000;

// Exception codes of the transport that the transaction tells apart: 0 and 1 a network
// failure a reconnection may cure, kPeerNotTLS a peer that does not speak TLS as expected,
// kTLSSystemError a TLS failure of the system.
inline constexpr std::int32_t kPeerNotTLS = 98765;
inline constexpr std::int32_t kTLSSystemError = 98764;

// Owns the socket, the TLS session on it and the one packet buffer reused for every
// outgoing frame and incoming payload. One thread at a time uses it; the abort and
// compression flags are atomic because another thread may look at them.
class CSocket {
 public:
  CSocket();
  CSocket(const CSocket&) = delete;
  CSocket& operator=(const CSocket&) = delete;
  virtual ~CSocket();

  // Writes all count bytes or throws Exception (code 1 "Send failed", 98765, ...).
  virtual void Send(const void* bytes, std::size_t count);
  // Reads exactly count bytes or throws Exception (code 0 "Connection closed by remote
  // host", code 1 "Network Receive Error", 98765, 98764).
  virtual void Receive(void* buffer, std::size_t count);
  // Makes the buffer at least n bytes (contents not kept); 0 leaves no buffer.
  virtual void ReserveBuffer(std::size_t n);
  virtual void FreeBuffer();

  // Builds the frame of payload in the packet buffer; its size (payload size + 12).
  std::size_t FramePacket(const std::string& payload);
  // Reads and checks one frame, leaves its payload at Buffer() and sets
  // LastFrameCompressed; the payload length. Throws Exception on any fault (table in
  // the .cpp); the socket, buffer and checksums stay as they are.
  std::uint32_t ReadPacket();

  // Receive and send time-outs of the socket.
  void SetTimeouts(int seconds);
  // The peer's numeric address ("10.0.0.5" also for an IPv4-mapped IPv6 peer); "BAD-IP".
  std::string PeerAddress() const;

  const std::uint8_t* Buffer() const { return mBuffer.get(); }
  std::size_t BufferCapacity() const { return mCapacity; }
  bool LastFrameCompressed() const { return mLastFrameCompressed; }
  bool ChecksumOn() const { return mChecksumOn; }
  void SetCompressionOn(bool on) { mCompressionOn.store(on); }
  bool CompressionOn() const { return mCompressionOn.load(); }
  bool Broken() const { return mBroken; }
  void SetBroken(bool broken) { mBroken = broken; }
  bool Aborted() const { return mAbort.load(); }
  std::uint32_t SendChecksum() const { return mSendChecksum; }
  std::uint32_t ReceiveChecksum() const { return mReceiveChecksum; }

 protected:
  // Both running checksums back to 0 (a reconnection starts).
  void ResetChecksums();

  int mSocket = -1;
  SSL* mTLS = nullptr;
  std::atomic<bool> mAbort{false};
  bool mBroken = false;
  std::uint64_t mBytesSent = 0;
  int mRetryWindowSeconds = 30;

 private:
  void SendPlain(const std::uint8_t* bytes, std::size_t count);
  void ReceivePlain(std::uint8_t* bytes, std::size_t count);
  void SendTLS(const std::uint8_t* bytes, std::size_t count);
  void ReceiveTLS(std::uint8_t* bytes, std::size_t count);

  std::unique_ptr<std::uint8_t[]> mBuffer;
  std::size_t mCapacity = 0;
  std::uint32_t mSendChecksum = 0;
  std::uint32_t mReceiveChecksum = 0;
  bool mChecksumOn = false;
  std::atomic<bool> mCompressionOn{false};
  bool mLastFrameCompressed = false;
};
