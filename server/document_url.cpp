#include "server/document_url.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "documents/global_preferences.h"
#include "foundation/encodings.h"
#include "foundation/pstring.h"
#include "platform/credential_store.h"

namespace {

constexpr std::size_t kPrefixLength = 17;  // "brantovale://ssl/" and its kin
constexpr std::size_t kSchemeLength = 13;  // "brantovale://"
constexpr std::size_t kHostMax = 63;
constexpr std::size_t kPathMax = 255;
constexpr std::size_t kServerUserMax = 63;
constexpr std::size_t kCloudUserMax = 31;
constexpr std::size_t kPasswordMax = 31;

std::string Upper(const std::string& text) {
  Str255 buffer;
  StringToPStr(CutUTF8(text, 255), buffer);
  PStrToUpper(buffer);
  return PStrToString(buffer);
}

std::string Lookup(const CredentialLookup& lookup, const std::string& service, const std::string& account) {
  return lookup ? lookup(service, account) : std::string();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void ParseCloudForm(const std::string& rest, const CredentialLookup& lookup, DocumentURL& url) {
  url.tls = true;
  url.userName = CutUTF8(rest, 255);
  const std::size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    url.userName = rest.substr(0, slash);
    url.path = CutUTF8(PercentDecode(rest.substr(slash + 1)), kPathMax);
    const std::size_t colon = url.userName.find(':');
    if (colon != std::string::npos) {
      url.password = url.userName.substr(colon + 1);
      url.userName.resize(colon);
    }
  }
  if (url.password.empty()) url.password = Lookup(lookup, kCloudCredentialService, url.userName);
  url.userName = CutUTF8(url.userName, kCloudUserMax);
  url.password = CutUTF8(url.password, kPasswordMax);
  url.hasUserPart = true;
}

// A link that names a user but no password: the one remembered for the document.
void FillDocumentPassword(const CredentialLookup& lookup, DocumentURL& url) {
  if (!url.userName.empty() && url.password.empty()) {
    url.password = Lookup(lookup, DocumentCredentialService(url.path, url.host), url.userName);
  }
}

void ParseServerForm(std::string rest, const CredentialLookup& lookup, DocumentURL& url) {
  const std::size_t at = rest.find('@');
  const std::size_t doc = rest.find("?doc=");
  if (at != std::string::npos && (doc == std::string::npos || at < doc)) {
    const std::size_t colon = rest.find(':');
    if (colon != std::string::npos && colon < at) {
      url.password = Upper(rest.substr(colon + 1, at - colon - 1));
      url.userName = rest.substr(0, colon);
    } else {
      url.userName = rest.substr(0, at);
    }
    url.hasUserPart = true;
    rest.erase(0, at + 1);
  }
  std::size_t hostEnd = 0;
  if (!rest.empty() && rest[0] == '[') {
    const std::size_t close = rest.find(']');
    url.host = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    hostEnd = close == std::string::npos ? rest.size() : close + 1;
  } else {
    hostEnd = std::min(rest.find(':'), rest.find('?'));
    // Without a query, a host ends at a "/" too (the short form's document follows it).
    if (rest.find('?') == std::string::npos) hostEnd = std::min(hostEnd, rest.find('/'));
    if (hostEnd == std::string::npos) hostEnd = rest.size();
    url.host = rest.substr(0, hostEnd);
  }
  if (!url.host.empty() && url.host.back() == '/') url.host.pop_back();
  // A host longer than its field is cut (no host name is that long).
  url.host = CutUTF8(url.host, kHostMax);
  if (hostEnd < rest.size() && rest[hostEnd] == ':') {
    url.port = static_cast<std::uint16_t>(std::strtol(rest.c_str() + hostEnd + 1, nullptr, 10));
    url.hasPort = true;
  }
  const std::size_t query = rest.find('?');
  if (query == std::string::npos) {
    // The short form "host:port/document" names the document after the first "/".
    const std::size_t slash = rest.find('/', std::min(hostEnd, rest.size()));
    if (slash != std::string::npos && slash + 1 < rest.size()) {
      url.path = PercentDecode(CutUTF8(rest.substr(slash + 1), kPathMax));
      FillDocumentPassword(lookup, url);
    }
    return;
  }
  if (rest.compare(query + 1, 4, "doc=") == 0) {
    url.path = PercentDecode(CutUTF8(rest.substr(query + 5), kPathMax));
    FillDocumentPassword(lookup, url);
  }
  url.userName = CutUTF8(url.userName, kServerUserMax);
  url.password = CutUTF8(url.password, kPasswordMax);
}

}  // namespace

std::string ServerCredentialService(const std::string& host, std::uint16_t port) {
  return host + ":" + std::to_string(port);
}

std::string DocumentCredentialService(const std::string& document, const std::string& host) {
  return document + " @ " + host;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      const int high = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

DocumentURL ParseDocumentURL(const std::string& text, const CredentialLookup& lookup) {
  DocumentURL url;
  const std::size_t ssl = text.find("brantovale://ssl/");
  const std::size_t act = text.find("brantovale://act/");
  const std::size_t now = text.find("brantovale://now/");
  if (ssl == std::string::npos && (act != std::string::npos || now != std::string::npos)) {
    url.activation = act != std::string::npos;
    const std::size_t start = act != std::string::npos ? act : now;
    ParseCloudForm(text.substr(start + kPrefixLength), lookup, url);
    return url;
  }
  std::string rest = text;
  if (ssl != std::string::npos) {
    url.tls = true;
    rest = text.substr(ssl + kPrefixLength);
  } else if (const std::size_t scheme = text.find("brantovale://"); scheme != std::string::npos) {
    rest = text.substr(scheme + kSchemeLength);
  }
  ParseServerForm(rest, lookup, url);
  return url;
}

std::string StoredServerPassword(const std::string& service, const std::string& account) {
  CCredentialStore store(CredentialsFilePath());
  std::string secret;
  store.ReadCredential(CredentialTarget(account, service), &secret);
  return secret;
}
