// Test support: certificates made with the openssl command in a private temporary folder,
// for tests of TLS clients: a CA (ca.pem), server certificates it signs for localhost and
// 127.0.0.1 (local.pem, local.key) and for another name (other.pem, other.key), and a
// self-signed one (self.pem, self.key). Private keys live only in the folder, which is
// removed afterwards. Each object has a folder of its own: one that ends removes only its
// own, never the certificates another object of the same process still serves, and only in
// the process that made it (a forked test child leaving by exit() keeps the parent's).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace test_certificates {

struct TestCertificateFolder {
  std::filesystem::path folder;
  bool made = false;
  pid_t maker = ::getpid();

  explicit TestCertificateFolder(const std::string& prefix) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()) + "_XXXXXX")).string();
    if (!mkdtemp(pattern.data())) return;  // made stays false
    folder = pattern;
    const std::string f = folder.string();
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    const std::string quiet = " >/dev/null 2>&1";
    const std::string commands[] = {
        "openssl req -x509" + key + " -days 2 -subj '/CN=Loopback Test CA' -keyout " + f + "/ca.key -out " + f +
            "/ca.pem",
        "openssl req" + key + " -subj '/CN=localhost' -keyout " + f + "/local.key -out " + f + "/local.csr",
        "openssl x509 -req -in " + f + "/local.csr -CA " + f + "/ca.pem -CAkey " + f + "/ca.key -CAcreateserial" +
            " -days 2 -extfile " + f + "/local.ext -out " + f + "/local.pem",
        "openssl req" + key + " -subj '/CN=other.example' -keyout " + f + "/other.key -out " + f + "/other.csr",
        "openssl x509 -req -in " + f + "/other.csr -CA " + f + "/ca.pem -CAkey " + f + "/ca.key -CAcreateserial" +
            " -days 2 -extfile " + f + "/other.ext -out " + f + "/other.pem",
        "openssl req -x509" + key + " -days 2 -subj '/CN=localhost' -addext 'subjectAltName=IP:127.0.0.1'" +
            " -keyout " + f + "/self.key -out " + f + "/self.pem",
    };
    std::ofstream(folder / "local.ext") << "subjectAltName=DNS:localhost,IP:127.0.0.1\n";
    std::ofstream(folder / "other.ext") << "subjectAltName=DNS:other.example\n";
    made = true;
    for (const std::string& command : commands) made = made && std::system((command + quiet).c_str()) == 0;
  }
  ~TestCertificateFolder() {
    std::error_code ignored;
    if (!folder.empty() && ::getpid() == maker) std::filesystem::remove_all(folder, ignored);
  }
  TestCertificateFolder(const TestCertificateFolder&) = delete;
  TestCertificateFolder& operator=(const TestCertificateFolder&) = delete;

  std::string Path(const std::string& name) const { return (folder / name).string(); }
};

}  // namespace test_certificates
