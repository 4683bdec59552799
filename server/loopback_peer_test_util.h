// A loopback stand-in for the server, written from the wire format alone (it shares no
// code with the client's codec): it accepts connections on 127.0.0.1, plain or over TLS,
// reads framed requests, checks the client's running checksums, records every request
// and answers each through a handler. It can drop a connection at a chosen request, as a
// network that fails does. Also makes the test certificates with the openssl command.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/testing/test_certificates.h"
#include "server/wire_test_util.h"

namespace wire_test {

// One request as the peer read it.
struct PeerRequest {
  std::string text;  // the payload, inflated
  bool compressed = false;
  int connection = 0;  // 1 for the first connection accepted, then 2, ...
  std::vector<std::pair<std::string, std::string>> pairs;

  std::string Get(const std::string& name) const {
    for (const auto& pair : pairs)
      if (pair.first == name) return pair.second;
    return "<missing>";
  }
};

class LoopbackPeer {
 public:
  // The reply's pairs as "name TAB value LF" lines for a request (without "RESP" and CR).
  using Handler = std::function<std::string(const PeerRequest&)>;

  explicit LoopbackPeer(Handler handler, SSL_CTX* tls = nullptr) : mHandler(std::move(handler)), mTLS(tls) {
    mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int yes = 1;
    setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(mListener, 8);
    getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    mThread = std::thread([this] { Serve(); });
  }

  ~LoopbackPeer() {
    mStop = true;
    const int current = mCurrent.load();
    if (current >= 0) ::shutdown(current, SHUT_RDWR);
    mThread.join();
    ::close(mListener);
  }

  std::vector<PeerRequest> Requests() {
    std::lock_guard<std::mutex> lock(mMutex);
    return mRequests;
  }

  std::uint16_t port = 0;
  // The request (counted from 1 over all connections) at which the peer closes the
  // connection instead of answering; 0 for none.
  std::atomic<int> dropAtRequest{0};
  // Whether the peer sends running checksums (which turns the client's checking on).
  std::atomic<bool> sendChecksums{true};
  // Replies over 5,000 bytes go compressed.
  std::atomic<bool> compressReplies{false};

 private:
  struct Link {
    int fd;
    SSL* tls;
    bool Read(void* buffer, std::size_t count) {
      auto at = static_cast<char*>(buffer);
      while (count > 0) {
        const int got = tls ? SSL_read(tls, at, static_cast<int>(count)) : static_cast<int>(::recv(fd, at, count, 0));
        if (got <= 0) return false;
        at += got;
        count -= static_cast<std::size_t>(got);
      }
      return true;
    }
    void Write(const std::string& bytes) {
      if (tls) {
        SSL_write(tls, bytes.data(), static_cast<int>(bytes.size()));
      } else {
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      }
    }
  };

