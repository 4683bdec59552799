// Document links taken apart, with a credential store of fixed entries.
#include "server/document_url.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

std::string Stored(const std::string& service, const std::string& account) {
  static const std::map<std::string, std::string> store = {
      {"Books @ srv|anna", "STOREDPW"},
      {"Brantovale Now|me@x.org:pw", "CLOUDPW"},
  };
  const auto found = store.find(service + "|" + account);
  return found == store.end() ? std::string() : found->second;
}

TEST(DocumentURLTest, Forms) {
  struct Case {
    std::string text;
    std::string user, password, host;
    int port;  // -1: none given
    std::string path;
    bool tls, activation;
  } cases[] = {
      {"brantovale://srv:6700?doc=Books", "", "", "srv", 6700, "Books", false, false},
      {"brantovale://ssl/srv:6700?doc=Books", "", "", "srv", 6700, "Books", true, false},
      {"brantovale://anna:secret@srv:6700?doc=Books", "anna", "SECRET", "srv", 6700, "Books", false, false},
      // Without a password in the link it comes from the store under "document @ host".
      {"brantovale://anna@srv?doc=Books", "anna", "STOREDPW", "srv", -1, "Books", false, false},
      // An "@" after "?doc=" belongs to the document name.
      {"brantovale://srv?doc=me@home", "", "", "srv", -1, "me@home", false, false},
      {"brantovale://[fe80::1]:6674?doc=B", "", "", "fe80::1", 6674, "B", false, false},
      {"brantovale://srv/?doc=B%20C", "", "", "srv", -1, "B C", false, false},
      {"srv:6674", "", "", "srv", 6674, "", false, false},
      // The short form names the document after the "/".
      {"brantovale://anna@127.0.0.1:7001/Books", "anna", "", "127.0.0.1", 7001, "Books", false, false},
      {"brantovale://srv/My%20Books", "", "", "srv", -1, "My Books", false, false},
      {"brantovale://now/me@x.org:pw/My%20Books", "me@x.org", "pw", "", -1, "My Books", true, false},
      {"brantovale://act/me@x.org:pw/B", "me@x.org", "pw", "", -1, "B", true, true},
      // A cloud link without "/" is not split at ":"; the store gives the password.
      {"brantovale://now/me@x.org:pw", "me@x.org:pw", "CLOUDPW", "", -1, "", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const DocumentURL url = ParseDocumentURL(c.text, &Stored);
    EXPECT_EQ(url.userName, c.user);
    EXPECT_EQ(url.password, c.password);
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.hasPort, c.port >= 0);
    if (c.port >= 0) {
      EXPECT_EQ(url.port, c.port);
    }
    EXPECT_EQ(url.path, c.path);
    EXPECT_EQ(url.tls, c.tls);
    EXPECT_EQ(url.activation, c.activation);
  }
}

TEST(DocumentURLTest, Lengths) {
  const std::string longUser(70, 'u');
  // Without "?" the user name is not cut; with a query it is cut to 63 bytes.
  EXPECT_EQ(ParseDocumentURL("brantovale://" + longUser + "@srv").userName.size(), 70u);
  EXPECT_EQ(ParseDocumentURL("brantovale://" + longUser + "@srv?doc=B").userName.size(), 63u);
  EXPECT_EQ(ParseDocumentURL("brantovale://" + std::string(80, 'h')).host.size(), 63u);
  // A "%" without two hexadecimal digits stays as it is.
  EXPECT_EQ(PercentDecode("a%2"), "a%2");
  EXPECT_EQ(PercentDecode("%zz%41"), "%zzA");
}

}  // namespace
