// Product links: the domain of an auth link, an auth link handed to the handlers of the
// loaded scripts on the main loop's next round, and the bare links that do nothing.
#include "app/product_links.h"

#include <gtest/gtest.h>

#include "foundation/helper_script.h"
#include "foundation/pstring.h"
#include "platform/ui_port.h"
#include "script/builtins/builtin_table.h"
#include "script/compiler/native_helper_script.h"
#include "script/compiler/script_host_services.h"
#include "script/compiler/script_name_tables.h"
#include "script/parser.h"
#include "script/parser_test_util.h"
#include "ui/framework/application.h"

TEST(ProductLinksTest, TheDomainOfAnAuthLink) {
  const std::pair<const char*, const char*> cases[] = {
      {"brantovale://auth/bank/callback?code=7", "bank"},
      {"brantovale://auth/bank", "nodomain"},
      {"brantovale://auth/", "nodomain"},
      {"brantovale://auth/brantovale://auth/bank/x", "bank"},  // every prefix goes
  };
  for (const auto& [link, domain] : cases) EXPECT_EQ(AuthURLDomain(link), domain) << link;
}

TEST(ProductLinksTest, AnAuthLinkCallsTheHandlerOfEachScriptThatHasItOnTheNextRound) {
  InstallBuiltinFunctions();
  const StTestParser parser;
  InitScriptNameTables();
  NativeHelperScript head;
  MHelperScript* const oldHead = gHelperScript;
  gHelperScript = &head;
  Str255 bank, other;
  StringToPStr("Bank", bank);
  StringToPStr("Other", other);
  ASSERT_TRUE(head.LoadScript(bank, "on ProcessAuthURL_bank(link)\n  Alert(link)\nend\n", true, false, 0, false, false));
  ASSERT_TRUE(head.LoadScript(other, "on ProcessAuthURL_shop(link)\n  Alert(link)\nend\n", true, false, 0, false, false));
  CApplication* const oldApplication = gApplication;
  {
    CApplication application;
    gApplication = &application;
    TheHeadlessUIPort().Reset();
    const std::string link = "brantovale://auth/bank/callback?code=7";
    EXPECT_TRUE(OpenProductLink(link));
    EXPECT_TRUE(TheHeadlessUIPort().Alerts().empty()) << "called at once";
    EXPECT_EQ(application.RunChores(), 1);
    ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
    EXPECT_NE(TheHeadlessUIPort().Alerts()[0].message.find(link), std::string::npos);
    // No script has the handler of this domain: nothing is posted.
    EXPECT_FALSE(OpenProductLink("brantovale://auth/post/x"));
    EXPECT_EQ(application.RunChores(), 0);
    // The bare links do nothing, not even try a server.
    EXPECT_FALSE(OpenProductLink("brantovale://"));
    EXPECT_FALSE(OpenProductLink("brantovale:///"));
    EXPECT_EQ(application.RunChores(), 0);
  }
  gApplication = oldApplication;
  head.DisposeScripts();
  gHelperScript = oldHead;
}
