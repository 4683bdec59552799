/*
 * Splits HTTP reply headers and key-and-value bodies into the pairs of an associative list. Both
 * parsers cut the text into lines and share one helper that divides a line at its first colon.
 * They append to the pairs already held, so parsing twice into one object accumulates.
 */
#include "web/www_headers.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr std::size_t kStatusLineMin = 14;
// In "HTTP/1.1 404 Not Found" the version and its blank fill bytes 0 to 8, so the number starts at
// 9.
constexpr std::size_t kStatusOffset = 9;

// The casts matter: tolower is undefined for negative values, which bytes above 127 become where
// char is signed.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// name and value of a "name: value" line; false without a colon.
bool SplitPair(std::string_view line, std::string& name, std::string& value) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  name.assign(line.substr(0, colon));
  // substr throws when it starts past the end. For "k:" the colon is at 1 and the size is 2, so 3
  // is out of range and the value is empty.
  value.assign(colon + 2 <= line.size() ? line.substr(colon + 2) : std::string_view());
  return true;
}

}  // namespace

void WWWHeaders::Parse(std::string_view raw) {
  const std::size_t blank = raw.find("\r\n\r\n");
  if (blank == std::string_view::npos) return;
  // Keeps the line end of the last header, so each search for a line end in this block succeeds.
  const std::string_view block = raw.substr(0, blank + 2);
  std::size_t end = block.find("\r\n");
  statusLine.assign(block.substr(0, end));
  std::string name;
  std::string value;
  for (std::size_t start = end + 2; start < block.size(); start = end + 2) {
    end = block.find("\r\n", start);
    if (SplitPair(block.substr(start, end - start), name, value)) Add(name, value);
  }
}

int WWWHeaders::Status() const {
  if (statusLine.size() < kStatusLineMin || statusLine.compare(0, 5, "HTTP/") != 0) return 0;
  return std::atoi(statusLine.c_str() + kStatusOffset);
}

void ConfigFile::Parse(std::string_view body) {
  std::string name;
  std::string value;
  std::size_t start = 0;
  while (start < body.size()) {
    // A last line without a line end gives npos, which is cut back to the body's size.
    const std::size_t end = std::min(body.find_first_of("\r\n", start), body.size());
    const std::string_view line = body.substr(start, end - start);
    // Skips a whole run of line ends, so an empty line can only come up at the very start of the
    // body.
    start = std::min(body.find_first_not_of("\r\n", end), body.size());
    if (line.empty() || line[0] == '#') continue;
    if (SplitPair(line, name, value)) Add(name, value);
  }
}

void ConfigFile::SetGatewayError(std::string_view host) {
  static constexpr char kName[] = "GATEWAY_ERR";
  const std::string text =
      "The primary Brantovale Now gateway server could not be reached; Please make sure your network does not "
      "block access to " + std::string(host);
  // AssociativeList keeps its pairs private: rebuild it with the entries replaced.
  ConfigFile rebuilt;
  bool found = false;
  for (std::size_t i = 0; i < Count(); ++i) {
    const bool match = EqualsIgnoringCase(NameAt(i), kName);
    found = found || match;
    // Keeps the order and each name's own spelling; only the values of matching names change.
    rebuilt.Add(NameAt(i), match ? text : ValueAt(i));
  }
  if (!found) rebuilt.Add(kName, text);
  *this = rebuilt;
}