  static std::string Inflate(const std::string& packed) {
    std::string out(64 * 1024 * 1024, '\0');
    uLongf size = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                   packed.size()) != Z_OK) {
      ADD_FAILURE() << "peer: compressed request does not inflate";
      return {};
    }
    out.resize(size);
    return out;
  }

  static std::string Deflate(const std::string& plain) {
    std::string out(compressBound(plain.size()), '\0');
    uLongf size = out.size();
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.data()), plain.size(),
              9);
    out.resize(size);
    return out;
  }

  static std::vector<std::pair<std::string, std::string>> Pairs(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::size_t at = 3;
    while (at < text.size() && text[at] != '\r') {
      const std::size_t tab = text.find('\t', at), lineFeed = text.find('\n', at);
      if (tab == std::string::npos || lineFeed == std::string::npos) break;
      pairs.emplace_back(text.substr(at, tab - at), text.substr(tab + 1, lineFeed - tab - 1));
      at = lineFeed + 1;
    }
    return pairs;
  }

  void Serve() {
    int connections = 0;
    while (!mStop) {
      pollfd ready = {mListener, POLLIN, 0};
      if (poll(&ready, 1, 50) != 1) continue;
      const int fd = ::accept(mListener, nullptr, nullptr);
      if (fd < 0) continue;
      mCurrent = fd;
      Link link = {fd, nullptr};
      if (mTLS) {
        link.tls = SSL_new(mTLS);
        SSL_set_fd(link.tls, fd);
        if (SSL_accept(link.tls) != 1) {
          // Let the alert reach the client before the close: drain what it sent.
          ::shutdown(fd, SHUT_WR);
          char discard[256];
          pollfd more = {fd, POLLIN, 0};
          while (!mStop && poll(&more, 1, 500) == 1 && ::recv(fd, discard, sizeof discard, 0) > 0) {
          }
          SSL_free(link.tls);
          link.tls = nullptr;
          mCurrent = -1;
          ::close(fd);
          continue;
        }
      }
      ServeConnection(link, ++connections);
      if (link.tls) SSL_free(link.tls);
      mCurrent = -1;
      ::close(fd);
    }
  }

  void ServeConnection(Link& link, int connection) {
    std::uint32_t receiveSum = 0, sendSum = 0;
    bool checking = false;
    for (;;) {
      std::string header(6, '\0');
      if (!link.Read(header.data(), 6)) return;
      const std::uint32_t n = ReadLittle32(header, 2);
      std::string payload(n, '\0'), trailer(6, '\0');
      if (header[0] != 'M') return;  // not this protocol (a TLS hello on a plain peer)
      if (n > kMaxFramePayload || !link.Read(payload.data(), n) || !link.Read(trailer.data(), 6)) {
        ADD_FAILURE() << "peer: bad frame from the client";
        return;
      }
      const std::uint32_t sum = ReadLittle32(trailer, 2);
      // Checking is on once this side has sent a checksum, or from the client's first
      // non-zero one (a reconnected client keeps checking from a running value of 0).
      if (checking || sum != 0) {
        checking = true;
        receiveSum = ReferenceChecksum(receiveSum, payload);
        EXPECT_EQ(sum, receiveSum) << "peer: the client's running checksum";
      }
      PeerRequest request;
      request.compressed = header[1] == '2';
      request.text = request.compressed ? Inflate(payload) : payload;
      request.connection = connection;
      request.pairs = Pairs(request.text);
      int number = 0;
      {
        std::lock_guard<std::mutex> lock(mMutex);
        mRequests.push_back(request);
        number = static_cast<int>(mRequests.size());
      }
      if (number == dropAtRequest.load()) return;
      std::string reply = "RESP" + mHandler(request) + "\r";
      char kind = '1';
      if (compressReplies && reply.size() > 5000) {
        reply = Deflate(reply);
        kind = '2';
      }
      std::uint32_t replySum = 0;
      if (sendChecksums) {
        sendSum = ReferenceChecksum(sendSum, reply);
        replySum = sendSum;
        // The client checks from the first frame with a checksum, and sends its own from
        // the next frame on.
        checking = true;
      }
      link.Write(Frame(reply, replySum, kind));
    }
  }

  Handler mHandler;
  SSL_CTX* mTLS;
  int mListener = -1;
  std::atomic<int> mCurrent{-1};
  std::atomic<bool> mStop{false};
  std::thread mThread;
  std::mutex mMutex;
  std::vector<PeerRequest> mRequests;
};

// Test certificates (platform/testing/test_certificates.h) and the server contexts that
// present them.
struct TestCertificates : test_certificates::TestCertificateFolder {
  TestCertificates() : TestCertificateFolder("bv_server_certs_") {}

  // A server context presenting the certificate of that stem ("local", "other", "self").
  SSL_CTX* ServerContext(const std::string& stem) const {
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate_chain_file(context, Path(stem + ".pem").c_str());
    SSL_CTX_use_PrivateKey_file(context, Path(stem + ".key").c_str(), SSL_FILETYPE_PEM);
    return context;
  }
};

}  // namespace wire_test
