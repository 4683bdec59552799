// Test support: an SMTP server on the loopback interface run by python3 (standard library
// only) for the mail tests. It speaks TLS from the start ("implicit") or after STARTTLS
// ("starttls", which it also demands before AUTH and MAIL), offers AUTH PLAIN and checks
// the user and password it was given, refuses every recipient whose address begins
// "refused", and keeps each message it takes as a file "msg-N.eml" in its folder. It can
// misbehave on purpose: "drop-after-rcpt" hangs up at the first RCPT, "drop-after-data"
// takes the message and hangs up without answering. Every connection, log-in and refusal
// is a line of the folder's "events" file. The server is stopped when the object goes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/http_test_server.h"
#include "platform/testing/run_tool.h"

namespace smtp_test {

constexpr char kSmtpServer[] = R"PY(
import base64, os, socket, ssl, sys, threading
mode, cert, key, folder, user, password, behaviour = sys.argv[1:8]
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
lock = threading.Lock()
counter = [0]
def event(text):
    with lock:
        with open(os.path.join(folder, "events"), "a") as f:
            f.write(text + "\n")
class Conn:
    def __init__(self, sock):
        self.sock, self.buffer = sock, b""
    def line(self):
        while b"\r\n" not in self.buffer:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise EOFError()
            self.buffer += chunk
        text, self.buffer = self.buffer.split(b"\r\n", 1)
        return text
    def send(self, text):
        self.sock.sendall(text.encode() + b"\r\n")
def serve(sock):
    event("connect")
    tls = mode == "implicit"
    if tls:
        try:
            sock = context.wrap_socket(sock, server_side=True)
        except Exception:
            event("tls-refused")
            return
    c = Conn(sock)
    c.send("220 localhost ESMTP loopback test")
    try:
        while True:
            line = c.line().decode("utf-8", "replace")
            verb = line.split(" ")[0].upper()
            if verb in ("EHLO", "HELO"):
                lines = ["localhost"]
                if not tls:
                    lines.append("STARTTLS")
                else:
                    lines.append("AUTH PLAIN")
                lines.append("SIZE 10000000")
                for l in lines[:-1]:
                    c.send("250-" + l)
                c.send("250 " + lines[-1])
            elif verb == "STARTTLS" and not tls:
                c.send("220 ready")
                try:
                    c.sock = context.wrap_socket(c.sock, server_side=True)
                except Exception:
                    event("tls-refused")
                    return
                tls, c.buffer = True, b""
            elif not tls and verb in ("AUTH", "MAIL"):
                c.send("530 must issue STARTTLS first")
            elif verb == "AUTH":
                parts = line.split(" ")
                data = parts[2] if len(parts) > 2 else None
                if data is None:
                    c.send("334 ")
                    data = c.line().decode()
                fields = base64.b64decode(data).split(b"\0")
                if len(fields) == 3 and fields[1].decode() == user and fields[2].decode() == password:
                    event("auth " + user)
                    c.send("235 ok")
                else:
                    event("auth refused")
                    c.send("535 bad credentials")
            elif verb == "MAIL":
                c.send("250 ok")
            elif verb == "RCPT":
                if behaviour == "drop-after-rcpt":
                    event("dropped")
                    return
                address = line[line.find("<") + 1:line.rfind(">")]
                if address.startswith("refused"):
                    event("refused " + address)
                    c.send("550 no such user")
                else:
                    event("rcpt " + address)
                    c.send("250 ok")
            elif verb == "DATA":
                c.send("354 go ahead")
                body = []
                while True:
                    l = c.line()
                    if l == b".":
                        break
                    body.append(l[1:] if l.startswith(b"..") else l)
                with lock:
                    counter[0] += 1
                    n = counter[0]
                with open(os.path.join(folder, "msg-%d.eml" % n), "wb") as f:
                    f.write(b"\r\n".join(body) + b"\r\n")
                event("message %d" % n)
                if behaviour == "drop-after-data":
                    event("dropped")
                    return
                c.send("250 queued")
            elif verb == "QUIT":
                c.send("221 bye")
                return
            else:
                c.send("250 ok")
    except (EOFError, OSError, ssl.SSLError):
        pass
    finally:
        try:
            c.sock.close()
        except Exception:
            pass
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(8)
print(listener.getsockname()[1], flush=True)
while True:
    conn, _ = listener.accept()
    threading.Thread(target=serve, args=(conn,), daemon=True).start()
)PY";

