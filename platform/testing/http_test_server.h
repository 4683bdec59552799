// Test support: HTTP servers on the loopback interface run by python3 for the web client's
// tests. HttpTestServer runs either `python3 -m http.server` over a folder (plain GET of
// files), or a small echo server that answers every GET and POST with the request's
// method, path, headers and body, a status taken from a "/status/N" path, an empty body
// for "/empty" and an answer a second late for "/slow"; with a certificate and key the
// echo server speaks TLS. Each server is stopped (by its own process id) when the object
// goes.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/test_certificates.h"

extern char** environ;

namespace http_test {

constexpr char kEchoServer[] = R"PY(
import http.server, ssl, sys, time
class Echo(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        status = 200
        if self.path == "/slow":
            time.sleep(1)
        if self.path.startswith("/status/"):
            status = int(self.path.split("/")[2])
        text = b"" if self.path == "/empty" else (
            ("%s %s\n" % (self.command, self.path)).encode() +
            "".join("%s: %s\n" % (k, v) for k, v in self.headers.items()).encode() + b"\n" + body)
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("X-Echo", "yes")
        self.send_header("Content-Length", str(len(text)))
        self.end_headers()
        self.wfile.write(text)
    do_GET = answer
    do_POST = answer
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Echo)
if len(sys.argv) > 2:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

class HttpTestServer {
 public:
  // The echo server, plain or (with certificate and key files) TLS.
  static HttpTestServer Echo(const std::string& certificate = {}, const std::string& key = {}) {
    std::vector<std::string> args;
    if (!certificate.empty()) args = {certificate, key};
    return PythonScript("bv_http_echo.py", kEchoServer, args);
  }
  // python3 running text (written to fileName in the temporary folder) with args; the
  // script prints the port it listens on as its first line (other loopback test servers).
  static HttpTestServer PythonScript(const std::string& fileName, const char* text,
                                     const std::vector<std::string>& args) {
    const std::string script = (std::filesystem::temp_directory_path() / fileName).string();
    std::ofstream(script) << text;
    std::vector<std::string> argv = {"python3", "-u", script};
    argv.insert(argv.end(), args.begin(), args.end());
    return HttpTestServer(argv, true);
  }
  // python3 -m http.server serving folder.
  static HttpTestServer Files(const std::string& folder) {
    const int port = FreePort();
    return HttpTestServer({"python3", "-m", "http.server", "--bind", "127.0.0.1", "--directory", folder,
                           std::to_string(port)},
                          false, port);
  }

  HttpTestServer(HttpTestServer&& other) noexcept : mPid(other.mPid), mPort(other.mPort) { other.mPid = -1; }
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;
  ~HttpTestServer() {
    if (mPid <= 0) return;
    ::kill(mPid, SIGTERM);
    int status = 0;
    ::waitpid(mPid, &status, 0);
  }

  bool Running() const { return mPid > 0 && mPort > 0; }
  int Port() const { return mPort; }
  std::string URL(const std::string& host, const std::string& path, bool tls = false) const {
    return std::string(tls ? "https://" : "http://") + host + ":" + std::to_string(mPort) + path;
  }

  // A port the kernel had free a moment ago.
  static int FreePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(fd);
    return ntohs(address.sin_port);
  }

 private:
  HttpTestServer(const std::vector<std::string>& argv, bool portFromOutput, int port = 0) : mPort(port) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A server whose port is known writes its banner nowhere: a closed pipe would end it.
    if (portFromOutput) posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    if (posix_spawnp(&mPid, args[0], &actions, nullptr, args.data(), environ) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (mPid > 0 && portFromOutput) {
      std::string line;
      char c;
      while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
      mPort = std::atoi(line.c_str());
    }
    ::close(out[0]);
    if (mPid > 0 && !portFromOutput) WaitForListener();
  }

  void WaitForListener() const {
    for (int attempt = 0; attempt < 200; ++attempt) {
      const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(mPort));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
      ::close(fd);
      if (up) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  pid_t mPid = -1;
  int mPort = 0;
};

// The test certificates of the web client's tests (ca.pem, local.*, other.*).
struct TestAuthority : test_certificates::TestCertificateFolder {
  TestAuthority() : TestCertificateFolder("bv_http_ca_") {}
};

// A loopback test server's base of request handlers (after "import http.server"): reply()
// sends a whole body with its length, and no request is logged.
constexpr char kQuietHandler[] = R"PY(
class QuietHandler(http.server.BaseHTTPRequestHandler):
    def reply(self, body, content_type=None):
        self.send_response(200)
        if content_type:
            self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
)PY";

// The end of a loopback test server's script: serves the request handler class "Handler"
// over TLS with the certificate and key of its last two arguments and prints its port.
constexpr char kServeHandlerOverTLS[] = R"PY(
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[-2], sys.argv[-1])
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

}  // namespace http_test
