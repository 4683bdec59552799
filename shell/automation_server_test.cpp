// The automation object's calling rules: names and dispatch identifiers, argument counts,
// the busy and no-document answers, codes with their descriptions, and the methods that
// need a document, on a document of the test's own.
#include "shell/automation_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounting/periods.h"
#include "documents/document_test_util.h"
#include "documents/periods_and_tax.h"

namespace {

using document_test::DocumentTest;

// The application as the tests drive it: opens and closes as the command line does.
class CTestApplication final : public MAutomationApplication {
 public:
  // Drives both IsBusy and ModalRunning, so a test cannot tell an alert from a modal window.
  bool busy = false;
  int quits = 0;
  OpenDocumentOptions options;
  bool IsBusy() override { return busy; }
  bool ModalRunning() override { return busy; }
  // The leading :: reaches the program's own function; without it the name would find this member,
  // which takes other arguments.
  void OpenDocument(const std::string& path) override { ::OpenDocument(path.c_str(), options); }
  // Opens nothing, so an Open call with a product link would end in "Failed to open/connect".
  void OpenURL(const std::string&) override {}
  void CloseDocument() override { ::CloseDocument(true); }
  void Quit() override { ++quits; }
  void FollowReportLink(const std::string&) override {}
  void Beep() override {}
};

Variant Text(const std::string& text) { return NewWideStringCopy(text); }
Variant Integer(std::int32_t value) {
  Variant v;
  v.type = VT_I4;
  v.integer = value;
  return v;
}
// Days go into real, the member CallDate reads for VT_DATE.
Variant Date(double days) {
  Variant v;
  v.type = VT_DATE;
  v.real = days;
  return v;
}

// Sends calls through InvokeAutomation by method name, as a caller would. The result and exception
// members hold the answer of the latest call only, so a test checks them before it calls again.
class AutomationServerTest : public DocumentTest {
 protected:
  // A misspelt method name becomes identifier 0, so it shows up as an unexpected status rather
  // than as a lookup error.
  InvokeStatus Call(const std::string& method, std::vector<Variant> arguments, std::uint16_t flags = DISPATCH_METHOD) {
    return InvokeAutomation(application, AutomationDispatchId(method), flags, arguments, result, exception);
  }
  std::string ResultText() const { return VariantTextToUTF8(result); }

