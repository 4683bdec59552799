/*
 * Runs blocking libcurl transfers: both GET entry points open a descriptor and hand it to
 * GetIntoDescriptor, while HTTPPostForm collects its reply in memory. Each transfer creates its
 * own handle, takes the shared options from CommonOptions and folds libcurl's code and the
 * response status into one int, 0 meaning success. The trusted CA path and the certificate source
 * are shared between threads, so they are read and written under sSettingsLock. A failed
 * certificate check goes through LogCertificateFailure to the installed source.
 */
#include "web/http_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/log.h"
#include "foundation/process_state.h"
#include "platform/progress.h"
#include "platform/startup_code.h"
#include "platform/thread_annotations.h"
#include "storage/temp_folder.h"
#include "web/www_headers.h"

namespace {

constexpr char kUserAgent[] = "Brantovale/CURL";
constexpr long kGetConnectSeconds = 25;
constexpr long kPostConnectSeconds = 10;
constexpr long kStatusOK = 200;
constexpr int kNoHandle = 2;
constexpr int kCertificateNotVerified = 60;

CMutex sSettingsLock;
std::string sTrustedCAFile GUARDED_BY(sSettingsLock);
CertificateInfoSource sCertificateInfoSource GUARDED_BY(sSettingsLock) = nullptr;

const ProcessStateReset kResetWebClient([] {
  const CMutexLock hold(sSettingsLock);
  sTrustedCAFile.clear();
  sCertificateInfoSource = nullptr;
});

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;

// libcurl treats a return value other than size * count as a write error and ends the transfer.
// The bytes are appended by length because they carry no terminating zero.
std::size_t AppendToString(char* bytes, std::size_t size, std::size_t count, void* target) {
  static_cast<std::string*>(target)->append(bytes, size * count);
  return size * count;
}

// Writes each chunk to the descriptor; always takes the whole chunk (a failed write shows
// as a short file, as the reader of the file finds).
std::size_t WriteToFile(char* bytes, std::size_t size, std::size_t count, void* target) {
  const int fd = *static_cast<int*>(target);
  std::size_t done = 0;
  const std::size_t total = size * count;
  while (done < total) {
    const ssize_t wrote = ::write(fd, bytes + done, total - done);
    // An interrupted write moved no bytes, so the same range is tried again. After a partial
    // write, say 10 of 16 bytes, the loop goes on with the remaining 6.
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  return total;
}

// The progress window follows the bytes received; its Stop ends the transfer.
int ProgressToWindow(void*, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  if (!gProgress) return 0;
  gProgress->SetValue(static_cast<std::int32_t>(received));
  // A nonzero return makes libcurl end with CURLE_ABORTED_BY_CALLBACK, which GetIntoDescriptor
  // turns into kTransferStopped.
  return gProgress->mStop ? 1 : 0;
}

// The options every helper sets.
void CommonOptions(CURL* handle, const std::string& url, std::string* headers, long connectSeconds) {
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, AppendToString);
  // libcurl keeps this pointer and the header callback writes through it, so the string must
  // outlive curl_easy_perform.
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, headers);
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, connectSeconds);
  // Works together with the next option: less than 1 byte per second for kStallSeconds ends the
  // transfer, while a slow one that keeps moving has no overall limit.
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
  // Keeps libcurl from using signals for its time-outs, which matters because transfers may run on
  // worker threads.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  RestrictToNetworkProtocols(handle);
  ApplyTrustedCAFile(handle);
}

long ResponseCode(CURL* handle) {
  long status = 0;
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

void LogCertificateFailure(const std::string& url) {
  LogMessage("[ERROR] URL %s got a TLS error. Dumping certificate info", url.c_str());
  LogServerCertificateInfo(url);
}

// Performs a GET into the open descriptor fd; the code as HTTPGetWithHeaders answers it.
int GetIntoDescriptor(const std::string& url, int fd, bool quiet) {
  InitWebClient();
  CurlHandle handle(curl_easy_init());
  if (!handle) return kNoHandle;
  std::string headers;
  CommonOptions(handle.get(), url, &headers, kGetConnectSeconds);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, WriteToFile);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &fd);
  if (!quiet) {
    curl_easy_setopt(handle.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle.get(), CURLOPT_XFERINFOFUNCTION, ProgressToWindow);
  }
  const CURLcode code = curl_easy_perform(handle.get());
  int result = code;
  if (code != CURLE_OK) {
    LogMessage("[ERROR] CURL error %d", static_cast<int>(code));
    if (code == kCertificateNotVerified) LogCertificateFailure(url);
  }
  const long status = ResponseCode(handle.get());
  // A finished transfer with status 404 gives 404; with status 200 the result stays 0. The reply
  // body is written to the descriptor either way, because the status is looked at only after the
  // transfer.
  if (code == CURLE_OK && status != kStatusOK) {
    LogMessage("[ERROR] HTTP status %ld", status);
    result = static_cast<int>(status);
  }
  return code == CURLE_ABORTED_BY_CALLBACK ? kTransferStopped : result;
}

}  // namespace

