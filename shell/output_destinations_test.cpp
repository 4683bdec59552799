// Every command that writes a file at a path its caller names, run by the built program on
// the sample document against every kind of thing that can stand at the path: a file
// (there or not) is written whole, and a symbolic link (to a file or to nothing), a device
// node, a FIFO, a folder or a socket is refused with a reply that names it and left as it
// was, a link's target holding its bytes (storage/destination_file.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/run_tool.h"
#include "shell/shell_test_util.h"
#include "storage/destination_kinds_test_util.h"
#include "storage/file_test_util.h"

namespace {

namespace fs = std::filesystem;
using destination_test::Case;

// A writer: its command with "@" standing for the output path.
struct Writer {
  const char* name;
  const char* command;
};

const Writer kWriters[] = {
    {"doreport text", "doreport report=\"Trial Balance\" output=\"@\""},
    {"doreport html", "doreport report=\"Trial Balance\" format=\"html\" output=\"@\""},
    {"doreport pdf", "doreport report=\"Trial Balance\" format=\"pdf\" output=\"@\""},
    {"doreport spool", "doreport report=\"Trial Balance\" format=\"xml\" output=\"@\""},
    {"doform pdf", "doform form=\"Invoice\" search=\"OurRef = `IS2006`\" output=\"@\""},
    {"doform spool", "doform form=\"Invoice\" search=\"OurRef = `IS2006`\" format=\"xml\" output=\"@\""},
    {"export text", "export table=\"Name\" output=\"@\""},
    {"export json", "export table=\"Name\" format=\"json\" output=\"@\""},
    {"export dump", "export table=\"xmldump\" output=\"@\""},
    {"diagnose", "diagnose output=\"@\""},
};

std::string WithPath(std::string command, const std::string& path) {
  return command.replace(command.find('@'), 1, path);
}

// The statuses of a header-form run's replies, in order ("OK" or "Fail"), and each reply's
// error line.
struct Replies {
  std::vector<std::string> statuses;
  std::vector<std::string> errors;
};

Replies ReadReplies(const std::string& out) {
  Replies replies;
  for (std::size_t at = out.find("Status: "); at != std::string::npos; at = out.find("Status: ", at + 1)) {
    const std::size_t end = out.find("\r\n", at);
    replies.statuses.push_back(out.substr(at + 8, end - at - 8));
    const std::size_t block = out.find("\r\n\r\n", at);
    const std::size_t error = out.find("Error: ", at);
    replies.errors.push_back(error < block ? out.substr(error + 7, out.find("\r\n", error) - error - 7) : "");
  }
  return replies;
}

TEST(OutputDestinations, EveryWriterKeepsToTheRuleAtEveryKindOfPath) {
  if (!fs::exists(shell_test::ProgramPath())) GTEST_SKIP() << "the program is not built";
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    const std::string folder = MakeScratchFolder();
    std::vector<std::string> argv = {shell_test::ProgramPath(), "-W", "-h"};
    std::vector<std::pair<Case, std::string>> made;
    for (const Case& c : destination_test::Cases()) {
      std::string path;
      if (!destination_test::Make(folder, c, path)) continue;
      made.emplace_back(c, path);
      argv.insert(argv.end(), {"-e", WithPath(writer.command, path)});
    }
    const Replies replies = ReadReplies(RunOracle(argv).value_or(""));
    // The open's reply, then one a destination.
    ASSERT_EQ(replies.statuses.size(), made.size() + 1);
    for (std::size_t i = 0; i < made.size(); ++i) {
      const auto& [c, path] = made[i];
      const bool written = replies.statuses[i + 1] == "OK";
      destination_test::ExpectKeptToTheRule(folder, c, path, written);
      if (!c.written) EXPECT_NE(replies.errors[i + 1].find(path + " is a"), std::string::npos) << replies.errors[i + 1];
    }
  }
}

}  // namespace
