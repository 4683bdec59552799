// Journeys of a report's page and output: the designer's Page Setup, the Reports menu
// after a report is saved, Do Last Report Again and the Index to Reports' Open.
//
// journey: command 8 "Pa&ge Setup..."
// journey: command 12999 "Do Last Report Again..."
// journey: command 12600 "&Index to Reports"
// journey: command 12603 "Report &Chain"
// journey: button "Settings for “^0”" "Print One"
// journey: command 3007 "&Find..."
#include "journeys/journey.h"
#include "foundation/log.h"
#include "foundation/pstring.h"
#include "platform/credential_store.h"
#include "platform/testing/run_tool.h"
#include "platform/testing/smtp_test_server.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>

class ReportOutputJourney : public CJourney {
 protected:
  // The custom reports folder beside the sample document, where the menus find reports.
  // The title of the shown window that begins so ("" none).
  std::string TitleStarting(const std::string& start) const {
    for (const std::string& title : Titles())
      if (title.rfind(start, 0) == 0) return title;
    return {};
  }

  std::string CustomReports() const { return DataFolder() + "/Brantovale Custom Plug-Ins/Reports"; }

  // An SMTP server on loopback speaking STARTTLS with a certificate of an authority of the
  // journey's own, which the program trusts; the preferences send mail through it as its
  // user, whose password is in the credential store.
  void StartMailServer() {
    authority = std::make_unique<smtp_test::MailTestAuthority>();
    ASSERT_TRUE(authority->made);
    mailOptions.certificate = authority->Path("local.pem");
    mailOptions.key = authority->Path("local.key");
    mail = std::make_unique<smtp_test::SmtpTestServer>(mailOptions);
    ASSERT_TRUE(mail->Running());
    TrustAuthority(authority->Path("ca.pem"));
    ASSERT_EQ(CCredentialStore(Home() + "/.config/Brantovale/credentials")
                  .StoreCredential(CredentialTarget("smtpPass", PStrToString(ProductName)), mailOptions.password),
              0);
    ShellCommands({"=SetAppPreference(\"useSmtp\", 1)",
                   "=SetAppPreference(\"smtp\", \"localhost:" + std::to_string(mail->Port()) + "\")",
                   "=SetAppPreference(\"replyTo\", \"books@duvi.example\")",
                   "=SetAppPreference(\"smtpUser\", \"" + mailOptions.user + "\")"});
  }
  std::unique_ptr<smtp_test::MailTestAuthority> authority;
  smtp_test::SmtpServerOptions mailOptions;
  std::unique_ptr<smtp_test::SmtpTestServer> mail;

  // Where the slot of a column (its caption in the ruler) meets a part (its number in the
  // bar) in the designer's window of that title.
  Point Slot(const std::string& designer, const std::string& column, const std::string& part) {
    std::optional<DrawnText> across, down;
    for (const DrawnText& t : DrawnTexts(designer)) {
      if (t.text == column) across = t;
      if (t.text == part) down = t;
    }
    EXPECT_TRUE(across && down) << column << " " << part << ": " << Joined(designer);
    if (!across || !down) return {0, 0};
    return {(across->rect.left + across->rect.right) / 2, (down->rect.top + down->rect.bottom) / 2};
  }

  // A double-click on the slot makes a cell there; its settings take the text, and with
  // accumulate its value adds up into the totals.
  void MakeCell(const std::string& designer, const std::string& column, const std::string& part,
                const std::string& text, bool accumulate = false) {
    ClickAt(Slot(designer, column, part), 2);
    ASSERT_TRUE(WaitForWindow("Cell")) << "a double-click on the slot opened no cell: " << Screen();
    Type(text);
    if (accumulate) Click("Cell Value Gets Added To Active Accumulators", "Cell");
    Click("OK", "Cell");
    ASSERT_TRUE(WaitUntilGone("Cell"));
  }

