// Journeys on a server document: the program opens a link to the loopback stand-in (a
// server holding its own copy of the sample) named on its command line, and its windows do
// there what they do on the sample itself.
//
// journey: command 3023 "S&um Selection"
// journey: command 12501 "&Open/Close Period..."
// journey: command 2040 "&Start Stocktake..."
// journey: command 2032 "&Work-In-Progress Journal..."
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/base64.h"
#include "journeys/server_journey.h"

namespace {

// What the Sum Selection window shows: its texts from the count's label on.
std::vector<std::string> SumTexts(const std::vector<std::string>& texts) {
  std::vector<std::string> shown;
  bool from = false;
  for (const std::string& text : texts) {
    from = from || text.rfind("Number of", 0) == 0;
    if (from && text != "Close") shown.push_back(text);
  }
  return shown;
}

}  // namespace

class ServerJourney : public CServerJourney {
 protected:
  // Ctrl+T, the Sales Invoices view, its first row, Edit > Select All and Select > Sum
  // Selection: what the Sum
  // Selection window shows, closed again with Close.
  std::vector<std::string> SumOfTheSalesInvoices(const std::string& list) {
    Keys("ctrl+t");
    if (!WaitForWindow(list)) return {};
    Click("Sales Invoices", list);
    Click("INV1001", list);
    Choose({"Edit", "Select All"});
    Choose({"Select", "Sum Selection"});
    if (!WaitForWindow("Sum Selection")) return {};
    std::vector<std::string> shown = SumTexts(Texts("Sum Selection"));
    Click("Close", "Sum Selection");
    WaitUntilGone("Sum Selection");
    CloseWindow(list);
    return shown;
  }

  // Command > Stocktake > Start Stocktake..., answered Start; the texts of the Items list's
  // Stocktake view that opens, from its column headings on: as it opens, and (the window
  // widened by its size box to show the view's tools) with MAIN chosen from its Location
  // menu as the count location.
  std::vector<std::string> StartAStocktake() {
    Choose({"Command", "Stocktake", "Start Stocktake..."});
    if (!ShowsText("Are you sure you want to start a stock take?", "", true)) return {};
    Answer("Start");
    if (!WaitForWindow("Items")) return {};
    Click("Stocktake", "Items");
    std::vector<std::string> shown = StocktakeView();
    const Rect items = WindowRect("Items");
    DragAt({items.right - 10, items.bottom - 10}, {180, 0});
    Click("Location", "Items");
    Click("MAIN");
    const std::vector<std::string> atMain = StocktakeView();
    shown.insert(shown.end(), atMain.begin(), atMain.end());
    return shown;
  }
  std::vector<std::string> StocktakeView() {
    const std::vector<std::string> texts = Texts("Items");
    const auto from = std::find(texts.begin(), texts.end(), "Code");
    EXPECT_NE(from, texts.end()) << testing::PrintToString(texts);
    return {from, texts.end()};
  }

  // Ctrl+T, the Unposted view, its first row, Edit > Select All and Command > Post
  // Transactions, answered Post; the list closed again.
  void PostTheUnpostedTransactions(const std::string& list) {
    Keys("ctrl+t");
    ASSERT_TRUE(WaitForWindow(list)) << Screen();
    Click("Unposted", list);
    Click("MTF0125", list);
    Choose({"Edit", "Select All"});
    Choose({"Command", "Post Transactions"});
    ASSERT_TRUE(ShowsText("Are you sure you want to post the highlighted transactions?", "", true)) << Screen();
    Answer("Post");
    ASSERT_TRUE(WaitForWindow(list)) << Screen();
    CloseWindow(list);
  }
  // The references of the unposted transactions of the document (the sample's copy when empty).
  std::string UnpostedReferences(const std::string& document = "") {
    const std::vector<std::string> found =
        Shell({"=Find(\"Transaction.OurRef\", \"Status = \\\"U\\\"\", 1000, \",\")"}, document);
    return found.empty() ? "?" : found[0];
  }

  // The op codes of the requests the stand-in heard, in order.
  std::vector<std::string> Ops() const {
    std::vector<std::string> ops;
    for (const wire_test::PeerRequest& request : server->Requests()) ops.push_back(request.Get("op_code"));
    return ops;
  }
  static bool Heard(const std::vector<std::string>& ops, const std::string& op) {
    return std::find(ops.begin(), ops.end(), op) != ops.end();
  }
};

