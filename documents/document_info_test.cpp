#include "documents/document_info.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DocumentInfo, CommandLineSecretsAreMasked) {
  struct Case {
    std::vector<std::string> arguments;
    const char* shown;
  };
  const Case cases[] = {
      {{"brantovale", "-u", "fred:hunter2", "-x"}, "brantovale -u fred:*** -x"},
      {{"brantovale", "-ufred:hunter2"}, "brantovale -ufred:***"},
      {{"open", "file=a.brantovale", "pass=hunter2", "docpass=x"}, "open file=a.brantovale pass=*** docpass=***"},
      {{"open", "LOGIN=fred:hunter2", "Password=x"}, "open LOGIN=fred:*** Password=***"},
      {{"brantovale", "brantovale://fred:hunter2@host/Books"}, "brantovale brantovale://fred:***@host/Books"},
      {{"brantovale", "-e", "version", "brantovale://host/Books"}, "brantovale -e version brantovale://host/Books"},
  };
  for (const Case& c : cases) EXPECT_EQ(MaskCommandLineSecrets(c.arguments), c.shown);
}

TEST(DocumentInfo, WithoutADocumentTheTextSaysSo) {
  const std::string text = GetDocumentInfoText("Brantovale 9.2.3");
  EXPECT_EQ(text.rfind("OS version: ", 0), 0u);
  EXPECT_NE(text.find("Application version: Brantovale 9.2.3\r\n"), std::string::npos);
  EXPECT_NE(text.find("No document open\r\n"), std::string::npos);
  EXPECT_EQ(text.find("Document path:"), std::string::npos);
  EXPECT_NE(text.find("\rBinary is x86_64\r"), std::string::npos);
  EXPECT_NE(text.find("\r\nMemory Load: "), std::string::npos);
}

}  // namespace