  // File > New > Report, one cell of that value in COL1 beside part 001, saved as
  // <name>.crep in the custom reports folder; the designer is left open on it.
  void MakeReport(const std::string& name, const std::string& value = "Sales") {
    Choose({"File", "New", "Report"});
    ASSERT_TRUE(WaitForWindow("Untitled Report"));
    ASSERT_NO_FATAL_FAILURE(MakeCell("Untitled Report", "COL1", "001", value));
    ASSERT_NO_FATAL_FAILURE(Save(name));
  }

  // Reports > name, Print One in its settings window: the preview's title.
  void RunToPreview(const std::string& name, std::string& preview) {
    Choose({"Reports", name});
    const std::string settings = "Settings for \"" + name + "\"";
    ASSERT_TRUE(WaitForWindow(settings));
    Click("Print One", settings);
    ASSERT_TRUE(WaitUntilGone(settings));
    preview = TitleStarting(name + " @ ");
    ASSERT_FALSE(preview.empty()) << Screen();
  }

  // The preview's Email: the mail window addressed to ann@c.example with the subject, sent.
  void MailFromPreview(const std::string& preview, const std::string& subject) {
    Click("Email", preview);
    ASSERT_TRUE(WaitForWindow("Mail Attachment")) << Screen();
    Type(subject);
    Keys("Tab");
    Type("ann@c.example");
    Click("Send", "Mail Attachment");
    ASSERT_TRUE(WaitUntilGone("Mail Attachment"));
  }

  // Ctrl+S in the designer, the report named <name>.crep in the custom reports folder.
  void Save(const std::string& name) {
    Keys("ctrl+s");
    ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Save Report As:", CustomReports() + "/" + name + ".crep"));
    ASSERT_TRUE(WaitForWindow(name + ".crep")) << Screen();
    ASSERT_TRUE(std::filesystem::exists(CustomReports() + "/" + name + ".crep"));
  }
};

