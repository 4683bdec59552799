// The replies of web requests as the system reads them: the header block of an HTTP reply
// (WWWHeaders, with its status line) and the key-and-value body of the maker's web
// services (ConfigFile: lines "key: value", '#' comments). Both read bytes from the
// network, so they accept any bytes and never read past the text.
#pragma once

#include <string>
#include <string_view>

#include "foundation/associative_list.h"

// Header names and values of one reply, in order, repeats kept; statusLine is the first
// line of the block ("HTTP/1.1 200 OK").
class WWWHeaders : public AssociativeList {
 public:
  // Appends the headers of the first block of raw (up to the first blank line "\r\n\r\n";
  // nothing without one): the first line becomes statusLine; each later line holding a
  // colon gives the name before the first colon and the value from the second byte after
  // it (the form "name: value"; empty when the line ends sooner). Nothing is trimmed.
  void Parse(std::string_view raw);
  // The status of statusLine: the number from its tenth byte when it begins "HTTP/" and
  // has at least 14 bytes; else 0.
  int Status() const;

  std::string statusLine;
};

// The header list the GET and POST helpers fill.
class WWWResponseHeaders : public WWWHeaders {};

// The pairs of a key-and-value reply body, read by name ignoring case (first wins).
class ConfigFile : public AssociativeList {
 public:
  // Splits body at runs of CR and LF; skips lines beginning '#' and lines without a
  // colon; the name is the text before the first colon, the value the text from the
  // second byte after it (empty when the colon is one of the line's last two bytes).
  void Parse(std::string_view body);
  // Makes "GATEWAY_ERR" hold the text that says the primary gateway on host could not be
  // reached: every pair of that name gets it, or one is appended.
  void SetGatewayError(std::string_view host);
};
