/*
 * Opens, repairs and closes the client's link to the server, and holds the pointer through which
 * the process shares it. Connect opens a TCP socket, then adds TLS and judges the certificate when
 * asked; Transact sends a framed request and reads the reply through one buffer. When the link
 * drops, Transact calls TryReconnect, which runs Connect again and presents the client token, and
 * then frames and sends the request anew. The token and the permission to reconnect must be set
 * after the first Connect, or a drop ends the transaction. mBroken marks a failed link, so that
 * Close skips the polite farewell.
 */
#include "server/client_connection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/compression.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"
#include "foundation/process_state.h"
#include "foundation/server_hooks.h"
#include "foundation/str_case.h"
#include "platform/ui_port.h"
#include "server/server_client_state.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"
#include "server/traffic_stats.h"

CClientConnection* gServerConnection = nullptr;
std::string gServerInstanceTag;
std::int32_t gMaxSleepMinutes = 5;

namespace {

constexpr int kMaxReconnections = 10;
// Kept below the 14 s at which Connect gives up in reconnect mode: a single address that times out
// after 12 s is tried again, while a value of 14 or more would end the repair at its first
// time-out.
constexpr int kReconnectTimeoutSeconds = 12;
constexpr std::size_t kMaxSecureMessage = 300;
constexpr const char* kCloudAuthorities[] = {"Brantovale Now Certificate Authority",
                                             "Brantovale Now Certificate Authority v2"};

std::string sCAFile;
// Certificate names the user accepted for another host in this run, each followed by ",".
std::string sAcceptedNames;

// Seconds on a clock that keeps counting while the computer sleeps.
std::int64_t BootSeconds() {
  // The sleep check in TryReconnect rests on this choice: CLOCK_MONOTONIC leaves out suspended
  // time on Linux, so a night's sleep would look like a short gap.
  timespec now = {};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return now.tv_sec;
}

// The time of the last network activity (creation and every completed exchange).
std::int64_t sLastActivity = 0;

// A connection a test left installed is closed; the run's settings take their defaults.
const ProcessStateReset kResetClientConnection([] {
  DestroyServerConnection();
  gServerInstanceTag.clear();
  gMaxSleepMinutes = 5;
  sCAFile.clear();
  sAcceptedNames.clear();
  sLastActivity = 0;
});

bool IsAddress(const std::string& host) {
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// Later connections find the flag set and skip the work. Ignoring SIGPIPE holds for the whole
// process, so other writes to a closed pipe or socket return EPIPE as well.
void InitialiseTLSOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    OPENSSL_init_ssl(0, nullptr);
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    // A peer that drops the link must fail the write, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
  });
}

// Gives an empty text for a null name or one without a common name; a value longer than 255 bytes
// is cut to the buffer.
std::string CommonName(X509_NAME* name) {
  char text[256] = {0};
  if (!name || X509_NAME_get_text_by_NID(name, NID_commonName, text, sizeof text) < 0) return {};
  return text;
}

using Clock = std::chrono::steady_clock;

std::int64_t MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

void SetServerCAFile(const std::string& path) { sCAFile = path; }

// Text that does not start with a number reads as 0, and zero or a negative value falls back to
// 120; "30" gives 30.
int ServerSocketTimeoutSeconds() {
  const char* text = std::getenv("BRANTOVALE_SERVER_TIMEOUT_SECONDS");
  const long seconds = text ? std::strtol(text, nullptr, 10) : 0;
  return seconds > 0 ? static_cast<int>(seconds) : 120;
}

// The previous connection is destroyed first, so the argument must not be the one already
// installed: it would be deleted and then stored. Null just removes the current one.
void InstallServerConnection(CClientConnection* connection) {
  DestroyServerConnection();
  gServerConnection = connection;
  // The lower layers ask ServerClientMode; a fatal failure closes the connection and
  // forgets the client's connected state.
  if (connection) EnterServerClientMode(&CloseServerClientConnection);
}

void DestroyServerConnection() {
  CClientConnection* connection = gServerConnection;
  // Cleared before the delete, so that the destructor finds another value here and does not leave
  // the client mode a second time.
  gServerConnection = nullptr;
  if (!connection) return;
  LeaveServerClientMode();
  connection->Close();
  delete connection;
}

std::string ServerCAFile() {
  if (!sCAFile.empty()) return sCAFile;
  const char* fromEnvironment = std::getenv("BRANTOVALE_SERVER_CA_FILE");
  return fromEnvironment ? fromEnvironment : "";
}

CClientConnection::CClientConnection() {
  gTrafficStats.Reset();
  // Creation counts as activity; otherwise the sleep check would measure from an older
  // connection's last exchange.
  sLastActivity = BootSeconds();
}

