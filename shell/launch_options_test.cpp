/*
 * Runs ParseCommandLine on small command lines and checks the record it fills. A table of argument
 * lists, each with its own check function, covers the accepted forms, and two further tests cover
 * the overwriting of the password and the refusal of paths for -L. Each run builds an Argv,
 * because the parser writes into the argument text, and a new LaunchOptions, because the parser
 * adds to what the record already holds.
 */
#include "shell/launch_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/associative_list.h"

namespace {

// argv of writable copies, as the program receives it.
class Argv {
 public:
  explicit Argv(std::vector<std::string> arguments) : mTexts(std::move(arguments)) {
    // The program name takes index 0, which the parser skips. It is inserted before the pointers
    // are gathered, because inserting moves the strings and would leave earlier pointers dangling.
    mTexts.insert(mTexts.begin(), "brantovale");
    for (std::string& text : mTexts) mPointers.push_back(text.data());
  }
  int Count() const { return int(mPointers.size()); }
  // No null pointer follows the last argument, so a reader has to stop at Count().
  char** Values() { return mPointers.data(); }
  const std::string& Text(std::size_t i) const { return mTexts.at(i); }

 private:
  std::vector<std::string> mTexts;
  // These point into the buffers of mTexts. Changing mTexts later, or copying an Argv, would leave
  // pointers that do not belong to the object's own texts.
  std::vector<char*> mPointers;
};

// What the command line comes to: the settings the rest of the program reads.
struct LaunchCase {
  std::vector<std::string> arguments;
  std::function<void(const LaunchOptions&)> check;
};

TEST(ParseCommandLineTest, ArgumentsBecomeTheLaunchSettings) {
  using Queue = std::deque<std::string>;
  const std::vector<LaunchCase> cases = {
      {{"-xvv", "-e", "version", "-eopen file=\"a\"", "-E", "-o", "-u", "anna:pw", "Books.brantovale"},
       [](const LaunchOptions& o) {
         EXPECT_TRUE(o.windowless && o.XMLReplyFlag && o.QuietFlag);
         EXPECT_FALSE(o.interactive);
         EXPECT_EQ(o.VerboseLevel, 2);
         // One value from the next argument, one joined to its letter, then the "quit" of -E, in
         // the order given.
         EXPECT_EQ(o.CommandQueue, (Queue{"version", "open file=\"a\"", "quit"}));
         EXPECT_TRUE(o.ReadOnlyOpenFlag);
         EXPECT_EQ(o.LoginText, "anna:pw");
         // "version" and "anna:pw" were used up as values of -e and -u, so they do not turn up as
         // files.
         EXPECT_EQ(o.FileArguments, Queue{"Books.brantovale"});
       }},
      {{"-qv"}, [](const LaunchOptions& o) { EXPECT_TRUE(o.QuietFlag && o.VerboseLevel == 1 && !o.windowless); }},
      {{"-e", "x", "-E"}, [](const LaunchOptions& o) { EXPECT_EQ(o.CommandQueue, (Queue{"x", "quit"})); }},
      {{"-E", "-e", "x"}, [](const LaunchOptions& o) { EXPECT_EQ(o.CommandQueue, (Queue{"quit", "x"})); }},
      // Nothing after "--" is an option, yet "-q" is no document either.
      {{"--", "-q", "Books.brantovale"},
       [](const LaunchOptions& o) {
         // The loop after "--" gathers files and passes over whatever begins with '-', so "-q"
         // neither sets the flag nor becomes a file.
         EXPECT_FALSE(o.QuietFlag);
         EXPECT_EQ(o.FileArguments, Queue{"Books.brantovale"});
       }},
      // Files may stand between the options; absolute paths are files too.
      {{"a.brantovale", "-i", "/srv/b.brantovale"},
       [](const LaunchOptions& o) {
         EXPECT_TRUE(o.windowless);
         EXPECT_EQ(o.FileArguments, (Queue{"a.brantovale", "/srv/b.brantovale"}));
       }},
      {{"-q", "-L"}, [](const LaunchOptions& o) { EXPECT_TRUE(o.QuietFlag && o.logFileName.empty()); }},
      {{"-k", "-i"}, [](const LaunchOptions& o) { EXPECT_TRUE(o.interactive && o.windowless); }},
      {{"-i", "x", "y-Embeddingz"},
       [](const LaunchOptions& o) {
         // The word is found in the middle of "y-Embeddingz" as well, and it switches off the -i
         // that stands before it.
         EXPECT_TRUE(o.embedding);
         EXPECT_FALSE(o.windowless);
         // The argument that held the word begins with 'y', so it is listed as a file like any
         // other.
         EXPECT_EQ(o.FileArguments, (Queue{"x", "y-Embeddingz"}));
       }},
      {{"/fold=/srv/books", "/user=anna", "/swupdate", "/nomanualconnect", "x/multilaunch"},
       [](const LaunchOptions& o) {
         EXPECT_EQ(o.documentOrFolder, "/srv/books");
         EXPECT_EQ(o.LoginText, "anna");  // the text after the argument's first six characters
         EXPECT_TRUE(o.softwareUpdateRun && o.noManualConnect && o.multiLaunch);
         // A slash word counts anywhere in an argument; one that does not begin with '/' is
         // also a file to open.
         EXPECT_EQ(o.FileArguments, Queue{"x/multilaunch"});
       }},
      {{"-mnspPzZcdD", "-S", "-l", "-t", "-?"},
       [](const LaunchOptions& o) {
         EXPECT_TRUE(o.multiLaunch && o.noManualConnect && o.softwareUpdateRun && o.fetchServerPlugins &&
                     o.keepInstalledStandardPlugins && o.HeadlessScriptsFlag && o.ServerScriptsFlag &&
                     o.ConvertParamsFlag && o.DebugFlag && o.DebugFlag2);
         // The letters S, l, t and ? are unknown and change nothing, and none of the known ones in
         // the cluster starts the command-line shell.
         EXPECT_FALSE(o.windowless);
       }},
      {{"-hW", "-fBooks"},
       [](const LaunchOptions& o) {
         EXPECT_TRUE(o.windowless && o.HeaderReplyFlag && o.QuietFlag && o.sampleDocument);
         // The value is joined to the letter: "-fBooks" gives "Books".
         EXPECT_EQ(o.documentOrFolder, "Books");
       }},
  };
  for (const LaunchCase& c : cases) {
    Argv argv(c.arguments);
    LaunchOptions options;
    std::string error;
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    // ASSERT leaves the test at the first refused command line, since a check on a half-filled
    // record would only add noise. The trace above names the arguments of the case.
    ASSERT_TRUE(ParseCommandLine(argv.Count(), argv.Values(), options, error)) << error;
    c.check(options);
  }
}

TEST(ParseCommandLineTest, ScrubsThePasswordFromArgv) {
  Argv argv({"-u", "anna:secret"});
  LaunchOptions options;
  std::string error;
  ASSERT_TRUE(ParseCommandLine(argv.Count(), argv.Values(), options, error));
  // Index 2 is the value, after the program name and "-u". Six stars stand for the six letters of
  // "secret".
  EXPECT_STREQ(argv.Values()[2], "anna:******");
  EXPECT_EQ(options.LoginText, "anna:secret");
  // The mask for display has three stars for a six-letter password, so unlike the text left in
  // argv it does not give away the length.
  EXPECT_EQ(MaskedLoginText(options.LoginText), "anna:***");
}

// A log name is a file of the log folder: a path would let rotation rename any file.
TEST(ParseCommandLineTest, TakesALogNameButNoPath) {
  // Dots at the start and a backslash are allowed as long as the name holds no '/'.
  for (const char* good : {"server-run", "night.log", "..log", "a\\b.log"}) {
    Argv argv({"-L", good});
    LaunchOptions options;
    std::string error;
    EXPECT_TRUE(ParseCommandLine(argv.Count(), argv.Values(), options, error)) << good << ": " << error;
    EXPECT_EQ(options.logFileName, good);
  }
  // Besides real paths, the names "." and ".." and a name with a slash at its end are refused.
  for (const char* bad : {"../../docs/notes.txt", "/tmp/x.log", "sub/x.log", "..", ".", "x/"}) {
    Argv argv({"-L", bad});
    LaunchOptions options;
    std::string error;
    EXPECT_FALSE(ParseCommandLine(argv.Count(), argv.Values(), options, error)) << bad;
    // The message has to name the option, so that the user can tell which argument was refused.
    EXPECT_NE(error.find("-L"), std::string::npos) << error;
  }
}

}  // namespace