struct SmtpServerOptions {
  bool implicitTLS = false;
  std::string certificate;  // PEM files the server presents
  std::string key;
  std::string user = "mailer";
  std::string password = "s3cret-pw";
  std::string behaviour = "normal";
};

class SmtpTestServer {
 public:
  explicit SmtpTestServer(const SmtpServerOptions& options)
      : mFolder(std::filesystem::temp_directory_path() /
                ("bv_smtp_" + std::to_string(::getpid()) + "_" + std::to_string(++Serial()))),
        mServer(Start(options)) {}

  bool Running() const { return mServer.Running(); }
  int Port() const { return mServer.Port(); }
  // "smtp://localhost:port" or "smtps://localhost:port".
  std::string URL(bool implicitTLS, const std::string& host = "localhost") const {
    return std::string(implicitTLS ? "smtps://" : "smtp://") + host + ":" + std::to_string(Port());
  }
  // The messages taken so far, in order, as their bytes.
  std::vector<std::string> Messages() const {
    std::vector<std::string> messages;
    for (int n = 1;; ++n) {
      std::ifstream file(mFolder / ("msg-" + std::to_string(n) + ".eml"), std::ios::binary);
      if (!file) return messages;
      std::ostringstream bytes;
      bytes << file.rdbuf();
      messages.push_back(bytes.str());
    }
  }
  std::string MessagePath(int n) const { return (mFolder / ("msg-" + std::to_string(n) + ".eml")).string(); }
  // The lines of the events file.
  std::vector<std::string> Events() const {
    std::vector<std::string> lines;
    std::ifstream file(mFolder / "events");
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    return lines;
  }
  int CountEvents(const std::string& prefix) const {
    int count = 0;
    for (const std::string& line : Events()) count += line.rfind(prefix, 0) == 0;
    return count;
  }

 private:
  static int& Serial() {
    static int serial = 0;
    return serial;
  }
  http_test::HttpTestServer Start(const SmtpServerOptions& options) {
    std::filesystem::create_directories(mFolder);
    return http_test::HttpTestServer::PythonScript(
        "bv_smtp_server_" + std::to_string(::getpid()) + ".py", kSmtpServer,
        {options.implicitTLS ? "implicit" : "starttls", options.certificate, options.key, mFolder.string(),
         options.user, options.password, options.behaviour});
  }

  // Removed after the server has stopped (members go in reverse order), so that nothing
  // it still writes can keep the folder from going.
  struct Folder : std::filesystem::path {
    using std::filesystem::path::path;
    Folder(std::filesystem::path p) : std::filesystem::path(std::move(p)) {}
    ~Folder() {
      std::error_code ignored;
      std::filesystem::remove_all(*this, ignored);
    }
  };
  Folder mFolder;
  http_test::HttpTestServer mServer;
};

// The test certificates of the mail tests (ca.pem, local.*, other.*, self.*).
struct MailTestAuthority : test_certificates::TestCertificateFolder {
  MailTestAuthority() : TestCertificateFolder("bv_smtp_ca_") {}
};

// What python3's email module reads in the message file at path: "Subject: ...",
// "To: ...", "Text: ..." (the plain body, line ends as "|"), "Html: ..." when there is an
// HTML alternative, and one "Attachment: <name> <type> <md5 of the decoded bytes>" line
// per attachment. Empty when the file is not a message python can parse.
inline std::string DescribeMessage(const std::string& path) {
  static const char kDescribe[] = R"PY(
import email, email.policy, hashlib, sys
m = email.message_from_binary_file(open(sys.argv[1], "rb"), policy=email.policy.default)
print("Subject: " + str(m["subject"]))
print("To: " + str(m["to"]))
body = m.get_body(preferencelist=("plain",))
print("Text: " + (body.get_content().replace("\r\n", "|").replace("\n", "|") if body else ""))
html = m.get_body(preferencelist=("html",))
if html is not None:
    print("Html: " + html.get_content().strip())
for part in m.iter_attachments():
    data = part.get_payload(decode=True)
    print("Attachment: %s %s %s" % (part.get_filename(), part.get_content_type(), hashlib.md5(data).hexdigest()))
)PY";
  const std::string script = WriteOracleInput("bv_describe_mail_" + std::to_string(::getpid()) + ".py", kDescribe);
  return RunOracle({"python3", script, path}).value_or("");
}

}  // namespace smtp_test