// Sends no close notify and drains nothing; a polite end needs Close first. The check covers a
// connection deleted while still installed, whose global pointer would otherwise dangle.
CClientConnection::~CClientConnection() {
  if (gServerConnection == this) {
    gServerConnection = nullptr;
    LeaveServerClientMode();
  }
  CloseSocket();
  FreeTLS();
}

void CClientConnection::CloseSocket() {
  if (mSocket >= 0) ::close(mSocket);
  mSocket = -1;
}

// The socket needs its own close: SSL_set_fd leaves the descriptor with its caller, so SSL_free
// does not close it. Nulling both pointers lets Close, Connect and the destructor call this
// repeatedly.
void CClientConnection::FreeTLS() {
  if (mTLS) SSL_free(mTLS);
  mTLS = nullptr;
  if (mContext) SSL_CTX_free(mContext);
  mContext = nullptr;
}

// Tries the resolved addresses in order and returns the first connected descriptor, blocking
// again, or -1 with errno set for Connect to report. The time-out applies to each address, so a
// host with two dead addresses and a limit of 5 s can take 10 s.
int CClientConnection::OpenTCPSocket(int connectTimeoutSeconds) {
  addrinfo hints = {};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* addresses = nullptr;
  const std::string port = std::to_string(mPort);
  const int resolved = getaddrinfo(mHost.c_str(), port.c_str(), &hints, &addresses);
  if (resolved != 0) {
    LogMessage("[ERROR] %s: %s", mHost.c_str(), gai_strerror(resolved));
    errno = EHOSTUNREACH;
    return -1;
  }
  std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> guard(addresses, &freeaddrinfo);
  int lastError = ECONNREFUSED;
  for (addrinfo* address = addresses; address; address = address->ai_next) {
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) LogMessage("[ERROR] ioctlsocket failed with error: %d", errno);
    int error = 0;
    // EINPROGRESS is the normal answer of a non-blocking connect; the outcome is then awaited
    // below.
    if (::connect(fd, address->ai_addr, address->ai_addrlen) != 0 && errno != EINPROGRESS) {
      error = errno;
      LogMessage("[ERROR] Connect failed, err = %d", error);
    } else {
      pollfd writable = {fd, POLLOUT, 0};
      socklen_t length = sizeof error;
      // A socket also turns writable when its connect failed, so SO_ERROR must be asked before the
      // link counts as open.
      if (poll(&writable, 1, connectTimeoutSeconds * 1000) != 1) {
        error = ETIMEDOUT;
        LogMessage("[ERROR] Connection timed out or failed");
      } else if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        // A zero here means that getsockopt itself failed, and its reason is in errno.
        if (error == 0) error = errno;
        LogMessage("[ERROR] Connection failed");
      } else if (fcntl(fd, F_SETFL, flags) != 0) {
        error = errno;
        LogMessage("[ERROR] Failed to set blocking mode");
      } else {
        return fd;
      }
    }
    lastError = error;
    ::close(fd);
  }
  // Set after the loop because close and logging may overwrite errno in between.
  errno = lastError;
  return -1;
}

void CClientConnection::Connect(const std::string& host, std::uint16_t port, bool useTLS, int socketTimeoutSeconds,
                                int connectTimeoutSeconds, bool reconnectMode) {
  CloseSocket();
  FreeTLS();
  // On a reconnection host refers to mHost itself, so this is a self-assignment. Clearing mHost
  // any earlier would erase the target.
  mHost = host;
  mPort = port;
  mAbort.store(false);
  mBroken = false;
  const int maxAttempts = reconnectMode ? 8 : 3;
  // A slow failure is not worth repeating: with a connect time-out of 5 s, one silent address
  // takes 5000 ms, over 4000, and the first attempt is also the last. Reconnecting allows for its
  // 12 s time-out.
  const std::int64_t slowAttempt = reconnectMode ? 14000 : 4000;
  for (int attempts = 1;; ++attempts) {
    const Clock::time_point start = Clock::now();
    mSocket = OpenTCPSocket(connectTimeoutSeconds);
    if (mSocket >= 0) break;
    const int error = errno;
    const std::int64_t took = MillisecondsSince(start);
    if (attempts >= maxAttempts || took >= slowAttempt) {
      mBroken = true;
      throw Exception(error, reconnectMode ? "The network connection to the server dropped and could not be "
                                             "reestablished"
                                           : "The server is not responding. Either there is no server running at "
                                             "the address/port specified, or a FIREWALL may be blocking network "
                                             "traffic to this port.");
    }
    LogMessage("reconnect attempt %d failed to connect socket; retrying...", attempts);
    // Only quick failures pause, since a slow one has already spent its time. Eight immediate
    // refusals while reconnecting mean seven pauses, about 14 s.
    if (took < 1000) std::this_thread::sleep_for(std::chrono::milliseconds(reconnectMode ? 2000 : 250));
  }
  SetTimeouts(socketTimeoutSeconds);
  // Retrying a receive that timed out never outlasts the request's own time-out.
  mRetryWindowSeconds = std::min(30, socketTimeoutSeconds);
  mTLSOn = useTLS;
  if (useTLS) StartTLS();
}