// File > Page Setup... in the designer opens the printer chooser. Without a print server
// it says so plainly and offers the Brantovale PDF printer; a paper and landscape chosen
// there become the report's page: the designer shows the report changed, and the window
// opens on them again.
TEST_F(ReportOutputJourney, PageSetupChoosesThePaperAndOrientation) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Report"});
  ASSERT_TRUE(WaitForWindow("Untitled Report"));
  Choose({"File", "Page Setup..."});
  ASSERT_TRUE(WaitForWindow("Page Setup"));
  EXPECT_TRUE(ShowsText("Brantovale PDF (default)", "Page Setup"));
  EXPECT_NE(Joined("Page Setup").find("No print server (CUPS) is running on this computer"), std::string::npos)
      << Joined("Page Setup");
  EXPECT_TRUE(ShowsText("Printable area: 210 × 297 mm", "Page Setup")) << Joined("Page Setup");
  Click("A4", "Page Setup");
  Click("US Letter");
  Click("Landscape", "Page Setup");
  EXPECT_TRUE(ShowsText("Printable area: 279 × 216 mm", "Page Setup")) << Joined("Page Setup");
  Click("OK", "Page Setup");
  ASSERT_TRUE(WaitUntilGone("Page Setup"));
  EXPECT_TRUE(Shows("Untitled Report •")) << Screen();

  Choose({"File", "Page Setup..."});
  ASSERT_TRUE(WaitForWindow("Page Setup"));
  EXPECT_TRUE(ShowsText("US Letter", "Page Setup")) << Joined("Page Setup");
  EXPECT_TRUE(ShowsText("Printable area: 279 × 216 mm", "Page Setup")) << Joined("Page Setup");
  Click("Cancel", "Page Setup");
  ASSERT_TRUE(WaitUntilGone("Page Setup"));
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// A report saved from the designer into the custom reports folder is in the Reports menu at
// once, without a restart, and so is one put into the folder from outside. Do Last Report
// Again is off until a report has run; then it takes the report's name and Ctrl+Shift+G
// runs that report again.
TEST_F(ReportOutputJourney, TheReportsMenuFollowsTheFolderAndRunsTheLastReportAgain) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  EXPECT_FALSE(MenuItemEnabled({"Reports", "Do Last Report Again..."}));
  ASSERT_NO_FATAL_FAILURE(MakeReport("Sales Summary"));
  EXPECT_TRUE(MenuItemEnabled({"Reports", "Sales Summary"})) << "the saved report is not in the Reports menu";

  std::filesystem::copy_file(CustomReports() + "/Sales Summary.crep", CustomReports() + "/Copied Sales.crep");
  EXPECT_TRUE(MenuItemEnabled({"Reports", "Copied Sales"})) << "a report added to the folder is not listed";

  Choose({"Reports", "Sales Summary"});
  const std::string settings = "Settings for \"Sales Summary\"";
  ASSERT_TRUE(WaitForWindow(settings));
  Click("Print One", settings);
  ASSERT_TRUE(WaitUntilGone(settings));
  // The preview's title is whole, its time in the document's own order (month first, as the
  // log's stamps and the books print dates), not cut to a letter of "AM".
  const std::string preview = TitleStarting("Sales Summary @ ");
  ASSERT_FALSE(preview.empty()) << Screen();
  const std::time_t now = std::time(nullptr);
  const std::tm* today = std::localtime(&now);
  const std::string date = "0?" + std::to_string(today->tm_mon + 1) + "/0?" + std::to_string(today->tm_mday) + "/" +
                           std::to_string(today->tm_year % 100);
  EXPECT_TRUE(std::regex_match(preview, std::regex("Sales Summary @ " + date + R"( \d{1,2}:\d\d:\d\d [AP]M)")))
      << preview;
  CloseWindow(preview);
  ASSERT_TRUE(TitleStarting("Sales Summary @ ").empty());
  Keys("ctrl+shift+g");
  ASSERT_TRUE(WaitForWindow(settings)) << "Do Last Report Again did not run the report: " << Screen();
  Click("Cancel", settings);
  ASSERT_TRUE(WaitUntilGone(settings));
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// The Index to Reports opens a custom report in the designer: Open is off until a report
// is highlighted and on for a custom one; the index stays open beside the designer.
TEST_F(ReportOutputJourney, TheIndexToReportsOpensACustomReportInTheDesigner) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(MakeReport("Sales Summary"));
  CloseWindow("Sales Summary.crep");
  ASSERT_TRUE(WaitUntilGone("Sales Summary.crep"));

  Choose({"Reports", "Index to Reports"});
  ASSERT_TRUE(WaitForWindow("Index to Reports")) << Screen();
  Click("Sales Summary.crep", "Index to Reports");
  EXPECT_TRUE(ShowsText("Brantovale custom report", "Index to Reports")) << Joined("Index to Reports");
  Click("Open", "Index to Reports");
  ASSERT_TRUE(WaitForWindow("Sales Summary.crep")) << "Open did not open the designer: " << Screen();
  EXPECT_TRUE(ShowsText("Sales", "Sales Summary.crep")) << Joined("Sales Summary.crep");
  EXPECT_TRUE(Shows("Index to Reports"));
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// Find in the preview (Ctrl+F into the toolbar's search field) goes to the hit and leaves
// the toolbar and the page bar drawn; Window > Zoom Window then fills the frame with the
// preview, its page still shown and its toolbar still at work.
TEST_F(ReportOutputJourney, ThePreviewKeepsItsToolbarAfterFindAndZoom) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(MakeReport("Sales Summary"));
  std::string preview;
  ASSERT_NO_FATAL_FAILURE(RunToPreview("Sales Summary", preview));
  const auto expectToolbar = [&](const char* when) {
    for (const char* text : {"Page 1 of 1", "Print", "PDF", "Email", "Zoom In", "Refresh"})
      EXPECT_TRUE(ShowsText(text, preview)) << when << ": " << text << " is gone: " << Joined(preview);
  };
  expectToolbar("before Find");
  Keys("ctrl+f");
  Type("Summary");
  Keys("Return");
  expectToolbar("after Find");
  const Rect before = WindowRect(preview);
  Choose({"Window", "Zoom Window"});
  expectToolbar("after Zoom Window");
  // The zoomed preview fills the program's frame and no more: its page bar, scroll bars and
  // the page's right edge stay where the user can reach them.
  const Rect zoomed = WindowRect(preview);
  const Rect frame = WindowRect(TitleStarting("Duvi Widgets Zint"));
  EXPECT_GT(zoomed.Width(), before.Width());
  EXPECT_LE(zoomed.right, frame.right) << "the preview grew past the frame";
  EXPECT_LE(zoomed.bottom, frame.bottom) << "the preview grew past the frame";
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// A report made in the designer whose cell is the bank's balance, run from the Reports menu
// to the preview and from there to a PDF: pdftotext reads the figure the shell's GetBalance
// gives for the account.
TEST_F(ReportOutputJourney, AReportMadeInTheDesignerPrintsTheBalanceToPdf) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(MakeReport("Bank Balance", "=GetBalance(\"AccountCode = `BANK1`\", CurrentPer)"));
  std::string preview;
  ASSERT_NO_FATAL_FAILURE(RunToPreview("Bank Balance", preview));
  const std::string pdf = DataFolder() + "/Bank Balance.pdf";
  Click("PDF", preview);
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please name the PDF file", pdf));
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Screen();
  const std::string text = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  const std::vector<std::string> balance = Shell({"=GetBalance(\"AccountCode = `BANK1`\", CurrentPer)"});
  ASSERT_FALSE(balance.empty());
  ASSERT_TRUE(std::regex_match(balance.back(), std::regex(R"(-?\d+\.\d\d)"))) << testing::PrintToString(balance);
  // The report prints the figure with its thousands separators, the shell without.
  std::string figures = text;
  figures.erase(std::remove(figures.begin(), figures.end(), ','), figures.end());
  EXPECT_NE(figures.find(balance.back()), std::string::npos) << "balance " << balance.back() << " not in:\n" << text;
}

