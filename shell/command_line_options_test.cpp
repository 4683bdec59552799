#include "shell/command_line_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/associative_list.h"

namespace {

// argv of writable copies, as the program receives it.
class Argv {
 public:
  explicit Argv(std::vector<std::string> arguments) : mTexts(std::move(arguments)) {
    mTexts.insert(mTexts.begin(), "brantovale");
    for (std::string& text : mTexts) mPointers.push_back(text.data());
  }
  int Count() const { return int(mPointers.size()); }
  char** Values() { return mPointers.data(); }
  const std::string& Text(std::size_t i) const { return mTexts.at(i); }

 private:
  std::vector<std::string> mTexts;
  std::vector<char*> mPointers;
};

TEST(ParseCommandLineTest, SetsTheShellState) {
  Argv argv({"-xvv", "-e", "version", "-eopen file=\"a\"", "-E", "-o", "-u", "anna:pw", "Books.brantovale", "--",
             "-i"});
  CommandLineOptions options;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(argv.Count(), argv.Values(), options, error)) << error;
  EXPECT_TRUE(options.windowless);
  EXPECT_TRUE(options.XMLReplyFlag);
  EXPECT_TRUE(options.QuietFlag);
  EXPECT_FALSE(options.interactive);
  EXPECT_EQ(options.VerboseLevel, 2);
  EXPECT_EQ(options.CommandQueue, (std::deque<std::string>{"version", "open file=\"a\"", "quit"}));
  EXPECT_TRUE(options.ReadOnlyOpenFlag);
  EXPECT_EQ(options.LoginText, "anna:pw");
  EXPECT_EQ(options.FileArguments, (std::deque<std::string>{"Books.brantovale", "-i"}));
}

TEST(ParseCommandLineTest, ScrubsThePasswordFromArgv) {
  Argv argv({"-u", "anna:secret"});
  CommandLineOptions options;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(argv.Count(), argv.Values(), options, error));
  EXPECT_STREQ(argv.Values()[2], "anna:******");
  EXPECT_EQ(options.LoginText, "anna:secret");
  EXPECT_EQ(MaskedLoginText(options.LoginText), "anna:***");
}

TEST(ParseCommandLineTest, RefusesUnknownOptionsAndMissingValues) {
  for (const char* bad : {"-b", "-e", "-iu"}) {
    Argv argv({bad});
    CommandLineOptions options;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(argv.Count(), argv.Values(), options, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  Argv ignored({"-S", "-l", "-t", "-m", "-Embedding"});
  CommandLineOptions options;
  std::string error;
  EXPECT_TRUE(ParseCommandLine(ignored.Count(), ignored.Values(), options, error)) << error;
  EXPECT_FALSE(options.windowless);
}

// A log name is a file of the log folder: a path would let rotation rename any file.
TEST(ParseCommandLineTest, TakesALogNameButNoPath) {
  for (const char* good : {"server-run", "night.log", "..log", "a\\b.log"}) {
    Argv argv({"-L", good});
    CommandLineOptions options;
    std::string error;
    EXPECT_TRUE(ParseCommandLine(argv.Count(), argv.Values(), options, error)) << good << ": " << error;
    EXPECT_EQ(options.logFileName, good);
  }
  for (const char* bad : {"../../docs/notes.txt", "/tmp/x.log", "sub/x.log", "..", ".", "x/"}) {
    Argv argv({"-L", bad});
    CommandLineOptions options;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(argv.Count(), argv.Values(), options, error)) << bad;
    EXPECT_NE(error.find("-L"), std::string::npos) << error;
  }
}

}  // namespace
