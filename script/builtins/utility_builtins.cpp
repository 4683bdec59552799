// BaseName cuts at the last "/"; Gestalt's facts come from the system's own files
// (os-release, DMI, the interface list), never from commands; WaitMilliseconds waits at
// most 15 s in slices of 200 ms, each followed by the run time's stop test.
#include "script/builtins/utility_builtins.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <pwd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <new>
#include <string>
#include <thread>

#include "documents/sidebar_colours.h"
#include "foundation/app_flags.h"
#include "foundation/colour_table.h"
#include "foundation/memory.h"
#include "foundation/pstring.h"
#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_table.h"
#include "script/builtins/script_application.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/operand_node.h"
#include "script/parser.h"
#include "script/record_evaluation.h"
#include "script/script_value.h"
#include "script/value_conversions.h"

namespace {

constexpr std::uint32_t kLongestWait = 15000;
constexpr std::uint32_t kWaitSlice = 200;

// The first line of file, trimmed; empty when it cannot be read.
std::string FirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  const std::size_t end = line.find_last_not_of(" \t\r\n");
  return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

// A value of /etc/os-release ("NAME", "VERSION"), without its quotes.
std::string OsRelease(const std::string& key) {
  std::ifstream in("/etc/os-release");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key + "=", 0) != 0) continue;
    std::string value = line.substr(key.size() + 1);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return value;
  }
  return {};
}

std::string UserName() {
  if (const passwd* entry = ::getpwuid(::geteuid())) return std::string(entry->pw_name).substr(0, 63);
  return {};
}

// The network interfaces and their addresses, one line each.
std::string NetworkEnvironment() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return {};
  std::string text;
  for (ifaddrs* entry = list; entry; entry = entry->ifa_next)
    text += std::string(entry->ifa_name) + ((entry->ifa_flags & IFF_UP) ? " up" : " down") + "\n";
  ::freeifaddrs(list);
  return text;
}

}  // namespace

void IntrinsicBaseName(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  std::string path;
  if (!TextArgument(parser, args, 0, path)) return;
  // The path separator of this system is "/".
  const std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  result->SetText(CutText(name, 511));
}

void IntrinsicGestalt(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  result->Clear();
  result->kind = kValueHandle;
  result->payload.handle = nullptr;
  if (!CheckArgumentCount(parser, args, 1)) return;
  std::string key;
  if (!TextArgument(parser, args, 0, key)) return;
  if (key == "user-name") {
    result->SetText(UserName());
  } else if (key == "machine-vendor") {
    result->SetText(FirstLine("/sys/class/dmi/id/sys_vendor"));
  } else if (key == "machine-type") {
    result->SetText(FirstLine("/sys/class/dmi/id/product_name"));
  } else if (key == "os-ver") {
    result->SetText(OsRelease("NAME") + " " + OsRelease("VERSION"));
  } else if (key == "screen-scaling") {
    result->SetNumber(1);
  } else if (key == "net-env") {
    result->SetText(NetworkEnvironment());
  } else if (key == "screens") {
    result->SetText("");  // a run without a display has no monitor
  } else if (key == "window-width" || key == "window-height") {
    result->SetNumber(0);  // no window answers to a reference yet
  }
}

void IntrinsicWaitMilliseconds(CParser* parser, IntrinsicArgs* args, ScriptValue*) {
  if (gNoSideEffects) return ReportError(parser, kErrNotNow);
  std::uint32_t remaining = 1000;
  if (args->Count() > 0) {
    std::int32_t number = 0;
    if (!TruncatedArgument(parser, args, 0, number)) return;
    remaining = std::uint32_t(number);  // a negative time is a very long one
  }
  if (remaining > kLongestWait) remaining = kLongestWait;
  while (remaining >= kWaitSlice) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kWaitSlice));
    remaining -= kWaitSlice;
    if (ScriptApplication().UserBreakRequested()) return ReportError(parser, kErrUserBreak);
  }
  if (remaining > 0 && ScriptApplication().UserBreakRequested()) return ReportError(parser, kErrUserBreak);
  std::this_thread::sleep_for(std::chrono::milliseconds(remaining));
}

void IntrinsicSetSidebarColour(CParser* parser, IntrinsicArgs* args, ScriptValue*) {
  if (!CheckExactCount(parser, args, 1)) return;
  const double number = (*args)[0]->kind == kValueNumber ? (*args)[0]->payload.number : 0;
  const auto c = std::int64_t(number == number ? number : 1);
  if (number == 0) SetListHighlightColours(std::nullopt);  // the document's colour choice again
  else SetListHighlightColours(c >= 1 && c <= 7 ? kRowColourTable[c - 1] : std::uint32_t(c) & 0xFFFFFF);
  ScriptApplication().RedrawAllWindows();
}

void IntrinsicParamsFromArray(CParser* parser, IntrinsicArgs* args, ScriptValue* result) {
  if (!CheckExactCount(parser, args, 1)) return;
  ScriptValue& argument = *(*args)[0];
  if (argument.kind != kValueArray) {
    result->Clear();
    argument.CopyTo(*result);
    return;
  }
  // One copy of each element's value, in key order, in a handle of whole values.
  CAssociativeArray* array = argument.payload.array;
  const std::int32_t count = array ? array->Count() : 0;
  Handle list = NewHandle(std::uint64_t(count) * sizeof(ScriptValue));
  if (!list) return ReportError(parser, kErrTooComplex);
  auto* values = reinterpret_cast<ScriptValue*>(*list);
  for (std::int32_t i = 0; i < count; ++i) {
    new (&values[i]) ScriptValue();
    if (CVariable* element = array->IdentifierAt(i + 1)->AsVariable()) element->GetValue(values[i]);
  }
  result->Clear();
  result->kind = kValueList;
  result->payload.handle = list;
}

void IntrinsicClicks(CParser*, IntrinsicArgs*, ScriptValue* result) { result->SetNumber(ScriptApplication().LastClickCount()); }
