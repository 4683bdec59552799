// XPath answers are judged by xmllint --xpath on the same text.
#include "script/builtins/xml_document_builtins.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/log.h"
#include "platform/testing/run_tool.h"
#include "script/builtins/builtin_test_util.h"
#include "script/builtins/sandbox_test_util.h"
#include "script/builtins/script_handles.h"
#include "script/compiler/compiler_test_util.h"
#include "script/record_evaluation.h"
#include "storage/file_test_util.h"

namespace {

// The prices add up to 9.75, items 1 and 3 are of kind a, and only item 3 has a note in the urn:p
// namespace.
constexpr char kShop[] =
    "<?xml version=\"1.0\"?>\n"
    "<shop xmlns:p=\"urn:p\">\n"
    "  <item id=\"1\" kind=\"a\"><name>Tea</name><price>3.5</price></item>\n"
    "  <item id=\"2\" kind=\"b\"><name>Cake &amp; more</name><price>4</price></item>\n"
    "  <item id=\"3\" kind=\"a\"><name>Jam</name><price>2.25</price><p:note>x</p:note></item>\n"
    "</shop>\n";

class XmlDocumentBuiltinsTest : public builtin_test::BuiltinTest {
 protected:
  // Every test here starts with one live document, doc, which the handle counts below include.
  void SetUp() override {
    BuiltinTest::SetUp();
    SetText("shop", kShop);
    Keep("doc", "XmlParseString(shop)");
  }
  const std::vector<std::string>& Logged() const { return mLog.lines(); }
  LogRecorder mLog;
  // xmllint's answer for expression over the shop, in the form the built-in's result shows
  // (booleans as 1 and 0).
  static std::string Xmllint(const std::string& expression) {
    std::optional<std::string> out = RunOracle({"xmllint", "--xpath", expression, WriteOracleInput("shop.xml", kShop)});
    // Returned as text, so a tool that fails shows up as a mismatch in the comparison.
    if (!out) return "<xmllint failed>";
    if (!out->empty() && out->back() == '\n') out->pop_back();  // xmllint's own line end
    if (*out == "true") return "1";
    if (*out == "false") return "0";
    return *out;
  }
};

TEST_F(XmlDocumentBuiltinsTest, DocumentAnswersEqualXmllint) {
  if (!HaveTool("xmllint")) GTEST_SKIP() << "xmllint missing";
  // The list covers numbers, strings and both booleans. In the last one 3.5 and 4 pass the filter,
  // and XPath turns a set into a number by its first node, so the answer is 3.5 * 2 = 7.
  for (const char* expression : {"count(//item)", "sum(//price)", "string(//item[2]/name)",
                                 "//item[@kind='a']/name = 'Jam'", "//item[@kind='b']/name = 'Jam'",
                                 "concat(//item[1]/name, '-', //item[3]/@id)", "//price[. > 3] * 2"}) {
    const std::string quoted = std::string(expression);
    SetText("expr", quoted);
    EXPECT_EQ(Shown("XPathEval(doc, expr)"), Xmllint(expression)) << expression;
  }
}

TEST_F(XmlDocumentBuiltinsTest, NodeSetsCountIndexAndSetTheContextNode) {
  Keep("items", "XPathEval(doc, \"//item\")");
  EXPECT_EQ(Shown("XPathEval(items, \"count\")"), "3");
  // Index 2 becomes 1 inside the built-in, which picks the item whose id is 2.
  EXPECT_EQ(Shown("XPathEval(items, \"string(@id)\", 2)"), "2");
  if (HaveTool("xmllint")) {
    EXPECT_EQ(Shown("XPathEval(items, \"string(name)\", 2)"), Xmllint("string((//item)[2]/name)"));
  }
  // A relative path on the document now starts at the node of the last step.
  EXPECT_EQ(Shown("XPathEval(doc, \"string(price)\")"), "4");
  // A set that selects nothing is still a set.
  Keep("none", "XPathEval(doc, \"//missing\")");
  // The count is answered before the index is checked, so the empty set is no range error here,
  // though "name" on it is one below.
  EXPECT_EQ(Shown("XPathEval(none, \"count\")"), "0");
  // For the three items, index 0 becomes -1 and index 4 becomes 3, both outside 0 to 2. The empty
  // set fails even at the default index.
  ExpectErrors({
      {"XPathEval(items, \"name\", 0)", 23},
      {"XPathEval(items, \"name\", 4)", 23},
      {"XPathEval(none, \"name\")", 23},
      {"XPathEval(doc)", 6},
      {"XPathEval(99, \"a\")", 42},
  });
  // An attribute node as the context, and an invalid expression.
  Keep("ids", "XPathEval(doc, \"//@id\")");
  // The third id is the context, ".." climbs to its item, and the name below that is Jam.
  EXPECT_EQ(Shown("XPathEval(ids, \"string(..//name)\", 3)"), "Jam");
  mLog.Clear();
  EXPECT_EQ(HandleValue("XPathEval(doc, \"//[\")"), 0);
  EXPECT_EQ(Logged(), std::vector<std::string>{"[ERROR] Error: unable to evaluate xpath expression \"//[\"\n"});
  // Freeing the document frees its sets.
  EXPECT_EQ(Error("XmlFree(items)"), 0);
  // The handle is gone after the first free, while doc lives on.
  EXPECT_EQ(Error("XmlFree(items)"), 42);
  EXPECT_EQ(Error("XmlFree(doc)"), 0);
  // none and ids were never freed by themselves; they are unknown because their document left the
  // list.
  ExpectErrors({{"XmlFree(none)", 42}, {"XPathEval(ids, \"count\")", 42}, {"XmlFree(doc)", 42}, {"XmlFree()", 6}});
}

// The prefix declared inside the shop does not reach the XPath context by itself, so p:note is
// found through the list. The two blanks between the entries are skipped as one gap.
TEST_F(XmlDocumentBuiltinsTest, NamespaceListsRegisterPrefixes) {
  SetText("two", "p=urn:p  q=urn:q");
  Keep("ns", "XmlParseString(shop, two)");
  EXPECT_EQ(Shown("XPathEval(ns, \"count(//p:note)\")"), "1");
  const struct {
    const char* list;
    const char* first;
  } bad[] = {
      {"p=urn:p q", "[ERROR] Error: invalid namespaces list format"},
      {"=urn:p", "[ERROR] Error: unable to register NS with prefix=\"\" and href=\"urn:p\""},
  };
  // Each bad list logs twice: first the entry that failed, then the whole list. In the first case
  // p is registered before q turns out to have no equals sign.
  for (const auto& c : bad) {
    mLog.Clear();
    SetText("list", c.list);
    EXPECT_EQ(HandleValue("XmlParseString(shop, list)"), 0) << c.list;
    EXPECT_EQ(Logged(), (std::vector<std::string>{
                            c.first, "[ERROR] Error: failed to register namespaces list \"" + std::string(c.list) + "\"\n"}));
  }
  // These are doc and ns; the two refused lists left no document behind.
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kXml), 2u);
}

