// CClientConnection: the client's one connection to the server. It connects with a
// time-out, sets up TLS and checks the server's certificate, runs one request/reply
// transaction at a time over the framed socket, and repairs a dropped link by
// reconnecting and presenting its client token (op 77). The log-in creates it and makes
// it the process's connection (gServerConnection); every ServerOperation uses it.
//
// TLS: version 1.2 or later; the peer's chain must verify against the system's CA store
// (OpenSSL's default paths, which SSL_CERT_FILE and SSL_CERT_DIR move) plus the
// configured CA file; the host name or address must match the certificate's subject
// alternative names (or, without them, its common name). A chain that does not verify is
// refused; a verified certificate for another name is refused unless the user accepts it.
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <string>

#include "server/socket.h"

// The CA file trusted besides the system store: the configured one, else the file named
// by the environment variable BRANTOVALE_SERVER_CA_FILE; empty for none.
void SetServerCAFile(const std::string& path);
std::string ServerCAFile();

// Seconds a request waits for its reply: 120, or the environment variable
// BRANTOVALE_SERVER_TIMEOUT_SECONDS (tests of a peer that stops answering shorten it).
int ServerSocketTimeoutSeconds();

// The instance tag: the "TXT" value of the last open-document reply, sent with op 77.
extern std::string gServerInstanceTag;
// Minutes the computer may have slept before a dropped link is given up (the server's
// "#stale_minutes" replaces it at document open).
extern std::int32_t gMaxSleepMinutes;

// Used by one thread at a time (the main thread, or the worker thread of a long request
// while the main thread only polls).
class CClientConnection : public CSocket {
 public:
  CClientConnection();
  ~CClientConnection() override;

  // Resolves and connects to host:port (attempts below), then with useTLS makes the TLS
  // session and checks the certificate. Throws Exception: the socket error with "The
  // server is not responding. ..." ("The network connection to the server dropped and
  // could not be reestablished" in reconnect mode); code 0 "A connection to the server
  // could not be established." when the handshake fails; code 0 "A secure connection to
  // the server could not be established. %s" when the certificate is refused.
  // Attempts: 3 (8 reconnecting), given up early when one takes 4 s (14 s), 250 ms (2 s)
  // apart after an immediate refusal.
  virtual void Connect(const std::string& host, std::uint16_t port, bool useTLS, int socketTimeoutSeconds,
                       int connectTimeoutSeconds, bool reconnectMode);
  // Closes politely (TLS close notify, drain) unless aborted or broken; frees the session.
  virtual void Close();

  // One framed exchange: sends request, reads the reply (inflated when it came
  // compressed) and returns it. A link that drops is reconnected (at most 10 times) and
  // the request sent again; failures throw as the socket and Connect do, code 6
  // "multiple reconnect attempts failed" after 10 reconnections.
  std::string Transact(const std::string& request);
  // Reconnects and presents the client token; false when not allowed or refused.
  bool TryReconnect();
  // Whether the session's certificate is accepted for host (see the header comment);
  // sets FromCloudService.
  bool VerifyPeerCertificate(const std::string& host);

  std::int32_t ExchangeCount() const { return mExchangeCount; }
  std::int32_t ClientToken() const { return mClientToken; }
  void SetClientToken(std::int32_t token) { mClientToken = token; }
  bool ReconnectAllowed() const { return mReconnectAllowed; }
  void SetReconnectAllowed(bool allowed) { mReconnectAllowed = allowed; }
  const std::string& ExternalAddress() const { return mExternalAddress; }
  void SetExternalAddress(const std::string& address) { mExternalAddress = address; }
  bool TLSOn() const { return mTLSOn; }
  bool FromCloudService() const { return mFromCloudService; }
  const std::string& Host() const { return mHost; }
  std::uint16_t Port() const { return mPort; }

 private:
  int OpenTCPSocket(int connectTimeoutSeconds);
  void StartTLS();
  void CloseSocket();
  void FreeTLS();

  std::int32_t mClientToken = -1;
  std::int32_t mExchangeCount = 0;
  bool mTLSOn = false;
  bool mFromCloudService = false;
  std::string mHost;
  std::uint16_t mPort = 0;
  bool mReconnectAllowed = false;
  std::string mExternalAddress;
  SSL_CTX* mContext = nullptr;
};

// The process's server connection; null while none is open.
extern CClientConnection* gServerConnection;
// Makes a connected connection the process's one (owned from now on: the log-in calls it).
void InstallServerConnection(CClientConnection* connection);
// Closes and destroys the process's connection, if any.
void DestroyServerConnection();