// The Transactions list of a server document draws its rows from the server's row cache,
// named after the document there, and Sum Selection over its Sales Invoices has the server
// add them up: the window shows what it shows over the same invoices of the sample opened
// here.
TEST_F(ServerJourney, SumSelectionOfTheServersSalesInvoicesShowsTheSamplesTotals) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::vector<std::string> local = SumOfTheSalesInvoices("Transactions for Duvi Widgets Zint");
  ASSERT_NO_FATAL_FAILURE(Exit());
  ASSERT_FALSE(local.empty());
  EXPECT_EQ(local.front(), "Number of selected transactions:") << testing::PrintToString(local);

  ASSERT_NO_FATAL_FAILURE(ServeTheSample());
  ASSERT_NO_FATAL_FAILURE(Start({server->Link()}));
  ASSERT_TRUE(WaitForWindow(kFrame)) << Screen();
  EXPECT_EQ(SumOfTheSalesInvoices("Transactions for Books"), local) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  // The rows and the sum came from the server (op 101), which was asked to add up the
  // gross and what was paid.
  bool summed = false;
  std::size_t rows = 0;
  for (const wire_test::PeerRequest& request : server->RequestsOf(101)) {
    summed = summed || request.Get("#mask") == "<missing>";
    rows += request.Get("#mask") != "<missing>";
  }
  EXPECT_TRUE(summed);
  EXPECT_GT(rows, 0u) << "the list drew its rows from the row cache";
}

// Command > Open/Close Period... and New, the New Period window taken as it comes, on a
// server document: the server moves the balances on (op 88), closes the year the sample's
// January ends (op 89) and creates the recurring transactions (op 100); the server's books
// are then a period on and sound.
TEST_F(ServerJourney, ANewPeriodOfAServerDocumentIsOpenedOnTheServer) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheServersSample());
  Choose({"Command", "Open/Close Period..."});
  ASSERT_TRUE(WaitForWindow("Period Management")) << Screen();
  Click("New", "Period Management");
  ASSERT_TRUE(WaitForWindow("New Period")) << Screen();
  Keys("Escape");  // the date's calendar
  ASSERT_TRUE(ShowsText("You are about to open period", "New Period", true)) << Screen();
  Click("OK", "New Period");
  ASSERT_TRUE(WaitUntilGone("New Period")) << Screen();
  ASSERT_TRUE(Shows("Period Management")) << Screen();
  Click("Done", "Period Management");
  ASSERT_TRUE(WaitUntilGone("Period Management"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  const std::vector<std::string> ops = Ops();
  EXPECT_TRUE(Heard(ops, "88") && Heard(ops, "89") && Heard(ops, "100")) << testing::PrintToString(ops);
  ASSERT_TRUE(server->Quit()) << "the stand-in saves its copy";
  const std::string copy = Home() + "/server/Books.brantovale";
  const std::vector<std::string> before = Shell({"=CurrentPeriod()"});
  const std::vector<std::string> after = Shell({"=CurrentPeriod()"}, copy);
  ASSERT_EQ(before.size(), 1u);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_NE(after[0], before[0]) << "the server's copy is a period on";
  ExpectSoundBooks(copy);
}

// Command > Stocktake > Start Stocktake... on a server document: the server takes the
// snapshot (op 107 "start"), the Items list opens for the counts, and its Stocktake view,
// whose columns the server works out for the row cache at the count location the client
// names, shows what it shows after the same start on the sample itself, at the default
// location and at MAIN.
TEST_F(ServerJourney, AStocktakeOfAServerDocumentIsStartedOnTheServer) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheServersSample());
  const std::vector<std::string> served = StartAStocktake();
  ASSERT_NO_FATAL_FAILURE(Exit());
  std::vector<std::string> steps;
  for (const wire_test::PeerRequest& request : server->RequestsOf(107)) steps.push_back(request.Get("what"));
  EXPECT_EQ(steps, (std::vector<std::string>{"start"}));
  bool atMain = false;
  for (const wire_test::PeerRequest& request : server->RequestsOf(101))
    atMain = atMain || HexToString(request.Get("expr").c_str()).find("StocktakeNewQtyForLocation(\"MAIN\")") !=
                           std::string::npos;
  EXPECT_TRUE(atMain) << "the rows were asked for with the count location";

  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  const std::vector<std::string> local = StartAStocktake();
  ASSERT_NO_FATAL_FAILURE(Exit());
  ASSERT_FALSE(local.empty());
  EXPECT_EQ(served, local);
  // The heading names the location (cut to the column's width).
  EXPECT_NE(std::find_if(local.begin(), local.end(),
                         [](const std::string& text) { return text.rfind("Counted @ M", 0) == 0; }),
            local.end())
      << testing::PrintToString(local);
  EXPECT_NE(std::find(local.begin(), local.end(), "300"), local.end()) << "W100's snapshot and count at MAIN";
}

