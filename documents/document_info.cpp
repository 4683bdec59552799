#include "documents/document_info.h"

#include <openssl/crypto.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "documents/global.h"
#include "foundation/associative_list.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "foundation/str_case.h"
#include "storage/block_file.h"
#include "storage/file_spec.h"
#include "storage/file_system.h"
#include "storage/page_cache.h"
#include "storage/plugin_folders.h"
#include "storage/special_folders.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

constexpr std::uint64_t kMaxInfoText = 0xFFFFFFFFull;
constexpr std::int32_t kInfoDateStyle = 1;  // long date

// Appends one formatted line of at most 255 bytes, as the about window's lines are made.
void AppendLine(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendLine(std::string& text, const char* format, ...) {
  char line[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line, sizeof line, format, arguments);
  va_end(arguments);
  if (text.size() + std::strlen(line) >= kMaxInfoText) {
    LogMessage("[ERROR] bad size %ld", long(text.size()));
    return;
  }
  text += line;
}

// The running command line, its arguments taken from the process.
std::vector<std::string> RunningArguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string raw((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < raw.size()) {
    std::size_t end = raw.find('\0', start);
    if (end == std::string::npos) end = raw.size();
    arguments.push_back(raw.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

std::string FolderLine(CFileSpec& folder) {
  const std::string path = folder.GetPathString();
  return path + (path.empty() || !folder.Exists(kFolderKind) ? " [does not exist]" : "");
}

void AppendLocalDocument(std::string& text, const CFileSys& fileSys) {
  AppendLine(text, "\r\nDocument path:\r\n    %s\r\n", DocumentFileSpec.GetPathString().c_str());
  AppendLine(text, "\r\nTemp path:\r\n    %s\r\n", CurrentDocumentFile ? CurrentDocumentFile->GetPath() : "");
  Str255 date = {};
  const Date1904 lastBackup = Date1904(gGlobal->Long(kLongLastBackup));
  if (lastBackup == 0) {
    CToPStr("Never, for all I know. Probably you should do one now.", date);
  } else {
    StartNumFormatter().FormatDate(kInfoDateStyle, lastBackup, date);
  }
  AppendLine(text, "\r\nLast backup: %s\r\n", PStrToString(date).c_str());
  std::uint64_t size = 0;
  if (CurrentDocumentFile) CurrentDocumentFile->GetLength64(&size);
  if (size < (1u << 20)) {
    AppendLine(text, "\rDocument size: %d KB\r\n", int(size / 1024));
  } else {
    AppendLine(text, "\rDocument size: %1.1f MiB\r\n", double(size) / (1 << 20));
  }
  const std::uint32_t lines = fileSys.blockFile ? fileSys.blockFile->lineCount : 0;
  const std::uint32_t blockSize = fileSys.blockFile ? fileSys.blockFile->BlockSize() : 0;
  AppendLine(text, "Data cache size: %d blocks (%u MiB)\r\n", int(lines),
             unsigned((std::uint64_t(lines) * blockSize) >> 20));
  AppendLine(text, "Index cache size: %d pages \r\n", fileSys.pageCache ? int(fileSys.pageCache->PageCount()) : 0);
  AppendLine(text, "Index cache hashtable size: %d\r", fileSys.pageCache ? int(fileSys.pageCache->BucketCount()) : 0);
}

void AppendMachine(std::string& text) {
  struct sysinfo info = {};
  sysinfo(&info);
  const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  const std::uint64_t total = info.totalram * unit, free = info.freeram * unit;
  const std::uint64_t swap = info.totalswap * unit, freeSwap = info.freeswap * unit;
  const unsigned load = total ? unsigned((total - free) * 100 / total) : 0;
  AppendLine(text,
             "\r\nMemory Load: %u%%\r\nTotal Phys. Mem: %u MB\r\nAvail Phys. Mem: %u MB\r\nTotal Page File: %u "
             "MB\r\nAvail Page File: %u MB\r\n",
             load, unsigned(total >> 20), unsigned(free >> 20), unsigned((total + swap) >> 20),
             unsigned((free + freeSwap) >> 20));
  AppendLine(text, "Total Virtual: %u MB\r\nAvail Virtual: %u MB\r\n\r\n\r\n\r\n\r\n", unsigned((total + swap) >> 20),
             unsigned((free + freeSwap) >> 20));
}

}  // namespace

std::string MaskCommandLineSecrets(const std::vector<std::string>& arguments) {
  std::string out;
  bool afterUser = false;
  for (std::string argument : arguments) {
    const std::size_t equals = argument.find('=');
    const bool userOption = afterUser || (argument.rfind("-u", 0) == 0 && argument.size() > 2);
    const bool login = equals != std::string::npos && StrCaseEqual(std::string_view(argument).substr(0, equals), "login");
    if ((userOption || login) && argument.find(':') != std::string::npos) {
      argument = MaskedLoginText(argument);
    } else if (equals != std::string::npos && IsSecretParameterName(argument.substr(0, equals))) {
      argument = argument.substr(0, equals + 1) + "***";
    } else {
      argument = MaskURLPassword(argument);
    }
    afterUser = argument == "-u";
    if (!out.empty()) out += ' ';
    out += argument;
  }
  return out;
}

std::string GetDocumentInfoText(std::string_view applicationVersion) {
  std::string text;
  struct utsname system = {};
  uname(&system);
  int major = 0, minor = 0;
  std::sscanf(system.release, "%d.%d", &major, &minor);
  AppendLine(text, "OS version: %d.%d\r\n", major, minor);
  AppendLine(text, "Application version: %.*s\r\n", int(applicationVersion.size()), applicationVersion.data());
  AppendLine(text, "Network security: %s\r", OpenSSL_version(OPENSSL_VERSION));
  if (gFileSys) {
    AppendLocalDocument(text, *gFileSys);
  } else {
    AppendLine(text, "No document open\r\n");
  }
  AppendLine(text, "\r\nApplication path:\r\n    %s\r\n", ProgramFileSpec().GetPathString().c_str());
  if (gFileSys) AppendLine(text, "\r\nUser Plugins path:\r\n    %s\r\n", FolderLine(PlugInFolderSpec(PlugInFolder::CustomRoot)).c_str());
  AppendLine(text, "\r\nStd Plugins path:\r\n    %s\r\n", FolderLine(PlugInFolderSpec(PlugInFolder::StandardRoot)).c_str());
  AppendLine(text, "\r\nCommand Line:\r\n    %s\r\n", MaskCommandLineSecrets(RunningArguments()).c_str());
  AppendLine(text, "\rBinary is x86_64\r");
  AppendLine(text, "Running on %s %s %s\r", system.sysname, system.release, system.version);
  AppendMachine(text);
  return text;
}
