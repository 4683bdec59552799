/*
 * Runs the web view built-ins as script calls against two recording fakes and checks both the
 * error code of a call and the exact requests that reach the web view layer. The fixture installs
 * the fakes and gives the script two window references, so a call travels from script text through
 * the argument checks and the window fake to the web view fake, which logs one text per request.
 * The error cases also require that log to stay empty. The last two tests need no window: they
 * parse command strings directly and read back words, parameters and settings.
 */
#include "script/builtins/web_view_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/builtins/builtin_args.h"
#include "script/builtins/builtin_test_util.h"
#include "script/builtins/script_web_views.h"
#include "script/builtins/script_windows.h"

namespace {

constexpr int kErrBadArgument = 17, kErrObjectNotFound = 42;

// One open window (reference 7) of three items: "W_PAGE" (1) and item 3 are web views.
class CRecordedWindows : public MScriptWindows {
 public:
  CForm* FindWindowForHandle(ScriptHandle handle) override { return handle == 7 ? Window() : nullptr; }
  std::int16_t ItemCount(CForm&) override { return 3; }
  // An unknown name gives -1, outside 1 to 3, so "NONE" below ends in the same error as the item
  // number 4.
  std::int16_t FindItemIndex(CForm&, const std::string& name) override { return name == "W_PAGE" ? 1 : -1; }
  CForm* Window() { return reinterpret_cast<CForm*>(this); }  // a token, never used as a form
};

class CRecordedWebViews : public MScriptWebViews {
 public:
  std::vector<std::string> calls;
  // Item 2 exists but is no web view, which lets the tests tell that error from the one for an
  // item that does not exist.
  bool IsWebView(CForm&, std::int16_t item) override { return item == 1 || item == 3; }
  void Navigate(CForm&, std::int16_t item, const std::string& url) override { Note(item, "navigate " + url); }
  void LoadHTML(CForm&, std::int16_t item, const std::string& html) override { Note(item, "html " + html); }
  // The unnamed text before the handler is not logged, so the expected strings say nothing about
  // it.
  void Evaluate(CForm&, std::int16_t item, const std::string& script, const std::string&,
                const std::string& handler) override {
    Note(item, "evaluate " + script + " -> " + handler);
  }
  void Configure(CForm&, std::int16_t item, const WebViewSettings& settings, const std::string&) override {
    Note(item, "configure agent=" + settings.userAgent + " errors=" + (settings.reportErrors ? "on" : "off"));
  }

 private:
  void Note(std::int16_t item, const std::string& call) { calls.push_back(std::to_string(item) + " " + call); }
};

class WebViewBuiltinsTest : public builtin_test::WindowedBuiltinTest {
 protected:
  // Bases are built before members, so the base constructor may keep this reference but must not
  // call through it.
  WebViewBuiltinsTest() : WindowedBuiltinTest(mWindows) {}
  void SetUp() override {
    WindowedBuiltinTest::SetUp();
    InstallScriptWebViews(&mWebViews);
    Local("w", kValueEmpty)->mValue.SetHandle(7);
    Local("gone", kValueEmpty)->mValue.SetHandle(8);
  }
  // The installed pointer refers to a member of this fixture, so it has to be withdrawn before the
  // fixture is destroyed.
  void TearDown() override {
    InstallScriptWebViews(nullptr);
    WindowedBuiltinTest::TearDown();
  }

