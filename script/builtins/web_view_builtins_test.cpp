#include "script/builtins/web_view_builtins.h"

#include <gtest/gtest.h>

#include "script/builtins/script_web_views.h"

namespace {

TEST(WebViewCommandText, ReadsTheWordAndDelimitedParametersIgnoringTheNamesCase) {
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
