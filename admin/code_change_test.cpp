// ChangeCode's dispatch and its server path: a document held by a loopback server of a
// version that carries out op 106 gets exactly one request with the codes in hexadecimal
// and changes no record itself; an older server, or none, gets the local change. The
// security level of an account spreads to its lines and their transactions the same two
// ways.
#include "admin/code_change.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "admin/code_change_test_util.h"
#include "server/loopback_server_document_test_util.h"

namespace {

using namespace code_change_test;
using wire_test::LoopbackServerDocument;
using wire_test::PeerRequest;

class CodeChangeTest : public CodeChangeBooks {
 protected:
  void TearDown() override {
    server.reset();
    CodeChangeBooks::TearDown();
  }

  // The document is held by a server of the version, which answers every request "ok".
  void Serve(const char* version) {
    server.reset();  // the one held before lets go of the process's connection first
    server = std::make_unique<LoopbackServerDocument>(version, [](const PeerRequest&) { return std::string("ok\t1\n"); });
  }

  // The requests' parameters after "op_code", as "name=value".
  std::vector<std::vector<std::string>> Requests() {
    std::vector<std::vector<std::string>> out;
    if (!server) return out;
    for (const PeerRequest& request : server->peer.Requests()) {
      std::vector<std::string> pairs;
      for (const auto& [name, value] : request.pairs)
        if (name != "op_cnt") pairs.push_back(name + "=" + value);
      out.push_back(pairs);
    }
    return out;
  }

  std::unique_ptr<LoopbackServerDocument> server;
};

TEST(CodeChangeDispatch, EachSelectorReachesItsOperation) {
  for (std::int32_t selector : {2, 3, 4, 5, 6, 7, 11, 12}) EXPECT_NE(CodeChangeOperationFor(selector), nullptr) << selector;
  // The ledger-structure selectors join from their own unit; 13, 14 and others have none.
  for (std::int32_t selector : {13, 14, 15, -1, 1000}) EXPECT_EQ(CodeChangeOperationFor(selector), nullptr) << selector;
}

TEST_F(CodeChangeTest, ANewEnoughServerGetsOneRequestAndTheClientChangesNothing) {
  struct Case {
    const char* version;
    bool onServer;
  };
  for (const Case& c : {Case{"7.4d43", true}, Case{"8.1.4b35", true}, Case{"7.4d42", false}, Case{"7.3", false}}) {
    SCOPED_TRACE(c.version);
    TearDown();
    SetUp();
    Serve(c.version);
    SetTexts(kAccountTable, AccountFields::Code, "4100", {{AccountFields::Code, "4150"}});
    ChangeCode(kChangeAccountCode, "4100", "4150");
    const bool renamedHere = TextOf(kLedgerTable, LedgerFields::AccountCode, "4150", LedgerFields::Concat) == "4150-";
    EXPECT_EQ(renamedHere, !c.onServer);
    if (c.onServer) {
      EXPECT_EQ(Requests(), (std::vector<std::vector<std::string>>{
                                {"op_code=106", "selector=2", "old=34313030", "new=34313530"}}));
    } else {
      EXPECT_EQ(Requests().size(), 0u);
    }
  }
}

TEST_F(CodeChangeTest, AMissingCodeIsSentEmpty) {
  Serve("7.4d43");
  ChangeCode(kChangeGroupCode, "", "RX");
  ChangeCode(kMergeAccounts, "4100", "");
  EXPECT_EQ(Requests(), (std::vector<std::vector<std::string>>{{"op_code=106", "selector=5", "old=", "new=5258"},
                                                               {"op_code=106", "selector=3", "old=34313030", "new="}}));
}

// The security level of 4500's lines, and of the transactions J1 (4500's line and the bank's)
// and INV1 (no line of 4500).
TEST_F(CodeChangeTest, AnAccountsSecurityLevelSpreadsToItsLinesAndTheirTransactions) {
  const auto levels = [] {
    std::vector<std::string> out;
    for (const char* concat : {"4500-SALES", "4500-SHOP"}) {
      Owned<CRecord> line = posting_books::FindByText(kDetailTable, DetailFields::Account, concat);
      out.push_back(std::to_string(RawField16(*line, DetailFields::SecurityLevel)));
    }
    for (const char* ourRef : {"J1", "INV1"}) {
      Owned<CRecord> trans = posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, ourRef);
      out.push_back(std::to_string(RawField16(*trans, TransactionFields::SecurityLevel)));
    }
    return out;
  };
  SetAccountSecurityLevel("4500", 3);
  EXPECT_EQ(levels(), (std::vector<std::string>{"3", "3", "3", "0"}));
  SetAccountSecurityLevel("4500", 0);
  EXPECT_EQ(levels(), (std::vector<std::string>{"0", "0", "0", "0"}));

  // A server from "8.0d23" on does it itself; an older one leaves it to the client.
  Serve("8.0d22");
  SetAccountSecurityLevel("4500", 2);
  EXPECT_EQ(levels(), (std::vector<std::string>{"2", "2", "2", "0"}));
  EXPECT_EQ(Requests().size(), 0u);
  TearDown();
  SetUp();
  Serve("8.0d23");
  SetAccountSecurityLevel("4500", 2);
  EXPECT_EQ(levels(), (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_EQ(Requests(), (std::vector<std::vector<std::string>>{
                            {"op_code=106", "selector=14", "code=34353030", "sec=2"}}));
}

}  // namespace