TEST_F(XmlDocumentBuiltinsTest, UnreadableTextGivesNullAndWrongCallsTheirErrors) {
  // Mismatched tags, an empty text and an undeclared entity fail alike, with one log line each.
  for (const char* text : {"<a><b></a>", "", "<a>&x;</a>"}) {
    mLog.Clear();
    SetText("bad", text);
    EXPECT_EQ(HandleValue("XmlParseString(bad)"), 0) << text;
    EXPECT_EQ(Logged(), std::vector<std::string>{"[ERROR] Error: unable to parse XML"}) << text;
  }
  // XmlParseFile(12) fails on its type before any file access is checked.
  ExpectErrors({{"XmlParseString(12)", 17}, {"XmlParseString()", 6}, {"XmlParseFile(12)", 17}});
  gNoSideEffects = 1;
  ExpectErrors({{"XmlParseString(shop)", 48}, {"XPathEval(doc, \"1\")", 48}});
  // The flag is global and would refuse the parses of later tests if left set.
  gNoSideEffects = 0;
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kXml), 1u);
}

TEST_F(XmlDocumentBuiltinsTest, TheTenthLiveDocumentLogsEachTimeTheCountReachesIt) {
  // With doc from SetUp these make nine, one short of the warning.
  for (int i = 0; i < 8; ++i) Keep(("d" + std::to_string(i)).c_str(), "XmlParseString(shop)");
  EXPECT_TRUE(Logged().empty());
  Keep("tenth", "XmlParseString(shop)");
  EXPECT_EQ(Logged(), std::vector<std::string>{"[ERROR] Excessive unfreed LibXML handles in script ''"});
  // Back to nine, so the next parse reaches ten again and logs a second line.
  EXPECT_EQ(Error("XmlFree(tenth)"), 0);
  Keep("again", "XmlParseString(shop)");
  EXPECT_EQ(Logged().size(), 2u);
}

class XmlParseFileTest : public script_test::ScriptTest {
 protected:
  sandbox_test::SandboxFolders f;
};

TEST_F(XmlParseFileTest, ReadsFilesInsideTheSandboxOnly) {
  // Both folders get the same text, so only the location can decide the outcome. The temporary
  // streams close at the end of their statements, before the script reads.
  std::ofstream(f.safe + "/shop.xml") << kShop;
  std::ofstream(f.outside + "/shop.xml") << kShop;
  ASSERT_EQ(Compile("on main(path)\n"
                    " let d = XmlParseFile(path)\n"
                    " let n = XPathEval(d, \"count(//item)\")\n"
                    " XmlFree(d)\n"
                    " return n\n"
                    "end\n"),
            "");
  std::vector<ScriptValue> inside(1), outside(1);
  inside[0].SetText(f.safe + "/shop.xml");
  outside[0].SetText(f.outside + "/shop.xml");
  EXPECT_EQ(Call("main", std::move(inside)), "3");
  EXPECT_EQ(Call("main", std::move(outside)), "error 24");
  // The script frees the document it opened, and the refused call fails before a handle is made.
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kXml), 0u);
}

}  // namespace