  CTestApplication application;
  Variant result;
  ExceptionRecord exception;
};

TEST_F(AutomationServerTest, NamesGiveTheirDispatchIdentifiersInAnyCase) {
  EXPECT_EQ(AutomationDispatchId("getfield"), 11);
  EXPECT_EQ(AutomationDispatchId("Version"), 8);
  EXPECT_EQ(AutomationDispatchId("NEW"), 23);
  EXPECT_EQ(AutomationDispatchId("Print"), 0);
}

// One method for each way a wrong count can be answered: its own status, member not found, and an
// exception. All three leave code 14 in the record.
TEST_F(AutomationServerTest, ArgumentCountsAndUnknownIdentifiersAnswerTheirStatus) {
  EXPECT_EQ(Call("Open", {}), InvokeStatus::kBadParamCount);
  EXPECT_EQ(exception.code, 14);
  EXPECT_EQ(Call("GetField", {Integer(1)}), InvokeStatus::kMemberNotFound);
  EXPECT_EQ(exception.code, 14);
  EXPECT_EQ(Call("CalcPeriodOf", {}), InvokeStatus::kException);
  EXPECT_EQ(exception.code, 14);
  EXPECT_EQ(Call("version", {Integer(1)}, DISPATCH_PROPERTYGET), InvokeStatus::kBadParamCount);
  // Quit takes no arguments and ignores any given.
  EXPECT_EQ(Call("Quit", {Integer(1), Integer(2)}), InvokeStatus::kOk);
  EXPECT_EQ(application.quits, 1);
  // An identifier of no method does nothing and says so.
  EXPECT_EQ(InvokeAutomation(application, 24, DISPATCH_METHOD, {}, result, exception), InvokeStatus::kMemberNotFound);
}

TEST_F(AutomationServerTest, VersionIsReadAsAPropertyOnly) {
  ASSERT_EQ(Call("version", {}, DISPATCH_PROPERTYGET), InvokeStatus::kOk);
  EXPECT_EQ(ResultText(), "9.2.3");
  // The default flags ask for a method call, which the version branch refuses. The code stays 0,
  // so the status alone tells this apart from success.
  EXPECT_EQ(Call("version", {}), InvokeStatus::kException);
  EXPECT_EQ(exception.code, 0);
}

TEST_F(AutomationServerTest, EvaluateAnswersTextOrTheParsersMessage) {
  ASSERT_EQ(Call("Evaluate", {Text("1+1")}), InvokeStatus::kOk);
  EXPECT_EQ(ResultText(), "2");
  // An unfinished expression: the evaluator's message becomes the description, under the general
  // code 10009, which lies outside the range whose text is replaced.
  EXPECT_EQ(Call("Evaluate", {Text("1 +")}), InvokeStatus::kException);
  EXPECT_EQ(exception.code, kAutomationBusy);
  EXPECT_FALSE(exception.description.empty());
}

TEST_F(AutomationServerTest, MethodsThatNeedADocumentSayNoneIsOpen) {
  // Each case passes the full number of arguments, since a wrong count would be answered before
  // the method looks for a document.
  const struct {
    const char* method;
    std::vector<Variant> arguments;
  } cases[] = {
      {"CalcPeriodOf", {Date(46000)}},
      {"ImportText", {Text("x"), Text(":/MEMO")}},
      {"Export", {Text("Account"), Text(""), Text("")}},
      {"DoReport", {Text("Trial Balance"), Text(""), Text(""), Integer(4), Text(""), Integer(0)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Call(c.method, c.arguments), InvokeStatus::kException) << c.method;
    EXPECT_EQ(exception.code, kAutomationNoDocument) << c.method;
    EXPECT_EQ(exception.description, "No document is open") << c.method;
  }
  // Close without a document does nothing, successfully.
  EXPECT_EQ(Call("Close", {}), InvokeStatus::kOk);
}

TEST_F(AutomationServerTest, CodesOfTheErrorListGetTheirText) {
  // Handle 77 belongs to no window. The method fails with 512, and the expected 10512 and its text
  // show the shift and the lookup done on the way out. No document is needed for this.
  EXPECT_EQ(Call("GetField", {Integer(77), Text("x")}), InvokeStatus::kException);
  EXPECT_EQ(exception.code, 10512);
  EXPECT_EQ(exception.description, "Window reference is not valid");
  EXPECT_EQ(exception.source, "Brantovale Zint.exe");
}

// One document taken through its states in order; each step relies on what the one before left
// open or closed.
TEST_F(AutomationServerTest, OpenNewAndCloseFollowTheDocument) {
  NewClosed();
  // A path that names no file opens nothing.
  EXPECT_EQ(Call("Open", {Text(folder + "/Missing.brantovale")}), InvokeStatus::kException);
  EXPECT_EQ(exception.description, "Failed to open/connect");
  application.busy = true;
  // The file exists this time, so the busy flag is what stops the call, before anything is opened.
  EXPECT_EQ(Call("Open", {Text(path)}), InvokeStatus::kException);
  EXPECT_EQ(exception.description, "Brantovale is busy, can not open document");
  application.busy = false;
  ASSERT_EQ(Call("Open", {Text(path)}), InvokeStatus::kOk) << exception.description;
  ASSERT_TRUE(AutomationDocumentReady());
  // New does not close the open document as Open does; it refuses, before the path is examined.
  EXPECT_EQ(Call("New", {Text(folder + "/Other.brantovale"), Text(""), Text("")}), InvokeStatus::kException);
  EXPECT_EQ(exception.description, "Brantovale is busy, can not make new document");
  application.busy = true;
  // The document is open and ready here, so the answer comes from the busy flag and not from a
  // missing document.
  EXPECT_EQ(Call("ImportText", {Text("x"), Text(":/MEMO")}), InvokeStatus::kException);
  EXPECT_EQ(exception.description, "Brantovale is busy");
  EXPECT_EQ(Call("Close", {}), InvokeStatus::kException);
  application.busy = false;
  EXPECT_EQ(Call("Close", {}), InvokeStatus::kOk);
  EXPECT_FALSE(AutomationDocumentOpen());
}

TEST_F(AutomationServerTest, CalcPeriodOfCountsPeriodsFromTheCurrentOne) {
  New();
  const std::int16_t current = gPeriods->Current();
  // CalcPeriodOf expects days, while the period dates are held as seconds, so they are converted
  // before the call.
  const auto days = [](Date1904 date) { return Seconds1904ToOLEDate(date); };
  const Date1904 end = gPeriods->EndDate(current);
  const struct {
    double date;
    // Offsets count from the current period: its last day gives 0, 15 days later falls in the next
    // period and gives 1, and 365 days later is one full year of periods ahead.
    int periods;
  } cases[] = {{days(end), 0}, {days(end) + 15, 1}, {days(end) + 365, gPeriods->PeriodsPerYear()}};
  for (const auto& c : cases) {
    ASSERT_EQ(Call("CalcPeriodOf", {Date(c.date)}), InvokeStatus::kOk) << c.date;
    EXPECT_EQ(result.type, VT_I2);
    EXPECT_EQ(result.integer, c.periods) << c.date;
  }
}

TEST_F(AutomationServerTest, ExportAnswersHeadingsAndRefusesADumpWithoutAFile) {
  New();
  ASSERT_EQ(Call("Export", {Text("Account"), Text("="), Text("")}), InvokeStatus::kOk) << exception.description;
  // rfind with position 0 matches only at the start, so this checks the first two headings and
  // leaves the later columns open.
  EXPECT_EQ(ResultText().rfind("Slot\tSequenceNumber\t", 0), 0u) << ResultText();
  // An empty output would mean answering the whole dump as text, which is refused with 502, seen
  // by the caller as 10502.
  EXPECT_EQ(Call("Export", {Text("xmldump"), Text(""), Text("")}), InvokeStatus::kException);
  EXPECT_EQ(exception.code, 10502);
  // A field list is only of field names: it becomes expressions.
  EXPECT_EQ(Call("Export", {Text("Account#Code,[System(\"x\")]"), Text(""), Text("")}), InvokeStatus::kException);
  EXPECT_EQ(exception.code, 10502);
}

}  // namespace