// The preview's Email sends the report through the mail window to the SMTP server set in
// the preferences (here one on loopback speaking STARTTLS, its authority trusted): the
// message arrives with the report as a PDF whose text is the report's.
TEST_F(ReportOutputJourney, ThePreviewMailsTheReportThroughSmtp) {
  ASSERT_NO_FATAL_FAILURE(StartMailServer());
  smtp_test::SmtpTestServer& server = *mail;

  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  ASSERT_NO_FATAL_FAILURE(MakeReport("Sales Summary"));
  std::string preview;
  ASSERT_NO_FATAL_FAILURE(RunToPreview("Sales Summary", preview));
  ASSERT_NO_FATAL_FAILURE(MailFromPreview(preview, "Sales for December"));
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
  ASSERT_EQ(server.Messages().size(), 1u) << testing::PrintToString(server.Events());
  EXPECT_EQ(server.CountEvents("auth " + mailOptions.user), 1);
  const std::string message = smtp_test::DescribeMessage(server.MessagePath(1));
  EXPECT_NE(message.find("Subject: Sales for December"), std::string::npos) << message;
  EXPECT_NE(message.find("To: ann@c.example"), std::string::npos) << message;
  EXPECT_TRUE(std::regex_search(message, std::regex("Attachment: Sales Summary[^\n]*\\.pdf application/pdf")))
      << message;
}

