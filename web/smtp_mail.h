// Sending one e-mail message through an SMTP server with libcurl: the recipients text as
// users type it split into addresses, the message made of a plain text, an optional HTML
// alternative and an optional file attachment, and the transfer itself.
//
// The transfer always runs over TLS with the server's certificate and host name checked:
// "smtps://" (or port 465) connects with TLS at once, any other server must offer STARTTLS
// and is refused when it does not. A server refusing any recipient ends the transfer
// before the message is sent, so nobody gets it; nothing is ever retried, so a message is
// sent at most once. The password is handed to libcurl only and never written anywhere.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The addresses of a recipients text: items separated by ",", ";" or blanks, each a bare
// address or a display name with the address in angle brackets. Items without "@" are
// dropped (a lone name left over from a "Name <address>" item). False, with bad holding
// the offending item, when an address holds control characters, blanks, quotes or angle
// brackets, or is longer than 254 bytes.
bool SplitRecipientAddresses(std::string_view text, std::vector<std::string>& addresses, std::string& bad);

// The URL of the SMTP server of the setting: a host, host:port, or a URL of the schemes
// smtp or smtps (letter case ignored). Empty for an empty setting or another scheme.
std::string SmtpServerURL(std::string_view setting);

// A header value made safe: control characters (line ends among them) removed, and the
// text encoded as RFC 2047 UTF-8 words when it holds bytes outside ASCII.
std::string SmtpHeaderText(std::string_view text);

struct SmtpAccount {
  std::string serverURL;  // from SmtpServerURL
  std::string user;       // empty: no log-in
  std::string password;
};

struct SmtpMessage {
  std::string from;                     // the sender's address
  std::vector<std::string> recipients;  // from SplitRecipientAddresses
  std::string subject;
  std::string text;            // the plain body
  std::string html;            // empty: plain text only
  std::string attachmentPath;  // empty: no attachment
  std::string attachmentName;  // the name the recipient sees; empty: the file's own
};

struct SmtpResult {
  int code = 0;         // libcurl's code; 0 when the server took the message
  std::string detail;   // why it failed, for the user and the log (never the password)
};

// Sends message through the account's server; blocks until the transfer ends. Main thread
// or a worker (it touches no shared state).
SmtpResult SendSmtpMessage(const SmtpAccount& account, const SmtpMessage& message);
