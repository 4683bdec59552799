// Journeys with a server: the loopback stand-in (server/standin) serving a copy of the
// sample, over TLS with the test certificates, which the program's connections trust for
// the journey's length.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "journeys/journey.h"
#include "server/client_connection.h"
#include "server/standin_server_test_util.h"

class CServerJourney : public CJourney {
 protected:
  void SetUp() override {
    CJourney::SetUp();
    ASSERT_TRUE(certificates.made);
    SetServerCAFile(certificates.Path("ca.pem"));
  }
  void TearDown() override {
    CJourney::TearDown();
    server.reset();
    SetServerCAFile("");
  }

  // The sample as the program makes it, copied for the stand-in, which then serves it.
  void ServeTheSample() {
    ASSERT_TRUE(std::filesystem::exists(SamplePath())) << "the program made no sample";
    const std::string folder = Home() + "/server";
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/Books.brantovale";
    std::filesystem::copy_file(SamplePath(), copy, std::filesystem::copy_options::overwrite_existing);
    server = std::make_unique<server_test::StandInServer>(copy, folder, certificates);
    ASSERT_TRUE(server->Started()) << server->StartLine() << " " << server_test::StandInServer::ProgramPath();
  }

  // The program on the sample once, so that its copy of the sample is there to serve; then
  // the program on the server's copy of it, its frame shown.
  void StartOnTheServersSample() {
    ASSERT_NO_FATAL_FAILURE(StartOnSample());
    ASSERT_NO_FATAL_FAILURE(Exit());
    ASSERT_NO_FATAL_FAILURE(ServeTheSample());
    ASSERT_NO_FATAL_FAILURE(Start({server->Link()}));
    ASSERT_TRUE(WaitForWindow(kFrame)) << Screen();
  }

  // The stand-in's port, as its link names it.
  std::string Port() const {
    const std::string link = server->Link();
    const std::size_t from = link.find("127.0.0.1:") + 10;
    return link.substr(from, link.find('?') - from);
  }
  // In the Log In window that a connection opens: the stand-in's address typed in
  // manually, over SSL, logged in as anna with the password.
  void LogInByAddress(const std::string& password) {
    constexpr char kLogIn[] = "Log In";
    ASSERT_TRUE(WaitForWindow(kLogIn)) << Screen();
    Click("Local Network Browser", kLogIn);
    Click("Manual using IP Address");
    ClickField(kLogIn, 0);
    Type("127.0.0.1");
    ClickField(kLogIn, 1);
    Keys("ctrl+a");
    Type(Port());
    Click("Use SSL", kLogIn);
    ClickField(kLogIn, 2);
    Type("anna");
    ClickField(kLogIn, 3);
    Type(password);
    Click("Log In", kLogIn, 1);  // the button, below the title
  }

  static constexpr char kFrame[] = "Books.brantovale @ 127.0.0.1 - Brantovale Zint";
  wire_test::TestCertificates certificates;
  std::unique_ptr<server_test::StandInServer> server;
};
