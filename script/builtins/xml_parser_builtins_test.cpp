/*
 * Runs small compiled scripts against the stream parser and compares the event text their handlers
 * build up. Most scripts return the parse status joined to the events, so one string shows both.
 * Handle counts taken afterwards show whether parsers were released.
 */
#include "script/builtins/xml_parser_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/builtins/script_handles.h"
#include "script/compiler/compiler_test_util.h"

namespace {

// Handlers that write every event into the property seen; main(xml, pieces, final) feeds the
// text in that many pieces and answers the statuses and the events.
constexpr char kRecorder[] =
    "property seen = \"\"\n"
    "on st(name, attrs)\n"
    " let seen += \"<\" + name\n"
    " foreach k in array attrs\n"
    "  let seen += \" \" + k + \"=\" + attrs[k]\n"
    " endfor\n"
    " let seen += \">\"\n"
    "end\n"
    "on en(name)\n"
    " let seen += \"</\" + name + \">\"\n"
    "end\n"
    "on tx(text)\n"
    " let seen += \"[\" + text + \"]\"\n"
    "end\n"
    "on main(xml, pieces, final)\n"
    " let seen = \"\"\n"
    " let p = XML_ParserCreate()\n"
    " XML_SetElementHandler(p, \"st\", \"en\")\n"
    " XML_SetCharacterDataHandler(p, \"tx\")\n"
    " let status = \"\"\n"
    " let size = Int(Length(xml) / pieces)\n"
    " let i = 0\n"
    " while i < pieces\n"
    "  if final and i = pieces - 1\n"
    "   let status += XML_Parse(p, Mid(xml, i * size + 1, 100000), 1)\n"
    "  else\n"
    "   let status += XML_Parse(p, Mid(xml, i * size + 1, size))\n"
    "  endif\n"
    "  let i += 1\n"
    " endwhile\n"
    " XML_Free(p)\n"
    " return status + \"|\" + seen\n"
    "end\n";

class XmlParserBuiltinsTest : public script_test::ScriptTest {
 protected:
  // Splits xml into equal pieces, the last taking the remainder. The answer holds one status digit
  // per piece, a bar, then the events.
  std::string Run(const std::string& xml, int pieces, bool final) {
    std::vector<ScriptValue> args(3);
    args[0].SetText(xml);
    args[1].SetNumber(pieces);
    args[2].SetNumber(final ? 1 : 0);
    return Call("main", std::move(args));
  }
};

// The three-piece run has 32 characters, so size is Int(32 / 3) = 10 and the pieces are
// "<root><chi", "ld>text</c" and "hild></root>". Both child tags are split while the text stays
// whole, and substr(4) drops "111|".
TEST_F(XmlParserBuiltinsTest, DeliversStartsEndsAndTextInDocumentOrder) {
  ASSERT_EQ(Compile(kRecorder), "");
  EXPECT_EQ(Run("<a x=\"1\" y=\"2\">hi<b/></a>", 1, true), "1|<a x=1 y=2>[hi]<b></b></a>");
  // Pieces that split names give the same events.
  EXPECT_EQ(Run("<root><child>text</child></root>", 3, true).substr(4),
            "<root><child>[text]</child></root>");
  // Not final: an unclosed root is no error yet.
  EXPECT_EQ(Run("<a><b>", 1, false), "1|<a><b>");
  // The end tag does not match the open b, so the status is 0; the events delivered before the
  // error are not compared.
  EXPECT_EQ(Run("<a><b></a>", 1, true).substr(0, 2), "0|");
  // main frees its parser after a failed parse too.
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kExpat), 0u);
}

TEST_F(XmlParserBuiltinsTest, AFailingHandlerIsDroppedAndAMissingOneIgnored) {
  // XML_Free(0) makes st fail after it has written its text.
  ASSERT_EQ(Compile("property seen = \"\"\n"
                    "on st(name, attrs)\n"
                    " let seen += \"<\" + name\n"
                    " XML_Free(0)\n"
                    "end\n"
                    "on en(name)\n"
                    " let seen += \"/\" + name\n"
                    "end\n"
                    "on main(xml)\n"
                    " let p = XML_ParserCreate()\n"
                    " XML_SetElementHandler(p, \"st\", \"en\")\n"
                    " XML_SetCharacterDataHandler(p, \"nosuchhandler\")\n"
                    " let status = XML_Parse(p, xml, 1)\n"
                    " XML_Free(p)\n"
                    " return status + \"|\" + seen\n"
                    "end\n"),
            "");
  std::vector<ScriptValue> args(1);
  args[0].SetText("<a><b>t</b></a>");
  // st writes "<a" and is dropped, so b's start adds nothing; the text goes to a handler that does
  // not exist; the end handler still adds "/b" and "/a".
  EXPECT_EQ(Call("main", std::move(args)), "1|<a/b/a");
}

// In the names script, a status of 1 plus called, set to 1 by the handler with 63 letters, gives
// 2. Had the 70-letter name not been cut, that handler would not have run and the sum would be 1.
TEST_F(XmlParserBuiltinsTest, HandlesAreCheckedAndAParserCannotBeFreedWhileItParses) {
  ASSERT_EQ(Compile("property p = 0\n"
                    "property called = 0\n"
                    "on st(name, attrs)\n"
                    " XML_Free(p)\n"
                    "end\n"
                    "on freeing\n"
                    " let p = XML_ParserCreate()\n"
                    " XML_SetElementHandler(p, \"st\", \"\")\n"
                    " return XML_Parse(p, \"<a/>\", 1)\n"
                    "end\n"
                    "on twice\n"
                    " let q = XML_ParserCreate()\n"
                    " XML_Free(q)\n"
                    " XML_Free(q)\n"
                    "end\n"
                    "on counts\n"
                    " XML_SetElementHandler(XML_ParserCreate(), \"a\")\n"
                    "end\n"
                    "on names\n"
                    " let q = XML_ParserCreate()\n"
                    " XML_SetElementHandler(q, \"" +
                    std::string(70, 'h') +
                    "\", \"\")\n"
                    " let status = XML_Parse(q, \"<a/>\", 1)\n"
                    " return status + called\n"
                    "end\n" +
                    "on " + std::string(63, 'h') + "(name, attrs)\n"
                    " let called = 1\n"
                    "end\n"),
            "");
  // The handler's refused XML_Free fails the handler, which is dropped; parsing goes on.
  EXPECT_EQ(Call("freeing"), "1");
  // The parser of freeing is still alive, which shows that the free inside its handler was
  // refused. Counted before the later scripts create parsers of their own.
  EXPECT_EQ(ScriptHandleCount(ScriptHandleFamily::kExpat), 1u);
  // The first free removes the handle, so the second finds no object.
  EXPECT_EQ(Call("twice"), "error 42");
  // Two arguments are given where exactly three are required.
  EXPECT_EQ(Call("counts"), "error 6");
  // Of a 70-byte name the first 63 bytes name the handler.
  EXPECT_EQ(Call("names"), "2");
}

}  // namespace