void InitWebClient() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool RestrictToNetworkProtocols(CURL* handle) {
  // Built once, on the first call, and reused afterwards. A libcurl listing dict, file and ftp
  // gives "dict,ftp": the comma goes in only when the list already has an entry.
  static const std::string allowed = [] {
    std::string list;
    for (const char* const* protocol = curl_version_info(CURLVERSION_NOW)->protocols; *protocol; ++protocol) {
      const std::string name = *protocol;
      if (name == "file") continue;
      list += (list.empty() ? "" : ",") + name;
    }
    return list;
  }();
  return curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, allowed.c_str()) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, allowed.c_str()) == CURLE_OK;
}

void SetTrustedCAFile(const std::string& path) {
  const CMutexLock hold(sSettingsLock);
  sTrustedCAFile = path;
}

void ApplyTrustedCAFile(CURL* handle) {
  const CMutexLock hold(sSettingsLock);
  // libcurl copies the string, so a later SetTrustedCAFile does not change a handle already set
  // up. With an empty path the handle keeps libcurl's default.
  if (!sTrustedCAFile.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, sTrustedCAFile.c_str());
}

int HTTPGetWithHeaders(const std::string& url, const std::string& destinationPath, bool quiet) {
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link, and mode 0600
  // gives a new file to its owner only. The file exists before the transfer starts, so a failed
  // fetch leaves it behind, empty or partly filled.
  const int fd = ::open(destinationPath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    LogMessage("[ERROR] cannot create %s (errno %d)", destinationPath.c_str(), errno);
    return CURLE_WRITE_ERROR;
  }
  const int result = GetIntoDescriptor(url, fd, quiet);
  ::close(fd);
  return result;
}

int DownloadURLToTempFile(const std::string& url, std::string& body, bool quiet) {
  std::string path;
  const int fd = CreatePrivateTempFile("From Brantovale ", ".tmp", path);
  if (fd < 0) return CURLE_WRITE_ERROR;
  const int result = GetIntoDescriptor(url, fd, quiet);
  if (result != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    if (result == kCertificateNotVerified) LogCertificateFailure(url);
    return result;
  }
  std::string text;
  char chunk[65536];
  ::lseek(fd, 0, SEEK_SET);
  // The transfer left the file offset at the end, so without the rewind above the first read would
  // find nothing.
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(got));
  ::close(fd);
  ::unlink(path.c_str());
  body = std::move(text);
  return body.empty() ? 1 : 0;
}

void HTTPPostForm(std::string& body, const std::string& url, std::string_view data, int& result,
                  const char* extraHeader, const char* contentHeader) {
  InitWebClient();
  result = kNoHandle;
  CurlHandle handle(curl_easy_init());
  if (!handle) return;
  std::string headers;
  CommonOptions(handle.get(), url, &headers, kPostConnectSeconds);
  curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, AppendToString);
  // Reply bytes are added after whatever body already holds; a caller that reuses a string clears
  // it first.
  curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(handle.get(), CURLOPT_POST, 1L);
  curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDS, data.data());
  // The size is passed because data need not end in a zero and may contain some. libcurl does not
  // copy the bytes, so they must stay valid until the transfer ends.
  curl_easy_setopt(handle.get(), CURLOPT_POSTFIELDSIZE, static_cast<long>(data.size()));
  curl_slist* raw = nullptr;
  if (contentHeader && *contentHeader) raw = curl_slist_append(raw, contentHeader);
  if (extraHeader && *extraHeader) raw = curl_slist_append(raw, extraHeader);
  std::unique_ptr<curl_slist, ListDeleter> list(raw);
  if (list) curl_easy_setopt(handle.get(), CURLOPT_HTTPHEADER, list.get());
  const CURLcode code = curl_easy_perform(handle.get());
  // A transfer that failed reports libcurl's code, so a caller never takes an unreachable
  // host for an answer.
  if (code != CURLE_OK) {
    LogMessage("[ERROR] CURL error %d", static_cast<int>(code));
    if (code == kCertificateNotVerified) LogCertificateFailure(url);
    result = code;
    return;
  }
  const long status = ResponseCode(handle.get());
  result = 0;
  if (status != kStatusOK) {
    LogMessage("[ERROR] HTTP status %ld, headers = %s", status, headers.c_str());
    result = static_cast<int>(status);
  }
}

BV_STARTUP_CODE void InstallCertificateInfoSource(CertificateInfoSource source) {
  const CMutexLock hold(sSettingsLock);
  sCertificateInfoSource = source;
}

std::string LogServerCertificateInfo(const std::string& url) {
  CertificateInfoSource source;
  {
    const CMutexLock hold(sSettingsLock);
    // The pointer is copied under the lock and called outside it, so a slow source does not hold
    // up transfers waiting in ApplyTrustedCAFile.
    source = sCertificateInfoSource;
  }
  if (!source) return {};
  std::string info = source(url);
  if (!info.empty()) LogMessage("%s", info.c_str());
  return info;
}
