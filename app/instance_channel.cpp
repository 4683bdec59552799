/*
 * Lets a second start of the program pass its arguments to the one already running, over a Unix
 * socket in a folder private to the user. The running instance calls Listen once and then Poll
 * from time to time; a new one calls ForwardToRunningInstance with the same path. Arguments travel
 * as NUL-ended strings, and closing the connection marks the end.
 */
#include "app/instance_channel.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>

#include "foundation/log.h"

namespace {

constexpr const char kProductLink[] = "brantovale://";
// How long a listener waits for the rest of a hand-over that has begun.
constexpr int kHandOverWaitMs = 2000;

// A folder only this user can enter: the runtime folder, or one of our own made 0700.
std::string PrivateFolder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
    struct stat info {};
    // Group and others must have no rights at all: mode 0755 leaves 055 under the mask and is
    // passed over, 0700 leaves 0.
    if (stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0)
      return runtime;
  }
  std::error_code error;
  const std::string folder =
      (std::filesystem::temp_directory_path(error) / ("brantovale-" + std::to_string(getuid()))).string();
  // The result is not looked at because the folder may exist from an earlier run; the checks below
  // decide either way.
  mkdir(folder.c_str(), 0700);
  struct stat info {};
  // lstat does not follow a symbolic link, so a link standing at this name fails the folder test.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0)
    return {};
  return folder;
}

bool Address(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // The path must leave room for its closing NUL; a longer one is refused rather than cut, since a
  // cut path would name another socket.
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

int Connect(const std::string& path) {
  sockaddr_un address;
  if (!Address(path, address)) return -1;
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return -1;
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(s);
    return -1;
  }
  return s;
}

bool IsProductLink(const std::string& text) {
  return text.size() >= std::strlen(kProductLink) && strncasecmp(text.c_str(), kProductLink, std::strlen(kProductLink)) == 0;
}

// Reads one hand-over: NUL-ended arguments until the peer closes, at most the limit.
std::vector<std::string> ReadHandOver(int s) {
  std::string bytes;
  char buffer[4096];
  pollfd wait{s, POLLIN, 0};
  // The peer socket blocks, so poll comes before each read to keep a silent sender from holding up
  // the caller.
  while (bytes.size() < kMaxHandOverBytes && poll(&wait, 1, kHandOverWaitMs) > 0) {
    const ssize_t n = read(s, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, std::size_t(n));
  }
  // The last read can run past the limit. An argument cut here loses its NUL and is dropped below.
  if (bytes.size() > kMaxHandOverBytes) bytes.resize(kMaxHandOverBytes);
  std::vector<std::string> arguments;
  std::size_t start = 0;
  // Empty arguments are skipped, and so is a tail without its NUL: "a", NUL, NUL, "b", NUL, "c"
  // gives a and b.
  for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
    if (end > start) arguments.push_back(bytes.substr(start, end - start));
  return arguments;
}

}  // namespace

std::string InstanceSocketPath(const std::string& dataFolder) {
  const std::string folder = PrivateFolder();
  if (folder.empty()) return {};
  char name[64];
  // The name depends on the data folder alone, so instances on the same data meet at one socket
  // and those on other data do not.
  std::snprintf(name, sizeof name, "/brantovale-%016zx.sock", std::hash<std::string>()(dataFolder));
  return folder + name;
}

CInstanceChannel::~CInstanceChannel() {
  // Without a successful Listen the socket file may belong to another instance and must stay.
  if (mSocket < 0) return;
  close(mSocket);
  unlink(mPath.c_str());
}

bool CInstanceChannel::Listen(const std::string& path) {
  sockaddr_un address;
  if (mSocket >= 0 || !Address(path, address)) return false;
  if (const int other = Connect(path); other >= 0) {
    close(other);
    return false;  // another instance listens there
  }
  // Nobody answered, so a file still here is left over from an ended instance; bind would fail on
  // it.
  unlink(path.c_str());
  const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (s < 0) return false;
  // bind creates the socket file under the current umask, so it is narrowed for that call only and
  // put back at once, as it applies to the whole process.
  const mode_t mask = umask(077);
  const bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  umask(mask);
  if (!bound || listen(s, 8) != 0) {
    LogMessage("[ERROR] cannot listen for other instances at %s (%d)", path.c_str(), errno);
    close(s);
    return false;
  }
  mSocket = s;
  mPath = path;
  return true;
}

std::vector<std::string> CInstanceChannel::Poll() {
  std::vector<std::string> arguments;
  if (mSocket < 0) return arguments;
  for (;;) {
    const int peer = accept4(mSocket, nullptr, nullptr, SOCK_CLOEXEC);
    // The listener does not block, so accept fails as soon as no connection is waiting and Poll
    // returns.
    if (peer < 0) break;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The user id comes from the kernel, not from the sender's data.
    if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || credentials.uid != getuid()) {
      LogMessage("[ERROR] hand-over from another user refused");
    } else {
      for (std::string& argument : ReadHandOver(peer)) arguments.push_back(std::move(argument));
    }
    close(peer);
  }
  return arguments;
}

bool ForwardToRunningInstance(const std::string& path, const std::deque<std::string>& arguments) {
  const int s = Connect(path);
  if (s < 0) return false;
  std::string bytes;
  std::error_code error;
  for (const std::string& argument : arguments) {
    std::string absolute = argument;
    // The receiver has its own current folder, so relative paths are resolved here: "books/../a"
    // sent from /home/u becomes /home/u/a. Product links pass unchanged.
    if (!IsProductLink(argument) && !argument.empty() && argument[0] != '/')
      absolute = (std::filesystem::current_path(error) / argument).lexically_normal().string();
    bytes += absolute;
    bytes += '\0';
  }
  bool sent = true;
  // write may take only part of the bytes, so it goes on from where the last one stopped.
  for (std::size_t done = 0; sent && done < bytes.size();) {
    const ssize_t n = write(s, bytes.data() + done, bytes.size() - done);
    sent = n > 0;
    if (sent) done += std::size_t(n);
  }
  close(s);
  return sent;
}
