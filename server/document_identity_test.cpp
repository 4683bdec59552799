// The document's GUID text on a server document comes from the server, at most once a
// minute; a local document keeps its own.
#include "server/document_identity.h"

#include <gtest/gtest.h>

#include "documents/global.h"
#include "reports/run/report_signatures.h"
#include "server/server_document.h"
#include "server/server_document_test_util.h"

namespace {

using server_test::ServerDocumentTest;

TEST_F(ServerDocumentTest, TheGuidOfAServerDocumentIsTheServersFetchedOncePerMinute) {
  auto peer = Peer();
  OpenServerDocument(Link(*peer));
  const std::string guid = peer->guid;
  // Signatures name the server's document, as every other client of it does.
  EXPECT_EQ(MakeSignatureIdentity("ann", 7), "ann\t" + guid + "\t7");
  peer->guid = "changed";
  EXPECT_EQ(DocumentGuidText(), guid);
  const auto asked = [&] {
    int count = 0;
    for (const auto& request : peer->documentPeer->Requests()) {
      if (request.Get("op_code") == "67") {
        ++count;
        EXPECT_EQ(request.Get("name"), "guid");
      }
    }
    return count;
  };
  EXPECT_EQ(asked(), 1);
  CloseServerDocument();
  // A local document's own text, with nothing asked.
  ASSERT_TRUE(Open().opened);
  gGlobal->SetText("guid", "LOCAL-GUID");
  EXPECT_EQ(DocumentGuidText(), "LOCAL-GUID");
  EXPECT_EQ(asked(), 1);
}

}  // namespace
