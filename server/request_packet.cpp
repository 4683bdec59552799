/*
 * Turns request parameters into wire text and reply text back into names and values. Names and
 * values sit in parallel lists where one index means one pair, so both must grow together.
 * RequestText writes the request lists; ReadPacketText fills the reply lists, which the lookups
 * then scan from the front, so the first of two equal names wins.
 */
#include "server/request_packet.h"

#include "foundation/associative_list.h"
#include "foundation/exceptions.h"
#include "foundation/log.h"

namespace {

constexpr std::string_view kRequestMark = "REQ";
constexpr std::string_view kReplyMark = "RESP";

void LogPairs(const std::vector<std::string>& names, const std::vector<std::string>& values) {
  for (std::size_t i = 0; i < names.size() && i < values.size(); ++i) {
    const bool secret = IsSecretParameterName(names[i]);
    LogMessage("%s\t%s", names[i].c_str(), secret ? "***" : values[i].c_str());
  }
}

// Reads name TAB value LF pairs from text at into the lists until a CR at the start of
// a pair; false when the text ends first.
bool ReadPairs(std::string_view text, std::size_t at, std::vector<std::string>& names,
               std::vector<std::string>& values) {
  // In "RESPa\t1\n\r" the scan starts at 4, finds the TAB at 5 and the LF at 7, stores "a" and
  // "1", and goes on at 8, where the CR ends it. A CR inside a value does not end the list,
  // because it is looked for only where a pair would start.
  while (at < text.size()) {
    if (text[at] == '\r') return true;
    const std::size_t tab = text.find('\t', at);
    if (tab == std::string_view::npos) return false;
    const std::size_t lineFeed = text.find('\n', tab + 1);
    if (lineFeed == std::string_view::npos) return false;
    names.emplace_back(text.substr(at, tab - at));
    values.emplace_back(text.substr(tab + 1, lineFeed - tab - 1));
    at = lineFeed + 1;
  }
  return false;
}

}  // namespace

void RequestResponsePacket::AddRequestPair(std::string name, std::string value) {
  mRequestNames.push_back(std::move(name));
  mRequestValues.push_back(std::move(value));
}

std::string RequestResponsePacket::RequestText() const {
  std::string text;
  text.reserve(256);
  text += kRequestMark;
  for (std::size_t i = 0; i < mRequestNames.size(); ++i) {
    text += mRequestNames[i];
    text += '\t';
    text += mRequestValues[i];
    text += '\n';
  }
  text += '\r';
  return text;
}

void RequestResponsePacket::ReadPacketText(std::string_view text) {
  bool complete = true;
  // substr cuts to the text's length, so a text shorter than the mark simply fails to match.
  if (text.substr(0, kReplyMark.size()) == kReplyMark) {
    // Cleared before parsing, so a reply that breaks off cannot leave values of the reply before
    // it among its own.
    mResponseNames.clear();
    mResponseValues.clear();
    complete = ReadPairs(text, kReplyMark.size(), mResponseNames, mResponseValues);
  } else if (text.substr(0, kRequestMark.size()) == kRequestMark) {
    complete = ReadPairs(text, kRequestMark.size(), mRequestNames, mRequestValues);
  }
  if (!complete) LogMessage("[ERROR] corrupt response: no termination");
}

bool RequestResponsePacket::HasResponse(std::string_view name) const {
  for (const std::string& each : mResponseNames) {
    if (each == name) return true;
  }
  return false;
}

bool RequestResponsePacket::FindResponse(std::string_view name, std::string& value) const {
  for (std::size_t i = 0; i < mResponseNames.size(); ++i) {
    if (mResponseNames[i] == name) {
      value = mResponseValues[i];
      return true;
    }
  }
  return false;
}

bool RequestResponsePacket::GetResponse(std::string_view name, std::string& value) const {
  for (std::size_t i = 0; i < mResponseNames.size(); ++i) {
    if (mResponseNames[i] == name) {
      value = mResponseValues[i];
      return true;
    }
  }
  // The empty check comes first because name[0] may not be read on an empty view.
  if (!name.empty() && name[0] == '#') return false;
  LogMessage("[ERROR] response missing: expected %s", std::string(name).c_str());
  LogResponsePairs();
  // A reply without a value the request always gets is damaged: the operation fails, the
  // program goes on.
  throw Exception(3, "connection to server has broken");
}

void RequestResponsePacket::LogRequestPairs() const { LogPairs(mRequestNames, mRequestValues); }

void RequestResponsePacket::LogResponsePairs() const { LogPairs(mResponseNames, mResponseValues); }
