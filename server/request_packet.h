// RequestResponsePacket: the named values of one server request and of its reply, and
// their text form, which travels as the payload of a frame (socket.h).
//
// Request text: "REQ", then name TAB value LF for each parameter, then one CR.
// Reply text:   "RESP", then name TAB value LF for each value, then one CR.
// No escaping: names hold no TAB, LF or CR; values hold no LF. Reply names beginning "#"
// are optional, those beginning "#sb:" are sideband entries (sideband.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Owns four lists: request names and values in the order added (the first name is
// "op_code"), and the names and values of the last reply in reply order.
class RequestResponsePacket {
 public:
  // Appends one parameter; the same name may come twice and both go out.
  void AddRequestPair(std::string name, std::string value);
  // The request's text form.
  std::string RequestText() const;
  // Parses a request text (pairs appended to the request lists) or a reply text (the
  // reply lists replaced). A text that ends before its final CR keeps the pairs before
  // the break and logs "[ERROR] corrupt response: no termination"; any other text leaves
  // the lists as they are.
  void ReadPacketText(std::string_view text);
  // The value of the first reply entry named exactly name. A missing name that begins
  // "#" gives false; any other missing name logs the reply and throws Exception code 3
  // "connection to server has broken" (the reply is damaged or empty).
  bool GetResponse(std::string_view name, std::string& value) const;
  // Whether the reply has an entry of exactly that name.
  bool HasResponse(std::string_view name) const;

  // The pairs written to the log, one "name TAB value" line each; values of secret names
  // (passwords, tokens) are masked.
  void LogRequestPairs() const;
  void LogResponsePairs() const;

  const std::vector<std::string>& RequestNames() const { return mRequestNames; }
  const std::vector<std::string>& RequestValues() const { return mRequestValues; }
  const std::vector<std::string>& ResponseNames() const { return mResponseNames; }
  // A reply value the reply may lack, found or not, logging nothing.
  bool FindResponse(std::string_view name, std::string& value) const;
  const std::vector<std::string>& ResponseValues() const { return mResponseValues; }

 private:
  std::vector<std::string> mRequestNames;
  std::vector<std::string> mRequestValues;
  std::vector<std::string> mResponseNames;
  std::vector<std::string> mResponseValues;
};
