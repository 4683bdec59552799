// The system's small web client on libcurl: fetch a URL into a file or into a string
// through a temporary file, post a form and collect the reply. Every helper blocks the
// calling thread until the transfer ends (main thread or a worker: they share no state but
// the settings below), follows no redirect and keeps libcurl's peer and host-name
// verification on. Only network schemes are allowed: file:// and other local schemes are
// refused by libcurl before anything is read. The status is libcurl's response code, so an
// HTTP/2 reply is judged like an HTTP/1.1 one. A stalled peer ends the transfer after
// kStallSeconds without data.
#pragma once

#include <curl/curl.h>

#include <string>
#include <string_view>

// A transfer that moves no byte for this long fails with libcurl's time-out code.
constexpr long kStallSeconds = 120;
// Result of a transfer the user stopped.
constexpr int kTransferStopped = -128;

// Makes libcurl ready once per process; every helper calls it first (thread-safe).
void InitWebClient();
// Limits handle, and every redirect it might follow, to the network protocols of this
// libcurl (never "file"); false when libcurl refuses the setting.
bool RestrictToNetworkProtocols(CURL* handle);

// A PEM file of certificate authorities trusted besides the system's store (empty: none),
// for private servers and tests' own authority. Main thread, before transfers start.
void SetTrustedCAFile(const std::string& path);
// Applies the trusted file to handle (the helpers do; the script built-ins too).
void ApplyTrustedCAFile(CURL* handle);

// GET url into the file destinationPath (created or emptied, never through a link). 0 for
// a complete transfer with status 200; libcurl's code when it failed (2 without a handle);
// kTransferStopped when the progress window's Stop ended it (not quiet); otherwise the
// status. Logs "[ERROR] CURL error %d", "[ERROR] HTTP status %d", and for code 60 the
// certificate of the server (LogServerCertificateInfo).
int HTTPGetWithHeaders(const std::string& url, const std::string& destinationPath, bool quiet);
// GET url into body through a temporary file: the fetch's code when not 0 (body left as it
// was), 1 when the reply body is empty, else 0.
int DownloadURLToTempFile(const std::string& url, std::string& body, bool quiet);
// POST data to url; the reply body in body and the outcome in result: 0 for status 200,
// libcurl's code when the transfer failed, else the status (logged with the raw headers).
// extraHeader and contentHeader are whole header lines without line end (null or empty:
// none); the list sends the content header first.
void HTTPPostForm(std::string& body, const std::string& url, std::string_view data, int& result,
                  const char* extraHeader, const char* contentHeader);

// Where a certificate failure is explained: the built-in script's handler
// "Built_In:GetServerCertificateInfo" called with the URL, installed at start-up by the
// composition root. Null: nothing to show.
using CertificateInfoSource = std::string (*)(const std::string& url);
void InstallCertificateInfoSource(CertificateInfoSource source);
// Logs and returns what the source says of url's certificate; empty without one.
std::string LogServerCertificateInfo(const std::string& url);
