/*
 * Builds one mail and sends it through libcurl's SMTP support. SplitRecipientAddresses and
 * SmtpServerURL turn typed text into the recipients and server URL that SendSmtpMessage takes;
 * that function then sets up the handle, the envelope, the headers and the MIME parts, and runs
 * the transfer. Local owners free the handle, the lists and the MIME tree on return, and libcurl
 * reads them during the transfer, so they must live until it ends. A failed transfer comes back as
 * a code with a readable detail from FailureDetail.
 */
#include "web/smtp_mail.h"

#include <curl/curl.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <ctime>
#include <memory>

#include "foundation/base64.h"
#include "web/http_request.h"

namespace {

constexpr std::size_t kMaxAddress = 254;
constexpr long kConnectSeconds = 30;
// With the 10 characters in front and the 2 behind, 60 encoded characters make 72, under the 75
// that RFC 2047 allows for a word. Being a multiple of 3, 45 bytes need no padding.
constexpr std::size_t kEncodedWordBytes = 45;  // source bytes per RFC 2047 word (60 encoded)

bool IsSeparator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsSafeAddress(std::string_view address) {
  if (address.empty() || address.size() > kMaxAddress) return false;
  for (unsigned char c : address)
    if (c < 33 || c == 127 || c == '<' || c == '>' || c == '"' || c == '(' || c == ')' || c == ',' || c == ';' ||
        c == '\\')
      return false;
  // Both sides of the last '@' must be non-empty: "@b" fails because at is 0, "a@" because nothing
  // follows. The caller has already made sure that an '@' is present.
  const std::size_t at = address.rfind('@');
  return at != 0 && at + 1 < address.size();
}

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// Where a UTF-8 text may be cut at or before limit without splitting a sequence.
std::size_t Utf8Cut(std::string_view text, std::size_t limit) {
  // Returning here also keeps text[limit] inside the text for the loop below, which steps back
  // over continuation bytes (10xxxxxx) to the start of a sequence.
  if (limit >= text.size()) return text.size();
  while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80) --limit;
  return limit;
}

std::string RFC5322Date() {
  char text[64];
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S %z", &local);
  return text;
}

std::string MessageID(const std::string& from) {
  static std::atomic<unsigned> counter{0};
  const std::size_t at = from.rfind('@');
  const std::string domain = at == std::string::npos ? "localhost" : from.substr(at + 1);
  // The counter tells apart messages sent by one process in the same second, and being atomic it
  // gives worker threads different numbers.
  return "<" + std::to_string(std::time(nullptr)) + "." + std::to_string(::getpid()) + "." +
         std::to_string(++counter) + "@" + domain + ">";
}

std::string ContentTypeFor(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : LowerCase(name.substr(dot + 1));
  if (extension == "pdf") return "application/pdf";
  if (extension == "txt") return "text/plain";
  if (extension == "html" || extension == "htm") return "text/html";
  if (extension == "xml") return "application/xml";
  if (extension == "csv") return "text/csv";
  return "application/octet-stream";
}

// A name for the attachment's header: no control characters, quotes or path separators.
std::string SafeFileName(std::string_view name) {
  std::string safe;
  for (unsigned char c : name)
    if (c >= 32 && c != 127 && c != '"' && c != '/' && c != '\\') safe += char(c);
  return safe.empty() ? "attachment" : safe;
}

struct CurlHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct MimeDeleter {
  void operator()(curl_mime* mime) const { curl_mime_free(mime); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void Append(Slist& list, const std::string& line) {
  // The call returns the head of the list, which is the same pointer once the list is not empty.
  // The owner must therefore release it before the reset, or the reset would free the list it is
  // about to hold. On null the old list stays intact and owned.
  curl_slist* grown = curl_slist_append(list.get(), line.c_str());
  if (grown) {
    list.release();
    list.reset(grown);
  }
}

void AddTextPart(curl_mime* mime, const std::string& text, const char* type) {
  curl_mimepart* part = curl_mime_addpart(mime);
  curl_mime_data(part, text.data(), text.size());
  curl_mime_type(part, type);
  curl_mime_encoder(part, "quoted-printable");
}

std::string FailureDetail(CURLcode code, const char* buffer) {
  std::string detail = buffer && *buffer ? buffer : curl_easy_strerror(code);
  // Tested before the code, because a refused recipient may arrive with a code that the switch
  // words differently.
  if (detail.rfind("RCPT failed", 0) == 0) return "the mail server refused a recipient (" + detail + ")";
  switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
      return "the mail server's certificate could not be verified (" + detail + ")";
    case CURLE_USE_SSL_FAILED:
      return "the mail server does not offer an encrypted connection (" + detail + ")";
    case CURLE_LOGIN_DENIED:
      return "the mail server refused the user name or password (" + detail + ")";
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
      return "the mail server ended the conversation (" + detail + ")";
    default:
      return detail;
  }
}

}  // namespace

