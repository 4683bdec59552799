// Test support for writers at a user's path: every kind of thing that can stand at the path
// (destination_file.h), made in a scratch folder, and the check that a writer kept to the
// rule there (a file written whole, anything else left as it was, no new file left over).
#pragma once

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/file_test_util.h"

namespace destination_test {

enum class Kind { kRegular, kMissing, kLinkToFile, kDanglingLink, kDevice, kFIFO, kFolder, kSocket };

struct Case {
  Kind kind;
  const char* name;
  bool written;  // a writer puts its file there; otherwise it refuses and leaves it
};

inline const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {Kind::kRegular, "regular", true},       {Kind::kMissing, "missing", true},
      {Kind::kLinkToFile, "link", false},      {Kind::kDanglingLink, "dangling", false},
      {Kind::kDevice, "device", false},        {Kind::kFIFO, "fifo", false},
      {Kind::kFolder, "folder", false},        {Kind::kSocket, "socket", false},
  };
  return cases;
}

constexpr const char* kOldBytes = "precious\n";

// The destination of the case in folder: folder/<name>.out, with a link's target
// folder/<name>.target. False when this machine cannot make it (a device node needs the
// right to make one; the test then leaves the case out rather than use a real one).
inline bool Make(const std::string& folder, const Case& c, std::string& path) {
  path = folder + "/" + c.name + ".out";
  const std::string target = folder + "/" + c.name + ".target";
  switch (c.kind) {
    case Kind::kRegular: WriteTextFile(path, kOldBytes); return true;
    case Kind::kMissing: return true;
    case Kind::kLinkToFile: WriteTextFile(target, kOldBytes); return symlink(target.c_str(), path.c_str()) == 0;
    case Kind::kDanglingLink: return symlink(target.c_str(), path.c_str()) == 0;
    case Kind::kDevice: return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;  // like /dev/null
    case Kind::kFIFO: return mkfifo(path.c_str(), 0600) == 0;
    case Kind::kFolder: return mkdir(path.c_str(), 0700) == 0;
    case Kind::kSocket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      const bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      if (fd >= 0) close(fd);
      return bound;
    }
  }
  return false;
}

// The case's destination after a writer ran: a written kind is a regular file holding
// something new (and `written` says so), a refused kind is what it was with what it held;
// the folder holds no new file left over.
inline void ExpectKeptToTheRule(const std::string& folder, const Case& c, const std::string& path, bool written) {
  namespace fs = std::filesystem;
  SCOPED_TRACE(c.name);
  const std::string target = folder + "/" + c.name + ".target";
  const fs::file_status status = fs::symlink_status(path);
  EXPECT_EQ(written, c.written);
  switch (c.kind) {
    case Kind::kRegular:
    case Kind::kMissing:
      EXPECT_TRUE(fs::is_regular_file(status));
      if (written) {
        EXPECT_NE(ReadTextFile(path), kOldBytes);
      }
      break;
    case Kind::kLinkToFile:
      EXPECT_TRUE(fs::is_symlink(status));
      EXPECT_EQ(ReadTextFile(target), kOldBytes);
      break;
    case Kind::kDanglingLink:
      EXPECT_TRUE(fs::is_symlink(status));
      EXPECT_FALSE(fs::exists(fs::symlink_status(target)));
      break;
    case Kind::kDevice: EXPECT_TRUE(fs::is_character_file(status)); break;
    case Kind::kFIFO: EXPECT_TRUE(fs::is_fifo(status)); break;
    case Kind::kFolder: EXPECT_TRUE(fs::is_directory(status) && fs::is_empty(path)); break;
    case Kind::kSocket: EXPECT_TRUE(fs::is_socket(status)); break;
  }
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_NE(entry.path().extension(), ".new") << entry.path();
}

}  // namespace destination_test
