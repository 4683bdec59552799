#include "shell/command_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "shell/document_commands.h"

namespace {

TEST(CommandTableTest, EveryWordIsUniqueAndEveryHandlerIsBound) {
  std::set<std::string_view> words;
  for (const ShellCommand& command : ShellCommands()) {
    EXPECT_TRUE(words.insert(command.word).second) << command.word;
    EXPECT_EQ(command.handler != nullptr, !command.handlerName.empty()) << command.word;
  }
  EXPECT_EQ(words.size(), 30u);
  EXPECT_EQ(FindShellCommand("open")->handlerName, "CommandOpen");
  EXPECT_EQ(FindShellCommand("Open"), nullptr) << "words are case-sensitive";
}

TEST(CommandTableTest, DisposesOfEachKindOfWord) {
  struct Case {
    const char* word;
    bool documentOpen;
    CommandDisposition disposition;
  };
  const Case cases[] = {
      {"", false, CommandDisposition::kNoWord},
      {"nosuch", false, CommandDisposition::kUnknown},
      {"Version", false, CommandDisposition::kUnknown},
      {"version", false, CommandDisposition::kRun},
      {"evaluate", false, CommandDisposition::kRun},
      {"backup", false, CommandDisposition::kNeedsDocument},
      {"backup", true, CommandDisposition::kRun},
      {"restore", false, CommandDisposition::kRun},
      {"dumpsession", false, CommandDisposition::kRun},
      {"enquiry", false, CommandDisposition::kNeedsDocument},
  };
  for (const Case& c : cases) {
    const ShellCommand* command = nullptr;
    EXPECT_EQ(DisposeOfCommand(c.word, c.documentOpen, &command), c.disposition) << c.word;
    EXPECT_EQ(command != nullptr, c.disposition != CommandDisposition::kNoWord &&
                                      c.disposition != CommandDisposition::kUnknown)
        << c.word;
  }
}

// "help" tells of exactly the commands this build carries.
TEST(CommandTableTest, TheManualPageNamesTheCommandsThisBuildCarries) {
  const std::string page = ManualPageText();
  const std::string commands = page.substr(page.find("\nCOMMANDS\n"));
  for (const ShellCommand& command : ShellCommands()) {
    const bool named = commands.find("\n    " + std::string(command.word) + " ") != std::string::npos ||
                       commands.find("\n    " + std::string(command.word) + "\n") != std::string::npos;
    EXPECT_EQ(named, command.handler != nullptr) << command.word;
  }
}

}  // namespace