// Expects a connected mSocket. On failure it closes the link and throws code 0, so no request
// travels before the certificate was accepted.
void CClientConnection::StartTLS() {
  InitialiseTLSOnce();
  mContext = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_min_proto_version(mContext, TLS1_2_VERSION);
  SSL_CTX_set_default_verify_paths(mContext);
  const std::string caFile = ServerCAFile();
  // An unreadable CA file is only logged; the system's authorities still apply, and a server that
  // needs the file then fails verification.
  if (!caFile.empty() && SSL_CTX_load_verify_locations(mContext, caFile.c_str(), nullptr) != 1) {
    LogMessage("[ERROR] cannot read the CA file %s", caFile.c_str());
  }
  SSL_CTX_set_mode(mContext, SSL_MODE_AUTO_RETRY);
  // A peer that closes without a close notify reads as a closed link that a reconnection
  // may cure, not as a TLS failure.
  SSL_CTX_set_options(mContext, SSL_OP_IGNORE_UNEXPECTED_EOF);
  mTLS = SSL_new(mContext);
  SSL_set_fd(mTLS, mSocket);
  // Server name indication carries host names, not numeric addresses, so it is left out for those.
  if (!IsAddress(mHost)) SSL_set_tlsext_host_name(mTLS, mHost.c_str());
  // SSL_get_error also looks at the thread's error queue, where an entry left by an earlier call
  // would distort its answer.
  ERR_clear_error();
  const int result = SSL_connect(mTLS);
  if (result != 1) {
    // Set before Close, so that no SSL_shutdown is tried on a session whose handshake failed.
    mBroken = true;
    LogMessage("[ERROR] SSL_connect failed with error %d", SSL_get_error(mTLS, result));
    Close();
    throw Exception(0, "A connection to the server could not be established.");
  }
  if (!VerifyPeerCertificate(mHost)) {
    std::string message = "A secure connection to the server could not be established. " + GetLastMessage();
    if (message.size() > kMaxSecureMessage) message.resize(kMaxSecureMessage);
    Close();
    throw Exception(0, message.c_str());
  }
}

bool CClientConnection::VerifyPeerCertificate(const std::string& host) {
  mFromCloudService = false;
  // By default an OpenSSL client completes the handshake even when the chain does not verify, so
  // this result has to be asked for explicitly.
  const long result = SSL_get_verify_result(mTLS);
  if (result != X509_V_OK) {
    LogMessage("[ERROR] %s", X509_verify_cert_error_string(result));
    return false;
  }
  // Needed besides the result above, which is also X509_V_OK when the peer presented no
  // certificate. The call returns a reference of its own, which the guard releases.
  std::unique_ptr<X509, decltype(&X509_free)> certificate(SSL_get1_peer_certificate(mTLS), &X509_free);
  if (!certificate) {
    LogMessage("[ERROR] no peer certificate for host %s", host.c_str());
    return false;
  }
  const std::string commonName = CommonName(X509_get_subject_name(certificate.get()));
  const bool matches = IsAddress(host) ? X509_check_ip_asc(certificate.get(), host.c_str(), 0) == 1
                                       : X509_check_host(certificate.get(), host.data(), host.size(), 0, nullptr) == 1;
  if (!matches) {
    LogMessage("[ERROR] Common name doesn't match host name");
    if (sAcceptedNames.find(commonName + ",") == std::string::npos) {
      const std::string detail = "This server claims to be \"" + commonName + "\", but connection is to " + host +
                                 ". The connection may not be secure. Continue anyway?";
      // Headless runs answer 0: Cancel.
      if (DoAlert("Connect to server with invalid security certificate?", detail.c_str(), 2, nullptr, "Connect",
                  "Cancel", nullptr, 0) != 1) {
        return false;
      }
      sAcceptedNames += commonName + ",";
    }
  }
  const std::string issuer = CommonName(X509_get_issuer_name(certificate.get()));
  for (const char* authority : kCloudAuthorities) {
    if (StrCaseEqual(issuer, authority) && !host.empty() && host[0] > '9') mFromCloudService = true;
  }
  return true;
}

void CClientConnection::Close() {
  if (mSocket >= 0) {
    if (!mAbort.load() && !mBroken) {
      // Zero is no error: the close notify went out and the peer's has not arrived yet.
      if (mTLS && SSL_shutdown(mTLS) < 0) LogMessage("[ERROR] SSL_shutdown failed");
      ::shutdown(mSocket, SHUT_WR);
      // Drain what the server still sends, without waiting long for a server that stays.
      SetTimeouts(2);
      char discard[1024];
      while (::recv(mSocket, discard, sizeof discard, 0) > 0) {
      }
    }
    CloseSocket();
  }
  FreeTLS();
}