// Walks the text once from left to right. For example, "B, A" <a@b>; c@d gives a@b and c@d, the
// comma inside the quotes being skipped with the name. A text without any address is a success
// with an empty list, which SendSmtpMessage then refuses.
bool SplitRecipientAddresses(std::string_view text, std::vector<std::string>& addresses, std::string& bad) {
  addresses.clear();
  bad.clear();
  std::size_t at = 0;
  while (at < text.size()) {
    if (IsSeparator(text[at])) {
      ++at;
      continue;
    }
    std::string_view item;
    if (text[at] == '<') {
      const std::size_t close = text.find('>', at);
      const std::size_t end = close == std::string_view::npos ? text.size() : close;
      item = text.substr(at + 1, end - at - 1);
      at = close == std::string_view::npos ? text.size() : close + 1;
    } else if (text[at] == '"') {
      // A quoted display name: skipped whole; its address follows in angle brackets.
      const std::size_t close = text.find('"', at + 1);
      at = close == std::string_view::npos ? text.size() : close + 1;
      continue;
    } else {
      // Stopping at '<' as well splits Name<a@b> into the name, dropped for want of an '@', and
      // the address. The first character is neither a separator nor '<' here, so each round moves
      // forward.
      std::size_t end = at;
      while (end < text.size() && !IsSeparator(text[end]) && text[end] != '<') ++end;
      item = text.substr(at, end - at);
      at = end;
    }
    if (item.find('@') == std::string_view::npos) continue;
    if (!IsSafeAddress(item)) {
      bad.assign(item.substr(0, 80));
      // One bad item voids the whole list, so the caller never gets only some of the recipients
      // typed.
      addresses.clear();
      return false;
    }
    addresses.emplace_back(item);
  }
  return true;
}

std::string SmtpServerURL(std::string_view setting) {
  while (!setting.empty() && (setting.front() == ' ' || setting.front() == '\t')) setting.remove_prefix(1);
  while (!setting.empty() && (setting.back() == ' ' || setting.back() == '\t')) setting.remove_suffix(1);
  if (setting.empty()) return "";
  for (unsigned char c : setting)
    if (c < 33 || c == 127) return "";
  const std::size_t scheme = setting.find("://");
  if (scheme == std::string_view::npos) {
    // Port 465 speaks TLS from the start; every other port is asked for STARTTLS.
    const std::size_t colon = setting.rfind(':');
    const bool implicit = colon != std::string_view::npos && setting.substr(colon + 1) == "465";
    return std::string(implicit ? "smtps://" : "smtp://") + std::string(setting);
  }
  const std::string name = LowerCase(setting.substr(0, scheme));
  if (name != "smtp" && name != "smtps") return "";
  return name + std::string(setting.substr(scheme));
}

std::string SmtpHeaderText(std::string_view text) {
  std::string clean;
  bool ascii = true;
  for (unsigned char c : text) {
    // Dropping CR and LF keeps the value on one header line: "A\r\nB" becomes "AB".
    if (c < 32 || c == 127) continue;
    if (c >= 128) ascii = false;
    clean += char(c);
  }
  if (ascii) return clean;
  std::string encoded;
  std::string_view rest = clean;
  while (!rest.empty()) {
    // Take 25 two-byte letters, 50 bytes: byte 45 is the second half of a letter, so the cut moves
    // back to 44 and the next word takes the last 6.
    std::size_t cut = Utf8Cut(rest, kEncodedWordBytes);
    // A cut of 0 means that bytes 1 to 45 are all continuation bytes, which valid UTF-8 never has.
    // Taking a fixed length then lets the loop advance instead of running forever.
    if (cut == 0) cut = std::min(rest.size(), kEncodedWordBytes);
    if (!encoded.empty()) encoded += " ";
    encoded += "=?UTF-8?B?" + Base64EncodeString(rest.data(), cut) + "?=";
    rest.remove_prefix(cut);
  }
  return encoded;
}