  CRecordedWindows mWindows;
  CRecordedWebViews mWebViews;
};

TEST_F(WebViewBuiltinsTest, TheCallsReachTheWebViewOfTheItemByNumberOrName) {
  for (const char* call : {"LoadURLInWebView(w, \"W_PAGE\", \"https://example.com/\")",
                           "LoadHTMLInWebView(w, 3, \"<p>Hi</p>\")",
                           "WebViewControl(w, 1, \"evaluate\", \"document.title\", \"GotTitle\")",
                           "WebViewControl(w, 1, \"options setUserAgent='Agent 2'\")"})
    EXPECT_EQ(Error(call), 0) << call;
  EXPECT_EQ(mWebViews.calls, (std::vector<std::string>{"1 navigate https://example.com/", "3 html <p>Hi</p>",
                                                       "1 evaluate document.title -> GotTitle",
                                                       "1 configure agent=Agent 2 errors=off"}));
}

TEST_F(WebViewBuiltinsTest, ErrorsComeInTheirOrder) {
  const struct {
    const char* call;
    int error;
  } cases[] = {
      {"LoadURLInWebView(w, 1)", 6},
      {"LoadURLInWebView(w, 1, \"a\", \"b\")", 6},
      {"LoadURLInWebView(gone, 1, \"a\")", kErrObjectNotFound},
      {"LoadURLInWebView(w, 4, \"a\")", kErrBadArgument},
      {"LoadHTMLInWebView(w, \"NONE\", \"a\")", kErrBadArgument},
      {"LoadHTMLInWebView(w, 2, \"a\")", kWindowValueNotValid},
      {"WebViewControl(w, 1)", 6},
      {"WebViewControl(w, 2, \"options\")", kWindowValueNotValid},
      {"WebViewControl(w, 1, \"evaluate\")", kErrBadArgument},
  };
  for (const auto& c : cases) EXPECT_EQ(Error(c.call), c.error) << c.call;
  EXPECT_TRUE(mWebViews.calls.empty());
}

TEST_F(WebViewBuiltinsTest, TheEngineItselfAnswersThatNoOtherEngineIsThere) {
  // Window 0 and item 0 name nothing, yet neither call is an error, so these commands are answered
  // without resolving them.
  ExpectCases({{"WebViewControl(0, 0, \"query available='WebView2'\")", "0"}});
  EXPECT_EQ(Error("WebViewControl(0, 0, \"options useWebView2IfAvailable='true'\")"), 0);
  EXPECT_TRUE(mWebViews.calls.empty());
}

TEST_F(WebViewBuiltinsTest, HeadlessRunsHaveNoWebViews) {
  mLocals->mParent = mScriptTable;  // the table a headless run registers
  // The window is open and item 1 is a web view, so the missing window support is the one reason
  // left for these calls to fail.
  for (const char* call : {"LoadURLInWebView(w, 1, \"a\")", "LoadHTMLInWebView(w, 1, \"a\")",
                           "WebViewControl(w, 1, \"options\")"})
    EXPECT_EQ(Error(call), kErrNotInCommandLine) << call;
}

TEST(WebViewCommandText, ReadsTheWordAndDelimitedParametersIgnoringTheNamesCase) {
  // A value runs to the next occurrence of its own opening delimiter, which is why the quotes
  // between the bars survive. Names are stored in lower case, values as written.
  const WebViewCommand command =
      ParseWebViewCommand("options setUserAgent=\"My Agent 1.0\" ADDOBSERVER=|Got \"it\"| wantURLCallback=/true/\r\n");
  EXPECT_EQ(command.word, "options");
  EXPECT_EQ(command.parameters.at("setuseragent"), "My Agent 1.0");
  EXPECT_EQ(command.parameters.at("addobserver"), "Got \"it\"");
  EXPECT_EQ(command.parameters.at("wanturlcallback"), "true");
  EXPECT_TRUE(ParseWebViewCommand("query available=\"WebView2").parameters.empty()) << "an unclosed value";
}

TEST(WebViewCommandText, SettingsTakeOnlyTheExactTruthValues) {
  const struct {
    const char* text;
    // An empty optional means not mentioned or not exactly "true" or "false"; reportErrors is a
    // plain bool, so the same cases give false.
    std::optional<bool> links, callback;
    bool errors;
  } cases[] = {
      {"x wantURLCallback=\"true\"", std::nullopt, true, false},  // reportErrors unmentioned: off
      {"x openLinksInExternalBrowser=\"false\" reportErrors=\"true\"", false, std::nullopt, true},
      {"x openLinksInExternalBrowser=\"TRUE\" reportErrors=\"yes\"", std::nullopt, std::nullopt, false},
  };
  for (const auto& c : cases) {
    const WebViewSettings settings = WebViewSettingsOf(ParseWebViewCommand(c.text));
    EXPECT_EQ(settings.openLinksExternally, c.links) << c.text;
    EXPECT_EQ(settings.urlCallback, c.callback) << c.text;
    EXPECT_EQ(settings.reportErrors, c.errors) << c.text;
  }
}

}  // namespace