// Runs until a reply arrives or an exception leaves. If the repair itself throws, that exception
// replaces the first one; if it returns false, the first one is thrown on.
std::string CClientConnection::Transact(const std::string& request) {
  std::size_t size = FramePacket(request);
  for (int reconnections = 0;;) {
    if (reconnections > kMaxReconnections) throw Exception(6, "multiple reconnect attempts failed");
    try {
      Send(Buffer(), size);
    } catch (const Exception& e) {
      // Codes above 1 are passed on without a repair; 0 and 1 are treated as a dropped link.
      if (e.Code() > 1) {
        mBroken = true;
        throw;
      }
      LogMessage("[ERROR] disconnection on Send");
      if (!TryReconnect()) {
        mBroken = true;
        throw;
      }
      // The reconnect exchange used the same buffer, so the request must be framed again;
      // resending the old contents would send something else.
      size = FramePacket(request);
      ++reconnections;
      continue;
    }
    std::uint32_t length = 0;
    try {
      length = ReadPacket();
    } catch (const Exception& e) {
      if (e.Code() == kPeerNotTLS) {
        LogMessage("[ERROR] ssl mismatch");
        mBroken = true;
        throw;
      }
      // Before the first completed exchange a failure points to a wrong kind of server rather than
      // a dropped link, so no reconnection is tried.
      if (mExchangeCount == 0) {
        LogMessage("[ERROR] exception before connection: maybe ssl mismatch?");
        mBroken = true;
        throw;
      }
      LogMessage("[ERROR] disconnection on Receive err = %d %s", int(e.Code()), e.Message().c_str());
      if (!TryReconnect()) {
        LogMessage("[ERROR] disconnection on Receive");
        throw;
      }
      size = FramePacket(request);
      ++reconnections;
      continue;
    }
    ++mExchangeCount;
    sLastActivity = BootSeconds();
    // Copied out at once, because the next frame overwrites the buffer.
    std::string payload(reinterpret_cast<const char*>(Buffer()), length);
    if (LastFrameCompressed()) payload = decompress_string(payload);
    return payload;
  }
}

bool CClientConnection::TryReconnect() {
  const std::int32_t exchanges = mExchangeCount;
  if (!mReconnectAllowed) return false;
  // Cleared while the repair runs, so that a failure within its own exchange cannot start another
  // repair. Only success sets it again; after a failed attempt later drops are not repaired.
  mReconnectAllowed = false;
  const std::string oldAddress = mExternalAddress;
  // A computer that slept past the server's stale limit has lost its session there: give
  // the connection up (the caller reports the failure) instead of reconnecting.
  if (BootSeconds() - sLastActivity > std::int64_t{gMaxSleepMinutes} * 60) {
    LogMessage("[ERROR] TryReconnect: network error but we appear to have been asleep for more than %d minutes",
               int(gMaxSleepMinutes));
    mBroken = true;
    Close();
    return false;
  }
  if (mClientToken == -1) {
    LogMessage("[ERROR] Cannot attempt reconnect: no client token");
    mBroken = true;
    Close();
    return false;
  }
  try {
    LogMessage("trying to reconnect");
    ResetChecksums();
    Connect(mHost, mPort, mTLSOn, ServerSocketTimeoutSeconds(), kReconnectTimeoutSeconds, true);
    ServerOperation reconnect(kServerOpReconnect);
    reconnect.AddParamInt("clientToken", mClientToken);
    reconnect.AddParamHexText("guid", gServerInstanceTag);
    reconnect.Exchange(*this);
    std::string address;
    if (reconnect.GetResponse("#your_ip", address)) {
      mExternalAddress = address;
      if (address != oldAddress) {
        LogMessage("External IP changed: was: %s, now: %s", oldAddress.c_str(), address.c_str());
      }
    }
    // Assumed broken until the server agrees, so that the Close after a refusal skips the farewell
    // and drain.
    mBroken = true;
    if (reconnect.HasResponse("reconnect_ok") && reconnect.GetResponseLong("reconnect_ok") != 0) {
      mBroken = false;
      mClientToken = reconnect.GetResponseLong("clientToken");
      LogMessage("[ERROR] Network connection dropped. Successfully re-established connection");
      SetTimeouts(ServerSocketTimeoutSeconds());
      // The reconnect exchange raised the count; restoring it keeps that exchange out of the
      // numbering of requests.
      mExchangeCount = exchanges;
      mReconnectAllowed = true;
      return true;
    }
    Close();
    return false;
  } catch (...) {
    LogMessage("[ERROR] Reconnect attempt failed");
    throw;
  }
}
