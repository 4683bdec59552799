// Document links: ParseDocumentURL splits a "brantovale://" link (or a bare text of host,
// port and "?doc=" query) into user name, password, host, port, document path and the
// TLS and activation flags, filling a missing password from the credential store. The
// server log-in (connect_to_server.h), the shell's open command and the program's URL
// argument read links through it.
//
// Forms, the first prefix found anywhere in the text deciding:
//
// | form                                   | TLS | what follows the prefix                    |
// |----------------------------------------|-----|--------------------------------------------|
// | brantovale://ssl/[user[:pw]@]host[:p]  | yes | a server form                              |
// | brantovale://act/user[:pw]/path        | yes | a cloud form (activation flag set)         |
// | brantovale://now/user[:pw]/path        | yes | a cloud form                               |
// | brantovale://[user[:pw]@]host[:p]      | no  | a server form                              |
// | [user[:pw]@]host[:p]                   | no  | the whole text as a server form            |
//
// A server form's document path is the percent-decoded text after "?doc=", or, in a link
// without "?", after the first "/" that follows the host ("host:port/Books"); a host in "["
// and "]" is an IPv6 address. Passwords of server forms are upper-cased.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct DocumentURL {
  std::string userName;
  std::string password;
  std::string host;
  std::uint16_t port = 0;
  bool hasPort = false;
  std::string path;
  bool tls = false;
  bool activation = false;
  // The text held a user part (server forms write the user name only then).
  bool hasUserPart = false;
};

// A password remembered for an account of a service ("" when none); the program's reads
// the credential store, tests pass their own.
using CredentialLookup = std::function<std::string(const std::string& service, const std::string& account)>;

// The service names of remembered passwords.
inline constexpr char kCloudCredentialService[] = "Brantovale Now";
std::string ServerCredentialService(const std::string& host, std::uint16_t port);        // "host:port"
std::string DocumentCredentialService(const std::string& document, const std::string& host);  // "doc @ host"

// Parses text; never fails (any text yields what its rules find). Host cut to 63 bytes,
// user names and passwords to the Part's lengths (a server link without "?" is not cut).
DocumentURL ParseDocumentURL(const std::string& text, const CredentialLookup& lookup = {});

// Decodes each "%" followed by two hexadecimal digits; any other "%" stays as it is.
std::string PercentDecode(const std::string& text);

// The credential store of the program's settings folder as a CredentialLookup.
std::string StoredServerPassword(const std::string& service, const std::string& account);
