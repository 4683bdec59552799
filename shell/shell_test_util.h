// Test support for the shell: the program's path, and the whole contents of a stream that
// replies were written to or of a file.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace shell_test {

// The program beside a test's build folder (build/shell/<test> -> build/app/brantovale).
inline std::string ProgramPath() {
  std::error_code ignored;
  return (std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path().parent_path() / "app" / "brantovale")
      .string();
}

// Flushes the stream, rewinds it and reads it to its end.
inline std::string Contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string bytes;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  return bytes;
}

// The whole contents of the file at path ("" when it cannot be read).
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The periods of a document -N makes: its financial year is the calendar year, the one
// ended last December being the first, so today's month is period 200 + month, named by
// the month's abbreviation and this year.
inline std::tm Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  return local;
}
inline std::string NewDocumentCurrentPeriod() { return std::to_string(200 + Today().tm_mon + 1); }
inline std::string NewDocumentPeriodName() {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return std::string(kMonths[Today().tm_mon]) + ":" + std::to_string(Today().tm_year + 1900);
}

// The answer texts of a header-form run's output ("Status: ..." replies), in order.
inline std::vector<std::string> HeaderReplyAnswers(const std::string& out) {
  std::vector<std::string> answers;
  for (std::size_t at = out.find("Status: "); at != std::string::npos; at = out.find("Status: ", at + 1)) {
    const std::size_t end = out.find("\r\n\r\n", at);
    const std::size_t length = out.find("Content-Length: ", at);
    answers.push_back(length < end ? out.substr(end + 4, std::stoul(out.substr(length + 16))) : "");
  }
  return answers;
}

}  // namespace shell_test
