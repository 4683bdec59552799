// The launch settings: one record that the program entry fills from its command line and
// the rest of the program reads. First the slash words anywhere in an argument ("/fold=",
// "/user=", "/swupdate", "/nomanualconnect", "/multilaunch"; "-Embedding", a launch by the
// automation system, turns the letters off), then the single letters in the classic
// manner: several may share one argument, a letter with a value takes the rest of its
// argument or the next one (none left: ignored), "--" ends them, unknown letters are
// skipped; files may stand between the options. What is left (paths, links), less the slash words, are the
// files to open.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

// What the command line asked for. The field names are those of the shell's process-wide
// state; the entry copies HeadlessFlag and QuietFlag into foundation/app_flags.h.
struct LaunchOptions {
  bool windowless = false;      // -i, -e, -E, -x or -h: the command-line shell runs
  bool interactive = false;     // -i
  bool printVersion = false;    // -V: print the version and end
  bool printHelp = false;       // --help: print the manual page and end
  bool firstUseDocument = false;  // -N: open the data folder's own document, made when missing
  bool sampleDocument = false;    // -W: open the sample document "Duvi Widgets", made when missing
  bool QuietFlag = false;       // -q, -x, -h
  bool XMLReplyFlag = false;    // -x
  bool HeaderReplyFlag = false;  // -h
  std::int32_t VerboseLevel = 0;  // one per -v
  bool DebugFlag = false;       // -d, -D
  bool DebugFlag2 = false;      // -D
  bool ReadOnlyOpenFlag = false;     // -o
  bool HeadlessScriptsFlag = false;  // -z
  bool ServerScriptsFlag = false;    // -Z
  bool ConvertParamsFlag = false;    // -c
  bool multiLaunch = false;          // -m, "/multilaunch": several windowed instances allowed
  bool noManualConnect = false;      // -n, "/nomanualconnect"
  bool softwareUpdateRun = false;    // -s, "/swupdate"
  bool fetchServerPlugins = false;   // -p
  bool keepInstalledStandardPlugins = false;  // -P
  bool embedding = false;            // an argument held "-Embedding": no letters were read
  bool hasLoginText = false;    // -u was given
  std::string LoginText;        // -u "name:password"; never logged
  std::string logFileName;      // -L
  std::string documentOrFolder;  // -f
  std::deque<std::string> CommandQueue;   // -e values in order; -E adds "quit"
  std::deque<std::string> FileArguments;  // the other arguments in order
};

// Fills options from argv. False with error set for a -L value that is a path rather than a
// file name of the log folder. The password part of every -u value is overwritten in argv once
// copied, so that process listings do not show it.
bool ParseCommandLine(int argc, char** argv, LaunchOptions& options, std::string& error);