// Command > Work-In-Progress Journal... and Do It on a server document: the server makes
// the journal and its reversal (op 119), the journal shows for review and is kept with OK;
// the server's copy then holds them, the sample none, and its books are sound.
TEST_F(ServerJourney, AWorkInProgressJournalOfAServerDocumentIsMadeOnTheServer) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheServersSample());
  Choose({"Command", "Work-In-Progress Journal..."});
  ASSERT_TRUE(WaitForWindow("Job WIP Journal")) << Screen();
  Click("Do It", "Job WIP Journal");
  ASSERT_TRUE(WaitForWindow("Journal JN000001")) << Screen();
  EXPECT_TRUE(ShowsText("Work in progress", "Journal JN000001")) << Joined("Journal JN000001");
  Click("OK", "Journal JN000001");
  ASSERT_TRUE(WaitUntilGone("Job WIP Journal")) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_EQ(server->RequestsOf(119).size(), 1u) << testing::PrintToString(Ops());
  ASSERT_TRUE(server->Quit()) << "the stand-in saves its copy";
  const std::string copy = Home() + "/server/Books.brantovale";
  const std::string journals = "=Find(\"Transaction.OurRef\", \"Description = \\\"Work in progress\\\"\", 10, \",\")";
  const std::vector<std::string> sample = Shell({journals});
  const std::vector<std::string> served = Shell({journals}, copy);
  ASSERT_EQ(served.size(), 1u) << testing::PrintToString(served);
  EXPECT_EQ(served[0].rfind("JN000001", 0), 0u) << served[0];
  EXPECT_TRUE(sample.empty() || sample[0].empty()) << testing::PrintToString(sample);
  ExpectSoundBooks(copy);
}

// File > Users and Security... on a server document: no Upload to Server..., but
// Broadcast..., which sends the message typed to the server for its users, and Biff Stale
// while the server knows of clients that went away, which drops them and goes.
TEST_F(ServerJourney, TheUsersWindowOfAServerDocumentBroadcastsAndDropsStaleClients) {
  constexpr char kUsers[] = "Password Control", kBroadcast[] = "Broadcast Message";
  ASSERT_NO_FATAL_FAILURE(StartOnTheServersSample());
  server->MakeStaleClients(2);
  Choose({"File", "Users and Security..."});
  ASSERT_TRUE(WaitForWindow(kUsers)) << Screen();
  EXPECT_FALSE(ShowsText("Upload to Server...", kUsers)) << Joined(kUsers);
  ASSERT_TRUE(ShowsText("Biff Stale", kUsers)) << Joined(kUsers);
  Click("Biff Stale", kUsers);
  EXPECT_FALSE(ShowsText("Biff Stale", kUsers)) << "no stale clients left: " << Joined(kUsers);

  Click("Broadcast...", kUsers);
  ASSERT_TRUE(WaitForWindow(kBroadcast)) << Screen();
  Type("Closing at noon for the backup");
  Click("Send", kBroadcast);
  ASSERT_TRUE(WaitUntilGone(kBroadcast)) << Screen();
  Click("Done", kUsers);
  ASSERT_TRUE(WaitUntilGone(kUsers)) << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit());
  std::vector<std::string> asked, messages;
  for (const wire_test::PeerRequest& request : server->RequestsOf(64)) {
    asked.push_back(request.Get("what"));
    if (request.Get("what") == "broadcast") messages.push_back(HexToString(request.Get("message").c_str()));
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"test_for_stale_clients", "disconnect_stale", "test_for_stale_clients",
                                             "broadcast"}));
  EXPECT_EQ(messages, std::vector<std::string>{"Closing at noon for the backup"});
}

// Command > Post Transactions over the Unposted view of a server document: the server posts
// them slice by slice (op 93) on its copy, which then has the transactions left unposted
// that the same posting leaves on the sample, and sound books.
TEST_F(ServerJourney, TransactionsOfAServerDocumentArePostedOnTheServer) {
  ASSERT_NO_FATAL_FAILURE(StartOnTheServersSample());
  ASSERT_NO_FATAL_FAILURE(PostTheUnpostedTransactions("Transactions for Books"));
  ASSERT_NO_FATAL_FAILURE(Exit());
  EXPECT_FALSE(server->RequestsOf(93).empty()) << testing::PrintToString(Ops());
  ASSERT_TRUE(server->Quit()) << "the stand-in saves its copy";
  const std::string copy = Home() + "/server/Books.brantovale";
  const std::string unposted = UnpostedReferences();
  ASSERT_NE(unposted, "") << "the sample itself has them still";
  ExpectSoundBooks(copy);

  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(PostTheUnpostedTransactions("Transactions for Duvi Widgets Zint"));
  ASSERT_NO_FATAL_FAILURE(Exit("Save"));
  EXPECT_EQ(UnpostedReferences(copy), UnpostedReferences());
  EXPECT_NE(UnpostedReferences(copy), unposted);
  ExpectSoundBooks();
}
