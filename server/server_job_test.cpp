// A job the server runs for the client, against the loopback server: the status requests
// go out in the 2nd and 7th cycles, Cancel sends "wait" 0 and ends with nothing, a failed
// job is logged for the caller to run it itself, a finished job's output is fetched whole;
// and the formatting parameters leave out a currency symbol holding an apostrophe.
#include "server/server_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/base64.h"
#include "foundation/log.h"
#include "foundation/num_formatter.h"
#include "platform/progress.h"
#include "server/server_document_test_util.h"
#include "server/server_op_code.h"
#include "server/server_operation.h"

namespace {

class ServerJobTest : public server_test::ServerDocumentTest {
 protected:
  // Opens the server document with the status replies given in order (the last repeats).
  void Serve(std::vector<std::string> statuses, bool cancelOnFirst = false) {
    peer = Peer();
    peer->selections = [this, statuses, cancelOnFirst](const wire_test::PeerRequest& r, std::string& reply) {
      if (r.Get("op_code") == "83") return true;
      if (r.Get("op_code") != "97") return false;
      const std::size_t n = polls++;
      reply = statuses[std::min(n, statuses.size() - 1)];
      // The user presses Cancel while the first status request is on its way.
      if (cancelOnFirst && n == 0) PressProgressStop();
      return true;
    };
    OpenServerDocument(Link(*peer));
  }
  std::vector<std::string> Waits() {
    std::vector<std::string> waits;
    for (const auto& r : peer->documentPeer->Requests())
      if (r.Get("op_code") == "97") waits.push_back(r.Get("wait"));
    return waits;
  }

  std::unique_ptr<wire_test::ServerDocumentPeer> peer;
  std::atomic<std::size_t> polls{0};
};

const std::string kRunning = "done\t0\n";
std::string sLogged;

TEST_F(ServerJobTest, PollsInTheSecondAndEverySeventhCycleThenFetchesTheOutput) {
  const std::string output = "<spool>pages</spool>";
  Serve({kRunning, "done\t1\nok\t1\nspooled_file\tspool/9\nspooled_size\t" + std::to_string(output.size()) + "\n"});
  peer->files[84] = output;
  ServerOperation request(kServerOpStartJob);
  ServerJobOutput result;
  EXPECT_EQ(AwaitServerJob(request, 67, true, result), ServerJobEnd::kDone);
  EXPECT_EQ(result.serverPath, "spool/9");
  EXPECT_EQ(Waits(), (std::vector<std::string>{"1", "1"}));
  const std::string at = folder + "/fetched.xml";
  ASSERT_TRUE(FetchServerJobOutput(result, at, 83));
  std::ifstream in(at, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), output);
  EXPECT_EQ(gProgress, nullptr) << "the progress window closes";
}

TEST_F(ServerJobTest, CancelAndFailureEndTheWait) {
  struct Case {
    const char* name;
    bool cancel;
    ServerJobEnd end;
    std::vector<std::string> waits;
  };
  for (const Case& c : {Case{"cancelled", true, ServerJobEnd::kCancelled, {"1", "0"}},
                        Case{"failed", false, ServerJobEnd::kFailed, {"1", "1"}}}) {
    SCOPED_TRACE(c.name);
    polls = 0;
    Serve({kRunning, "done\t1\nok\t0\n"}, c.cancel);
    sLogged.clear();
    const MessageCallbackProc previous = InstallMessageCallback([](bool, const char* text) { sLogged += text; });
    ServerOperation request(kServerOpStartJob);
    ServerJobOutput result;
    EXPECT_EQ(AwaitServerJob(request, 87, true, result), c.end);
    InstallMessageCallback(previous);
    EXPECT_EQ(Waits(), c.waits);
    EXPECT_EQ(sLogged.find("falling back to running report clientside") != std::string::npos, !c.cancel) << sLogged;
    CloseServerDocument();
  }
}

TEST_F(ServerJobTest, ACurrencySymbolWithAnApostropheIsNotSent) {
  CNumFormatter& formatter = StartNumFormatter();
  const std::string saved(reinterpret_cast<const char*>(formatter.mCurrencySymbol + 1), formatter.mCurrencySymbol[0]);
  const bool after = formatter.mSymbolAfterAmount;
  const char saveOrder = formatter.mDateOrder;
  for (const char* symbol : {"kr", "F'r"}) {
    formatter.SetCurrencySymbol(symbol, true);
    formatter.mDateOrder = '1';
    ServerOperation request(kServerOpStartJob);
    AddServerFormattingParameters(request);
    std::string names;
    for (std::size_t i = 0; i < request.RequestNames().size(); ++i)
      names += request.RequestNames()[i] + "=" + request.RequestValues()[i] + " ";
    EXPECT_EQ(names.find("#cur_sym") != std::string::npos, std::string(symbol) == "kr") << names;
    EXPECT_NE(names.find("#date_order=" + HexEncodeBytes("dmy", 3)), std::string::npos) << names;
    EXPECT_NE(names.find("#cur_end=1"), std::string::npos) << names;
  }
  formatter.SetCurrencySymbol(saved.c_str(), after);
  formatter.mDateOrder = saveOrder;
}

}  // namespace