SmtpResult SendSmtpMessage(const SmtpAccount& account, const SmtpMessage& message) {
  SmtpResult result;
  if (account.serverURL.empty()) {
    result.code = CURLE_URL_MALFORMAT;
    result.detail = "no mail server is set up";
    return result;
  }
  if (message.recipients.empty()) {
    result.code = CURLE_SEND_ERROR;
    result.detail = "the message has no recipient";
    return result;
  }
  InitWebClient();
  std::unique_ptr<CURL, CurlHandleDeleter> handle(curl_easy_init());
  if (!handle) {
    result.code = CURLE_FAILED_INIT;
    result.detail = curl_easy_strerror(CURLE_FAILED_INIT);
    return result;
  }
  CURL* curl = handle.get();
  // Starts empty, so when libcurl fails without writing a message FailureDetail falls back to
  // curl_easy_strerror.
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(curl, CURLOPT_URL, account.serverURL.c_str());
  // Without an encrypted connection the transfer fails with CURLE_USE_SSL_FAILED before any
  // log-in, instead of going on in plain text.
  curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  ApplyTrustedCAFile(curl);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  if (!account.user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, account.password.c_str());
  }
  const std::string from = "<" + message.from + ">";
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  // libcurl stores only the pointer to this list and to headers below, so both are owned here
  // until the function returns.
  Slist recipients;
  std::string toHeader = "To: ";
  for (std::size_t i = 0; i < message.recipients.size(); ++i) {
    Append(recipients, "<" + message.recipients[i] + ">");
    toHeader += (i ? ", " : "") + message.recipients[i];
  }
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients.get());

  Slist headers;
  Append(headers, "Date: " + RFC5322Date());
  Append(headers, "From: " + message.from);
  Append(headers, toHeader);
  Append(headers, "Subject: " + SmtpHeaderText(message.subject));
  Append(headers, "Message-ID: " + MessageID(message.from));
  Append(headers, "MIME-Version: 1.0");
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, MimeDeleter> mime(curl_mime_init(curl));
  curl_mime* body = mime.get();
  if (!message.html.empty()) {
    curl_mime* alternative = curl_mime_init(curl);
    // Mail programs show the last alternative they understand, so the HTML part has to come after
    // the plain one.
    AddTextPart(alternative, message.text, "text/plain; charset=utf-8");
    AddTextPart(alternative, message.html, "text/html; charset=utf-8");
    curl_mimepart* part = curl_mime_addpart(body);
    curl_mime_subparts(part, alternative);  // the part owns it from here
    curl_mime_type(part, "multipart/alternative");
  } else {
    AddTextPart(body, message.text, "text/plain; charset=utf-8");
  }
  if (!message.attachmentPath.empty()) {
    curl_mimepart* part = curl_mime_addpart(body);
    // An unreadable attachment returns before the transfer starts, so no mail goes out without it.
    if (curl_mime_filedata(part, message.attachmentPath.c_str()) != CURLE_OK) {
      result.code = CURLE_READ_ERROR;
      result.detail = "the attachment could not be read";
      return result;
    }
    std::string name = message.attachmentName;
    if (name.empty()) {
      const std::size_t slash = message.attachmentPath.rfind('/');
      name = message.attachmentPath.substr(slash == std::string::npos ? 0 : slash + 1);
    }
    name = SafeFileName(name);
    // curl_mime_filedata has already set a name taken from the path, so this call must come after
    // it to replace that name.
    curl_mime_filename(part, name.c_str());
    curl_mime_type(part, ContentTypeFor(name).c_str());
    curl_mime_encoder(part, "base64");
  }
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, body);

  const CURLcode code = curl_easy_perform(curl);
  result.code = code;
  if (code != CURLE_OK) result.detail = FailureDetail(code, errorBuffer);
  return result;
}
