// Running a report on the server from a server document over a slow link: a report flagged
// "Run on server if possible" goes to the loopback server whole (a name beginning "~"
// suppresses formatting, the title loses its quote characters) and its output comes back
// as the run's text; a job the server fails is run here instead; an unflagged report never
// goes.
#include "reports/run/server_report.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "foundation/base64.h"
#include "reports/report_device.h"
#include "reports/report_document.h"
#include "reports/report_file.h"
#include "reports/run/report_run.h"
#include "reports/run/run_test_util.h"
#include "server/server_document_test_util.h"
#include "server/traffic_stats.h"
#include "storage/temp_folder.h"

namespace {

class ServerReportTest : public server_test::ServerDocumentTest {
 protected:
  void TearDown() override {
    gSlowLink = false;
    ServerDocumentTest::TearDown();
  }
  // The run's text, the server answering its job with status.
  std::string Run(const std::string& path, const std::string& status) {
    peer->selections = [status](const wire_test::PeerRequest& r, std::string& reply) {
      if (r.Get("op_code") == "83") return true;
      if (r.Get("op_code") != "97") return false;
      reply = status;
      return true;
    };
    std::string text;
    ReportRequest request;
    request.destination = 4;
    request.output = &text;
    request.from = request.to = std::uint32_t(expectedPeriod);
    RunCustomReport(path, &request, nullptr);
    return text;
  }
  std::vector<wire_test::PeerRequest> Jobs() {
    std::vector<wire_test::PeerRequest> jobs;
    for (const auto& r : peer->documentPeer->Requests())
      if (r.Get("op_code") == "83") jobs.push_back(r);
    return jobs;
  }

  std::unique_ptr<wire_test::ServerDocumentPeer> peer;
};

TEST_F(ServerReportTest, AFlaggedReportRunsOnTheServerAndFallsBackWhenTheServerFails) {
  const std::string output = "Sales from the server\n";
  peer = Peer();
  peer->files[84] = output;
  peer->answerDelayMs = 3;  // a slow link
  OpenServerDocument(Link(*peer));
  ASSERT_TRUE(gSlowLink);
  CReportDocument report = run_test::SalesReport();
  report.reportFlags |= kReportRunOnServer;
  const std::string path = folder + "/~Sales \"Q\" `x` it's.crep";
  ASSERT_EQ(SaveReportFile(report, path), noErr);
  const std::string done = "done\t1\nok\t1\nspooled_file\tspool/r\nspooled_size\t" + std::to_string(output.size()) + "\n";
  EXPECT_EQ(Run(path, done), output);
  ASSERT_EQ(Jobs().size(), 1u);
  const wire_test::PeerRequest job = Jobs()[0];
  EXPECT_EQ(job.Get("suppressFormatting"), "1");
  EXPECT_EQ(job.Get("reportfile"), wire_test::Hex(run_test::ReadFile(path)));
  EXPECT_EQ(job.Get("type"), "CREP");
  EXPECT_EQ(job.Get("format"), "text");
  EXPECT_EQ(job.Get("title"), wire_test::Hex("~Sales Q x its"));
  // A failed job: the report runs here.
  EXPECT_NE(Run(path, "done\t1\nok\t0\n").find("Sales Report"), std::string::npos);
  EXPECT_EQ(Jobs().size(), 2u);
  // Without the flag nothing goes to the server.
  report.reportFlags &= std::uint16_t(~kReportRunOnServer);
  ASSERT_EQ(SaveReportFile(report, folder + "/Plain.crep"), noErr);
  EXPECT_NE(Run(folder + "/Plain.crep", done).find("Sales Report"), std::string::npos);
  EXPECT_EQ(Jobs().size(), 2u);
}

// A report held only in memory (the designer's) goes as a temporary report file of its
// bytes, removed afterwards.
TEST_F(ServerReportTest, AReportInMemoryGoesToTheServerAsATemporaryFile) {
  const std::string output = "Designed on the server\n";
  peer = Peer();
  peer->files[84] = output;
  peer->answerDelayMs = 3;
  OpenServerDocument(Link(*peer));
  const std::string done = "done\t1\nok\t1\nspooled_file\tspool/r\nspooled_size\t" + std::to_string(output.size()) + "\n";
  peer->selections = [done](const wire_test::PeerRequest& r, std::string& reply) {
    if (r.Get("op_code") == "83") return true;
    if (r.Get("op_code") != "97") return false;
    reply = done;
    return true;
  };
  CReportDocument report = run_test::SalesReport();
  report.reportFlags |= kReportRunOnServer;
  const std::string saved = folder + "/Designed.crep";
  ASSERT_EQ(SaveReportFile(report, saved), noErr);
  std::string text;
  ReportRequest request;
  request.destination = 4;
  request.output = &text;
  request.from = request.to = std::uint32_t(expectedPeriod);
  CReport device;
  device.Setup("Designed", nullptr, nullptr);
  std::int16_t from = 0, to = 0;
  ReportDocumentRun run;
  run.name = "Designed";
  RunReportInMemory(report, device, &request, nullptr, from, to, run);
  EXPECT_EQ(text, output);
  ASSERT_EQ(Jobs().size(), 1u);
  EXPECT_EQ(Jobs()[0].Get("reportfile"), wire_test::Hex(run_test::ReadFile(saved)));
  EXPECT_EQ(Jobs()[0].Get("title"), wire_test::Hex("Designed"));
  for (const auto& entry : std::filesystem::directory_iterator(PrivateTempFolder()))
    EXPECT_EQ(entry.path().filename().string().find("rep_for_server"), std::string::npos) << entry.path();
}

}  // namespace
