// The frame codec and the send and receive loops of the server connection.
//
// Faults of ReadPacket, each an Exception:
//
// | condition                                   | code | message                                      |
// |---------------------------------------------|------|----------------------------------------------|
// | header 'X' or second byte '#'               | 0    | "Network connection broken" (server client)  |
// | a TLS alert record (21, 3) on a plain link  | 1    | "The server appears to require an SSL ..."   |
// | other header not beginning 'M'              | 1    | "The server is not a Brantovale server"      |
// | length 0 or above 29,999,999                | 1    | "Bad net packet length"                      |
// | trailer not 'M', '1'                        | 1    | "Bad net packet trailer magic number"        |
// | checksum mismatch                           | 1    | "Bad net packet crc"                         |
#include "server/socket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "foundation/checksum.h"
#include "foundation/compression.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/server_hooks.h"

namespace {

// The most bytes one plain send or recv moves.
constexpr std::size_t kChunk = 0x80000;
// The most bytes one checksum call takes.
constexpr std::size_t kChecksumPiece = 65535;

// Least significant byte first, whatever the host's byte order: 0x01020304 is stored as 04 03 02
// 01.
void PutLittle32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Each byte is widened to 32 unsigned bits before its shift, so a top byte of 0x80 or more cannot
// run into the sign of an int.
std::uint32_t GetLittle32(const std::uint8_t* at) {
  return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

// A socket time-out set by SetTimeouts also shows up as EAGAIN or EWOULDBLOCK, so a retry can mean
// another full wait.
bool IsRetryableErrno(int error) { return error == EINTR || error == EAGAIN || error == EWOULDBLOCK; }

using Clock = std::chrono::steady_clock;

// The steady clock is unaffected by changes to the wall clock. Reaching the limit exactly counts
// as passed, so a window of 0 seconds allows no retry.
bool WindowPassed(Clock::time_point start, int seconds) { return Clock::now() - start >= std::chrono::seconds(seconds); }

}  // namespace

// A running sum: passing the result back in continues it over the next bytes. A run of 70000 bytes
// is fed as 65535 and then 4465; a count of 0 returns the value unchanged.
std::uint32_t FeedWireChecksum(std::uint32_t value, const void* bytes, std::size_t count) {
  auto at = static_cast<const std::uint8_t*>(bytes);
  while (count > 0) {
    const std::size_t piece = std::min(count, kChecksumPiece);
    value = SignedAdler32(value, at, static_cast<std::uint32_t>(piece));
    at += piece;
    count -= piece;
  }
  return value;
}

CSocket::CSocket() = default;

CSocket::~CSocket() {
  if (mTLS) SSL_free(mTLS);
  if (mSocket >= 0) ::close(mSocket);
}

// Only grows, so the capacity may exceed the current frame. Growing drops the old contents instead
// of copying them, and any pointer taken from mBuffer earlier is then dead.
void CSocket::ReserveBuffer(std::size_t n) {
  if (mCapacity >= n) return;
  FreeBuffer();
  if (n == 0) return;
  mBuffer.reset(new std::uint8_t[n]);
  mCapacity = n;
}

void CSocket::FreeBuffer() {
  mBuffer.reset();
  // Must fall to 0 together with the buffer, or ReserveBuffer would take the missing buffer for
  // one that is large enough.
  mCapacity = 0;
}

// Both sums run on from frame to frame, so the two ends have to restart at the same point in the
// stream. Whether checksums are on is not changed here.
void CSocket::ResetChecksums() {
  mSendChecksum = 0;
  mReceiveChecksum = 0;
}

// Builds the complete frame in mBuffer and returns its length; nothing is sent here. ReadPacket
// uses the same buffer, so a received payload must be used or copied before the next frame is
// built.
std::size_t CSocket::FramePacket(const std::string& payload) {
  mLastFrameCompressed = false;
  std::string compressed;
  const std::string* body = &payload;
  // A payload of exactly kCompressAbove bytes still goes out plain. After compression, the length
  // and the checksum both describe the compressed bytes.
  if (mCompressionOn.load() && payload.size() > kCompressAbove) {
    compressed = compress_string(payload);
    body = &compressed;
    mLastFrameCompressed = true;
  }
  const std::size_t n = body->size();
  ReserveBuffer(n + kFrameHeaderSize + kFrameTrailerSize);
  std::uint8_t* frame = mBuffer.get();
  frame[0] = 'M';
  // '1' marks a plain body and '2' a compressed one; ReadPacket tests for the '2'.
  frame[1] = static_cast<std::uint8_t>('1' + (mLastFrameCompressed ? 1 : 0));
  PutLittle32(frame + 2, static_cast<std::uint32_t>(n));
  if (n > 0) std::memcpy(frame + kFrameHeaderSize, body->data(), n);
  std::uint8_t* trailer = frame + kFrameHeaderSize + n;
  trailer[0] = 'M';
  trailer[1] = '1';
  std::uint32_t checksum = 0;
  // The sum moves on as soon as a frame is built, so frames must be sent once each and in the
  // order they were built. With checksums off the field stays 0, which the receiver does not
  // compare.
  if (mChecksumOn) {
    mSendChecksum = FeedWireChecksum(mSendChecksum, body->data(), n);
    checksum = mSendChecksum;
  }
  PutLittle32(trailer + 2, checksum);
  return n + kFrameHeaderSize + kFrameTrailerSize;
}

// Leaves the payload at the start of mBuffer, still compressed if it was sent so, and returns its
// length. A fault can leave the stream partway through a frame, so reading cannot simply resume
// with the next one.
std::uint32_t CSocket::ReadPacket() {
  std::uint8_t header[kFrameHeaderSize];
  Receive(header, sizeof header);
  // Comes before the 'M' test, which would otherwise report an 'X' as a foreign server. Either
  // byte is enough, so a header beginning "M#" ends here too.
  if (header[0] == 'X' || header[1] == '#') {
    throw Exception(0, ServerClientMode ? "Network connection broken" : "");
  }
  if (header[0] != 'M') {
    std::string shown;
    // The bytes come from the peer, so whatever is not printable ASCII becomes a dot before it
    // reaches the log.
    for (std::uint8_t byte : header) shown += byte >= 0x20 && byte < 0x7F ? char(byte) : '.';
    LogMessage("[ERROR] bad packet: ip = %s ; content = %s", PeerAddress().c_str(), shown.c_str());
    if (header[0] == 21 && header[1] == 3) {
      throw Exception(1, "The server appears to require an SSL secured connection.");
    }
    throw Exception(1, "The server is not a Brantovale server");
  }
  const std::uint32_t n = GetLittle32(header + 2);
  // Checked before memory is reserved, so a damaged length field cannot ask for up to 4 GB.
  if (n == 0 || n > kMaxFramePayload) {
    LogMessage("[ERROR] Bad net packet from %s length %d bytes", PeerAddress().c_str(), int(n));
    throw Exception(1, "Bad net packet length");
  }
  ReserveBuffer(n);
  Receive(mBuffer.get(), n);
  std::uint8_t trailer[kFrameTrailerSize];
  Receive(trailer, sizeof trailer);
  if (trailer[0] != 'M' || trailer[1] != '1') throw Exception(1, "Bad net packet trailer magic number");
  const std::uint32_t checksum = GetLittle32(trailer + 2);
  // The first non-zero checksum from the peer turns checksums on for this socket, its own sends
  // included. From then on each payload enters the sum as received, before any decompression, even
  // when its checksum field is 0, to keep the sum in step with the stream.
  if (checksum != 0 || mChecksumOn) {
    mChecksumOn = true;
    mReceiveChecksum = FeedWireChecksum(mReceiveChecksum, mBuffer.get(), n);
    if (checksum != 0 && checksum != mReceiveChecksum) throw Exception(1, "Bad net packet crc");
  }
  // FramePacket sets the same flag for outgoing frames, so it describes this payload only until
  // the next frame is built.
  mLastFrameCompressed = header[1] == '2';
  return n;
}

void CSocket::Send(const void* bytes, std::size_t count) {
  auto at = static_cast<const std::uint8_t*>(bytes);
  if (mTLS) {
    SendTLS(at, count);
  } else {
    SendPlain(at, count);
  }
}

// Fills the whole buffer or throws, which lets ReadPacket examine its header and trailer without
// checking for short reads.
void CSocket::Receive(void* buffer, std::size_t count) {
  auto at = static_cast<std::uint8_t*>(buffer);
  if (mTLS) {
    ReceiveTLS(at, count);
  } else {
    ReceivePlain(at, count);
  }
}

// A stalled send is retried within the retry window only, so a dead peer cannot hold
// the request for ever.
void CSocket::SendPlain(const std::uint8_t* bytes, std::size_t count) {
  // Measured from the start of the call and not renewed by progress. It is consulted only when a
  // send fails, so a long transfer that keeps moving is not cut off.
  const Clock::time_point start = Clock::now();
  while (count > 0) {
    // MSG_NOSIGNAL makes a write to a closed connection fail with an error instead of raising
    // SIGPIPE, which by default ends the process.
    const ssize_t sent = ::send(mSocket, bytes, std::min(count, kChunk), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes += sent;
      count -= static_cast<std::size_t>(sent);
      continue;
    }
    // Saved at once, because later calls, logging among them, may change errno.
    const int error = errno;
    if (sent < 0 && IsRetryableErrno(error) && !mAbort.load() && !WindowPassed(start, mRetryWindowSeconds)) {
      LogMessage("[ERROR] got WSAEINTR or WSAEWOULDBLOCK, retrying send");
      continue;
    }
    LogMessage("[ERROR] CSocket:Send error %d", error);
    throw Exception(1, "Send failed");
  }
}

void CSocket::ReceivePlain(std::uint8_t* bytes, std::size_t count) {
  const Clock::time_point start = Clock::now();
  while (count > 0) {
    const ssize_t got = ::recv(mSocket, bytes, std::min(count, kChunk), 0);
    if (got > 0) {
      bytes += got;
      count -= static_cast<std::size_t>(got);
      continue;
    }
    // A recv of 0 is the peer's orderly close, not an error, so errno says nothing here. Code 0
    // sets it apart from the code 1 faults, as ReadPacket does for a broken connection.
    if (got == 0) throw Exception(0, "Connection closed by remote host");
    const int error = errno;
    if (!mAbort.load()) LogMessage("[ERROR] CSocket::Receive err = %d", error);
    if (IsRetryableErrno(error) && !mAbort.load()) {
      if (!WindowPassed(start, mRetryWindowSeconds)) {
        LogMessage("[ERROR] got WSAEINTR or WSAEWOULDBLOCK, retrying recv");
        continue;
      }
      // The window has run out. The flag stays set after the throw, so later stalls on this
      // socket, in sends too, fail without a retry.
      mAbort.store(true);
    }
    throw Exception(1, "Network Receive Error");
  }
}

// Every call of SSL_write sends whole records; a retry within the window follows a
// time-out of the socket, anything else fails.
void CSocket::SendTLS(const std::uint8_t* bytes, std::size_t count) {
  // SSL_get_error also looks at the thread's error queue, where a leftover from an earlier call
  // could pass for a failure of this one.
  ERR_clear_error();
  const Clock::time_point start = Clock::now();
  while (count > 0) {
    // The chunk limit also keeps the count within the int that SSL_write takes. On a retry the
    // pointer and length are unchanged, as OpenSSL by default requires when a write is repeated.
    const int wrote = SSL_write(mTLS, bytes, static_cast<int>(std::min(count, kChunk)));
    if (wrote > 0) {
      bytes += wrote;
      count -= static_cast<std::size_t>(wrote);
      // Counts TLS sends only; SendPlain does not add to it.
      mBytesSent += static_cast<std::uint64_t>(wrote);
      continue;
    }
    const int error = SSL_get_error(mTLS, wrote);
    const int systemError = errno;
    const bool inWindow = !mAbort.load() && !WindowPassed(start, mRetryWindowSeconds);
    switch (error) {
      // A protocol failure is final: OpenSSL allows no further use of the session, so there is no
      // retry, and the separate code lets callers tell it from a network fault.
      case SSL_ERROR_SSL:
        mBroken = true;
        throw Exception(kPeerNotTLS, "CSocket::Send peer not SSL");
      case SSL_ERROR_WANT_READ:
      case SSL_ERROR_WANT_WRITE:
        // The continue goes back to the while loop, whereas a break only leaves the switch and
        // arrives at the throw below it.
        if (inWindow) continue;
        LogMessage("[ERROR] timed out and thread wants exit");
        break;
      case SSL_ERROR_SYSCALL:
        if (!mAbort.load()) {
          LogMessage("[ERROR] CSocket::Send SSL_ERROR_SYSCALL last error=%d, sent=%d", systemError,
                     int(mBytesSent));
        }
        // Of the system errors only an interrupted call is tried again; the others mark the link
        // broken.
        if (systemError == EINTR && inWindow) {
          LogMessage("[ERROR] CResponder::Send error was %d, retrying BIO_write", systemError);
          continue;
        }
        mBroken = true;
        break;
      case SSL_ERROR_ZERO_RETURN:
        // The peer closed the session: a broken link, which a reconnection may cure.
        mBroken = true;
        break;
      default:
        LogMessage("[ERROR] CSocket::Send SSL error %d", error);
        break;
    }
    throw Exception(1, "SSL_ERROR_SYSCALL in Send");
  }
}

// Reads to the count, a time-out or an error: a short read never reaches the frame checks.
void CSocket::ReceiveTLS(std::uint8_t* bytes, std::size_t count) {
  ERR_clear_error();
  const Clock::time_point start = Clock::now();
  while (count > 0) {
    // One call returns data from at most one TLS record, so a large payload takes many turns of
    // the loop.
    const int got = SSL_read(mTLS, bytes, static_cast<int>(std::min(count, kChunk)));
    if (got > 0) {
      bytes += got;
      count -= static_cast<std::size_t>(got);
      continue;
    }
    const int error = SSL_get_error(mTLS, got);
    const int systemError = errno;
    switch (error) {
      // Raises the same exception as ReceivePlain does for a closed connection, so callers need
      // not know which kind of link they have.
      case SSL_ERROR_ZERO_RETURN:
        throw Exception(0, "Connection closed by remote host");
      case SSL_ERROR_SSL:
        mBroken = true;
        throw Exception(kPeerNotTLS, "CSocket::Receive peer not SSL");
      case SSL_ERROR_WANT_READ:
      case SSL_ERROR_WANT_WRITE:
        if (!mAbort.load() && !WindowPassed(start, mRetryWindowSeconds)) continue;
        LogMessage("[ERROR] timed out and thread wants exit");
        // Part of a frame may already have been taken from the stream, so a read that runs out of
        // time gives up the link, where a timed-out SendTLS only throws.
        mAbort.store(true);
        mBroken = true;
        throw Exception(kTLSSystemError, "SSL_ERROR_SYSCALL in Receive");
      case SSL_ERROR_SYSCALL:
        if (!mAbort.load()) {
          LogMessage("[ERROR] CSocket::Receive SSL_ERROR_SYSCALL last error=%d, read=%d", systemError, got);
          if (systemError == EINTR && !WindowPassed(start, mRetryWindowSeconds)) {
            LogMessage("[ERROR] CSocket::Receive error was %d, retrying BIO_read", systemError);
            continue;
          }
        }
        mBroken = true;
        throw Exception(kTLSSystemError, "SSL_ERROR_SYSCALL in Receive");
      default:
        LogMessage("[ERROR] %s::Receive SSL error %d", "Socket", error);
        throw Exception(kTLSSystemError, "unknownn SSL error in Receive");
    }
  }
}

// Limits each blocking call, not a whole transfer; how often an expired call is repeated is up to
// the retry window. On a socket, 0 seconds means waiting without limit. Before the socket is open
// this does nothing, so it has to be called afterwards.
void CSocket::SetTimeouts(int seconds) {
  if (mSocket < 0) return;
  timeval value = {};
  value.tv_sec = seconds;
  setsockopt(mSocket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value);
  setsockopt(mSocket, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value);
}

// Failures come back as the text "BAD-IP" rather than an exception, so the error paths can log the
// peer without hiding the fault they are about to report.
std::string CSocket::PeerAddress() const {
  sockaddr_storage address = {};
  socklen_t length = sizeof address;
  if (mSocket < 0 || getpeername(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return "BAD-IP";
  if (address.ss_family != AF_INET && address.ss_family != AF_INET6) return "BAD-IP";
  char host[NI_MAXHOST];
  // Asks for the numeric form only, so no name lookup can hold up the caller.
  if (getnameinfo(reinterpret_cast<sockaddr*>(&address), length, host, sizeof host, nullptr, 0,
                  NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
    return "BAD-IP";
  }
  std::string text = host;
  constexpr std::string_view kMapped = "::ffff:";
  // An IPv4 peer on an IPv6 socket carries this prefix; removing it gives the same text as on an
  // IPv4 socket. The test for a dot leaves addresses written wholly in hexadecimal as they are.
  if (text.compare(0, kMapped.size(), kMapped) == 0 && text.find('.') != std::string::npos) {
    text.erase(0, kMapped.size());
  }
  return text;
}
