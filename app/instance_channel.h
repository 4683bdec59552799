// The hand-over between instances of the windowed program of one user: the first instance
// listens on a Unix socket in the user's private runtime folder ($XDG_RUNTIME_DIR, else a
// 0700 folder of the user's own under the temporary folder), one socket per data folder; a
// second start connects, hands over its documents, files and links, and ends. Only a
// process of the same user is heard (the peer's credentials are checked), and a hand-over
// is limited in size.
#pragma once

#include <deque>
#include <string>
#include <vector>

// The socket's path for the data folder; empty when no private folder can be had.
std::string InstanceSocketPath(const std::string& dataFolder);

// The listening side, owned by the running windowed program.
class CInstanceChannel {
 public:
  CInstanceChannel() = default;
  ~CInstanceChannel();
  CInstanceChannel(const CInstanceChannel&) = delete;
  CInstanceChannel& operator=(const CInstanceChannel&) = delete;

  // Listens at path (a socket left by an ended instance is replaced). False when another
  // instance answers there or the socket cannot be made.
  bool Listen(const std::string& path);
  // The arguments handed over since the last call, in order; never waits for a new
  // connection.
  std::vector<std::string> Poll();

 private:
  int mSocket = -1;
  std::string mPath;
};

// The largest hand-over a listener takes; the rest of a longer one is dropped.
constexpr std::size_t kMaxHandOverBytes = 64 * 1024;

// Hands arguments to the instance listening at path: each becomes absolute (relative to
// the current folder) unless it is a product link ("brantovale://", any case). True when
// an instance took them; this process should then end.
bool ForwardToRunningInstance(const std::string& path, const std::deque<std::string>& arguments);
