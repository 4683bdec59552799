/*
 * Turns argv into a LaunchOptions record in two passes. ScanSlashWords first searches whole
 * arguments for the slash words and tells ParseCommandLine whether the single letters may be read
 * at all. ParseCommandLine then walks the arguments forwards, handing plain letters to SetFlag and
 * letters with a value to SetValue. Both passes write to the same record, so where they touch one
 * field the letters have the last word. A refused value ends the parse at once and leaves the
 * record filled up to that point.
 */
#include "shell/launch_options.h"

#include <cstring>
#include <string_view>

#include "foundation/app_flags.h"

namespace {

// Letters that take a value.
constexpr std::string_view kValueLetters = "euLf";

// Overwrites the password part of a -u value in place.
void ScrubPassword(char* value) {
  // The first colon ends the name, so a password that itself holds colons is covered whole.
  // Without a colon the value stays as it is. The stars replace characters one for one, so the
  // argument keeps its length: "anna:pw" becomes "anna:**".
  char* colon = std::strchr(value, ':');
  if (!colon) return;
  for (char* p = colon + 1; *p; ++p) *p = '*';
}

void SetFlag(char letter, LaunchOptions& options) {
  switch (letter) {
    case 'i': options.windowless = options.interactive = true; break;
    case 'E':
      options.windowless = true;
      // Queued at the place where the letter stands, so -e values given after -E come behind
      // "quit" in the queue.
      options.CommandQueue.push_back("quit");
      break;
    case 'x': options.windowless = options.XMLReplyFlag = options.QuietFlag = true; break;
    case 'h': options.windowless = options.HeaderReplyFlag = options.QuietFlag = true; break;
    case 'q': options.QuietFlag = true; break;
    case 'v': ++options.VerboseLevel; break;
    case 'd': options.DebugFlag = true; break;
    case 'D': options.DebugFlag = options.DebugFlag2 = true; break;
    case 'o': options.ReadOnlyOpenFlag = true; break;
    case 'z': options.HeadlessScriptsFlag = true; break;
    case 'Z': options.ServerScriptsFlag = true; break;
    case 'c': options.ConvertParamsFlag = true; break;
    case 'V': options.printVersion = true; break;
    case 'N': options.firstUseDocument = true; break;
    case 'W': options.sampleDocument = true; break;
    case 'm': options.multiLaunch = true; break;
    case 'n': options.noManualConnect = true; break;
    case 's': options.softwareUpdateRun = true; break;
    case 'p': options.fetchServerPlugins = true; break;
    case 'P': options.keepInstalledStandardPlugins = true; break;
    default: break;
  }
}

// False with error set for a value the option refuses.
bool SetValue(char letter, char* value, LaunchOptions& options, std::string& error) {
  switch (letter) {
    case 'e':
      options.windowless = true;
      options.CommandQueue.push_back(value);
      break;
    case 'u':
      options.hasLoginText = true;
      // The copy must come before the scrub: value points into argv itself, and the other order
      // would store the stars as the login text.
      options.LoginText = value;
      ScrubPassword(value);
      break;
    case 'L':
      if (!IsLogFileName(value)) {
        error = "option -L takes a file name of the log folder, not a path";
        return false;
      }
      options.logFileName = value;
      break;
    case 'f': options.documentOrFolder = value; break;
    default: break;
  }
  return true;
}

// ScanSlashWords tests for the same words one by one. A new word belongs in both places, or an
// argument such as "/word" would act as a setting and be listed as a file too.
constexpr std::string_view kSlashWords[] = {"/swupdate", "/multilaunch", "/nomanualconnect", "/fold=", "/user="};

bool IsSlashWord(std::string_view argument) {
  for (std::string_view word : kSlashWords)
    if (argument.find(word) != std::string_view::npos) return true;
  return false;
}

// The slash words, from the last argument down; false when "-Embedding" stopped the scan.
bool ScanSlashWords(int argc, char** argv, LaunchOptions& options) {
  // Running downwards means that of several "/fold=" or "/user=" arguments the first on the
  // command line wins, as it is written last. Words standing after "-Embedding" are already
  // applied when the scan stops; those before it are not looked at.
  for (int i = argc - 1; i >= 1; --i) {
    const std::string_view argument = argv[i];
    if (argument.find("-Embedding") != std::string_view::npos) {
      options.embedding = true;
      return false;
    }
    if (argument.find("/swupdate") != std::string_view::npos) options.softwareUpdateRun = true;
    if (argument.find("/multilaunch") != std::string_view::npos) options.multiLaunch = true;
    if (argument.find("/nomanualconnect") != std::string_view::npos) options.noManualConnect = true;
    // The value is cut at the sixth character of the argument, which is the length of "/fold=" and
    // of "/user=". A bare "/fold=" has nothing behind it and leaves the field alone.
    if (argument.find("/fold=") != std::string_view::npos && argument.size() > 6)
      options.documentOrFolder = std::string(argument.substr(6));
    if (argument.find("/user=") != std::string_view::npos && argument.size() > 6) {
      options.hasLoginText = true;
      options.LoginText = std::string(argument.substr(6));
    }
  }
  return true;
}

}  // namespace

bool ParseCommandLine(int argc, char** argv, LaunchOptions& options, std::string& error) {
  int i = 1;
  // When the scan returns false, i is still 1, so the loop at the end goes over all the arguments
  // and gathers the files without reading a letter.
  if (ScanSlashWords(argc, argv, options)) {
    for (; i < argc; ++i) {
      char* argument = argv[i];
      // Files may come between options, as Linux programs take them.
      if (argument[0] != '-' || argument[1] == 0) {
        // A lone "-" fails the first test and is dropped. An argument beginning with '/' is a file
        // unless it holds a slash word.
        if (argument[0] != '-' && !(argument[0] == '/' && IsSlashWord(argument)))
          options.FileArguments.push_back(argument);
        continue;
      }
      if (std::strcmp(argument, "--") == 0) {
        ++i;
        break;
      }
      // The long words every Linux program answers.
      if (std::strcmp(argument, "--help") == 0) {
        options.printHelp = true;
        continue;
      }
      if (std::strcmp(argument, "--version") == 0) {
        options.printVersion = true;
        continue;
      }
      for (char* letter = argument + 1; *letter; ++letter) {
        if (kValueLetters.find(*letter) != std::string_view::npos) {
          // In "-eopen" the value is "open"; in "-e open" it is the next argument, and ++i keeps
          // that from being read again. The next argument is taken whatever it looks like, even if
          // it begins with '-'.
          char* value = letter[1] ? letter + 1 : (i + 1 < argc ? argv[++i] : nullptr);
          if (value && !SetValue(*letter, value, options, error)) return false;
          // The rest of the argument was the value or was empty, so no letters are left in it.
          break;
        }
        SetFlag(*letter, options);
      }
    }
  }
  // What is left and is neither an option nor a slash word: documents, files and links.
  // (Paths begin with '/' here, so only the slash words themselves are left out.)
  for (; i < argc; ++i)
    if (argv[i][0] != '-' && !(argv[i][0] == '/' && IsSlashWord(argv[i]))) options.FileArguments.push_back(argv[i]);
  return true;
}
