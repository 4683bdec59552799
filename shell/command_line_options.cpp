#include "shell/command_line_options.h"

#include <cstring>
#include <string_view>

#include "foundation/app_flags.h"

namespace {

// Letters that take a value.
constexpr std::string_view kValueLetters = "euLf";
// Letters accepted and ignored (with the windowed program's own switches, which the
// command-line shell does not use).
constexpr std::string_view kIgnoredLetters = "Sltm?nspP";

// Overwrites the password part of a -u value in place.
void ScrubPassword(char* value) {
  char* colon = std::strchr(value, ':');
  if (!colon) return;
  for (char* p = colon + 1; *p; ++p) *p = '*';
}

void SetFlag(char letter, CommandLineOptions& options) {
  switch (letter) {
    case 'i': options.windowless = options.interactive = true; break;
    case 'E':
      options.windowless = true;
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
    default: break;
  }
}

// False with error set for a value the option refuses.
bool SetValue(char letter, char* value, CommandLineOptions& options, std::string& error) {
  switch (letter) {
    case 'e':
      options.windowless = true;
      options.CommandQueue.push_back(value);
      break;
    case 'u':
      options.hasLoginText = true;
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

}  // namespace

bool ParseCommandLine(int argc, char** argv, CommandLineOptions& options, std::string& error) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    char* argument = argv[i];
    if (optionsEnded || argument[0] != '-' || argument[1] == 0) {
      options.FileArguments.push_back(argument);
      continue;
    }
    // The automation system's launch switch belongs to the windowed program.
    if (std::strcmp(argument, "-Embedding") == 0) continue;
    if (std::strcmp(argument, "--") == 0) {
      optionsEnded = true;
      continue;
    }
    for (char* letter = argument + 1; *letter; ++letter) {
      if (kValueLetters.find(*letter) != std::string_view::npos) {
        char* value = letter[1] ? letter + 1 : (i + 1 < argc ? argv[++i] : nullptr);
        if (!value) {
          error = std::string("option -") + *letter + " needs a value";
          return false;
        }
        if (!SetValue(*letter, value, options, error)) return false;
        break;
      }
      if (std::string_view("iExhqvdDozZcVNW").find(*letter) != std::string_view::npos) {
        SetFlag(*letter, options);
      } else if (kIgnoredLetters.find(*letter) == std::string_view::npos) {
        error = std::string("unknown option -") + *letter;
        return false;
      }
    }
  }
  return true;
}