// A report made from nothing in the designer: a heading, then a part of the sales accounts
// with totals at the bottom and two cells (the account's code, its balance). Saved
// into the custom reports folder it is in the Reports menu at once; run to the preview and
// from there to a PDF, whose text holds each account's balance as GetBalance gives it and
// their total; then the preview mails it to the SMTP server on loopback.
TEST_F(ReportOutputJourney, AReportMadeFromNothingIsListedPrintedAndMailed) {
  ASSERT_NO_FATAL_FAILURE(StartMailServer());
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Report"});
  ASSERT_TRUE(WaitForWindow("Untitled Report"));
  DoubleClick("Heading", "Untitled Report");
  ASSERT_TRUE(WaitForWindow("Part Settings")) << Screen();
  ClickField("Part Settings");
  Type("Sales Account Balances");
  Click("OK", "Part Settings");
  ASSERT_TRUE(WaitUntilGone("Part Settings"));
  const std::string designer = "Untitled Report \xE2\x80\xA2";
  EXPECT_TRUE(ShowsText("Sales Account Balances", designer)) << Joined(designer);

  // Part 002, the accounts; Append Part selects it, a double-click opens its settings.
  Choose({"Edit", "Report Editor", "Append Part"});
  ASSERT_TRUE(ShowsText("002", designer)) << Joined(designer);
  DoubleClick("Heading", designer, 1);
  ASSERT_TRUE(WaitForWindow("Part Settings")) << Screen();
  Click("Heading", "Part Settings");
  Click("Accounts of Type");
  ASSERT_TRUE(ShowsText("Sales", "Part Settings")) << "the type the part starts with";
  Click("Totals at Bottom", "Part Settings");
  Click("OK", "Part Settings");
  ASSERT_TRUE(WaitUntilGone("Part Settings"));
  EXPECT_TRUE(ShowsText("Accounts of Type SA", designer, true)) << Joined(designer);
  // The toolbar's second Append (its first appends a part) appends a column.
  Click("Append", designer, 1);
  ASSERT_TRUE(ShowsText("COL2", designer)) << Joined(designer);
  ASSERT_NO_FATAL_FAILURE(MakeCell(designer, "COL1", "002", "=Code"));
  ASSERT_NO_FATAL_FAILURE(
      MakeCell(designer, "COL2", "002", "=GetBalance(\"AccountCode = `\" + Code + \"`\", CurrentPer)", true));
  ASSERT_NO_FATAL_FAILURE(Save("Sales Accounts"));
  ASSERT_TRUE(MenuItemEnabled({"Reports", "Sales Accounts"})) << "the saved report is not in the Reports menu";

  Choose({"Reports", "Sales Accounts"});
  const std::string settings = "Settings for \"Sales Accounts\"";
  ASSERT_TRUE(WaitForWindow(settings));
  Click("Omit Zero Balances", settings);
  Click("Print One", settings);
  ASSERT_TRUE(WaitUntilGone(settings));
  const std::string preview = TitleStarting("Sales Accounts @ ");
  ASSERT_FALSE(preview.empty()) << Screen();
  const std::string pdf = DataFolder() + "/Sales Accounts.pdf";
  Click("PDF", preview);
  ASSERT_NO_FATAL_FAILURE(AnswerFileDialog("Please name the PDF file", pdf));
  ASSERT_TRUE(std::filesystem::exists(pdf)) << Screen();
  ASSERT_NO_FATAL_FAILURE(MailFromPreview(preview, "Sales accounts"));
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));

  // Each account line: its code, then its balance; the totals line: figures only, the last
  // the balances' sum. A negative figure stands in brackets.
  std::string text = RunOracle({"pdftotext", "-layout", pdf, "-"}).value_or("");
  text.erase(std::remove(text.begin(), text.end(), ','), text.end());
  EXPECT_NE(text.find("Sales Account Balances"), std::string::npos) << text;
  const std::string number = R"(\(?-?\d+\.\d\d\)?)";
  const std::regex figure(number), line(R"(^\s*(\S+)\s+()" + number + R"()\s*$)"),
      total(R"(^\s*(?:)" + number + R"(\s+)?()" + number + R"()\s*$)");
  const auto value = [](const std::string& shown) {
    return shown.front() == '(' ? -std::stod(shown.substr(1)) : std::stod(shown);
  };
  std::map<std::string, double> balances;
  std::string totalShown;
  std::istringstream lines(text);
  for (std::string l; std::getline(lines, l);) {
    std::smatch m;
    if (std::regex_match(l, m, line) && !std::regex_match(m[1].str(), figure))
      balances[m[1]] = value(m[2]);
    else if (std::regex_match(l, m, total))
      totalShown = m[1];
  }
  ASSERT_GE(balances.size(), 2u) << text;
  double sum = 0;
  for (const auto& [code, shown] : balances) {
    const std::vector<std::string> balance = Shell({"=GetBalance(\"AccountCode = `" + code + "`\", CurrentPer)"});
    ASSERT_FALSE(balance.empty()) << code;
    EXPECT_DOUBLE_EQ(shown, std::stod(balance.back())) << code << " in:\n" << text;
    sum += std::stod(balance.back());
  }
  ASSERT_FALSE(totalShown.empty()) << text;
  EXPECT_NEAR(value(totalShown), sum, 0.005) << text;

  ASSERT_EQ(mail->Messages().size(), 1u) << testing::PrintToString(mail->Events());
  const std::string message = smtp_test::DescribeMessage(mail->MessagePath(1));
  EXPECT_NE(message.find("Subject: Sales accounts"), std::string::npos) << message;
  EXPECT_TRUE(std::regex_search(message, std::regex("Attachment: Sales Accounts[^\n]*\\.pdf application/pdf")))
      << message;
}

// File > New > Report Chain: a report copied into the chain, File > Print... opens the
// chain's settings window (where the output goes, the page switches, the periods, and none
// of the account options its links set for themselves); Print One runs the chain into the
// preview under the chain's title, and again once that preview is closed.
TEST_F(ReportOutputJourney, AReportChainRunsFromItsSettingsWindow) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  Choose({"File", "New", "Report Chain"});
  ASSERT_TRUE(WaitForWindow("Untitled Report Chain")) << Screen();
  Click("Trial Balance", "Untitled Report Chain");
  Click("> Copy >", "Untitled Report Chain");
  const std::string chain = "Untitled Report Chain •";
  ASSERT_TRUE(WaitForWindow(chain)) << Screen();
  Keys("ctrl+p");
  const std::string settings = "Settings for \"Untitled Report Chain\"";
  ASSERT_TRUE(WaitForWindow(settings)) << "no settings window for the chain: " << Screen();
  for (const char* shown : {"Output to…", "Title", "Page Numbers", "Time Interval", "Page Break Between"})
    EXPECT_TRUE(ShowsText(shown, settings)) << shown << ": " << Joined(settings);
  for (const char* hidden : {"Omit Zero Balances", "Sort: "})
    EXPECT_FALSE(ShowsText(hidden, settings)) << hidden << ": " << Joined(settings);
  Click("Print One", settings);
  ASSERT_TRUE(WaitUntilGone(settings));
  const std::string preview = TitleStarting("Untitled Report Chain @ ");
  ASSERT_FALSE(preview.empty()) << "the chain did not run: " << Screen();

  // Once its preview is closed the chain prints again from its window's File menu.
  CloseWindow(preview);
  ASSERT_TRUE(WaitUntilGone(preview));
  ASSERT_TRUE(WaitForWindow(chain)) << Screen();
  Choose({"File", "Print..."});
  ASSERT_TRUE(WaitForWindow(settings)) << "the second Print... opened nothing: " << Screen();
  Click("Print One", settings);
  ASSERT_TRUE(WaitUntilGone(settings));
  EXPECT_FALSE(TitleStarting("Untitled Report Chain @ ").empty()) << "the chain did not run again: " << Screen();
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}

// Find in the preview scrolls the page to a hit low on it (the Trial Balance's last account)
// and only the page: the toolbar's captions and the page bar stay where they were drawn.
TEST_F(ReportOutputJourney, FindScrollsThePageAndLeavesTheToolbarInPlace) {
  ASSERT_NO_FATAL_FAILURE(StartOnSample());
  std::string preview;
  ASSERT_NO_FATAL_FAILURE(RunToPreview("Trial Balance", preview));
  const auto bars = [&] {
    std::map<std::string, Rect> drawn;
    for (const DrawnText& t : DrawnTexts(preview))
      for (const char* text : {"Print", "PDF", "Email", "Zoom Out", "Zoom In", "Refresh", "Page 1 of 1", "Go…"})
        if (t.text == text) drawn.emplace(text, t.rect);
    return drawn;
  };
  const std::map<std::string, Rect> before = bars();
  ASSERT_EQ(before.size(), 8u) << Joined(preview);
  Keys("ctrl+f");
  Type("GST Received");
  Keys("Return");
  const std::map<std::string, Rect> after = bars();
  for (const auto& [text, rect] : before) {
    const auto found = after.find(text);
    ASSERT_NE(found, after.end()) << text << " is gone after Find: " << Joined(preview);
    EXPECT_EQ(found->second.top, rect.top) << text << " moved with the page";
  }
  ASSERT_NO_FATAL_FAILURE(Exit("Don't Save"));
}
