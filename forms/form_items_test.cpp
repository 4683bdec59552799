// Items printed onto a spool canvas: the spool document is read back as text (its
// elements) and through the spool reader (the links a preview would follow).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "forms/form_layout_test_util.h"
#include "forms/list_item.h"
#include "output/barcodes.h"
#include "foundation/num_formatter.h"
#include "foundation/pstring.h"
#include "output/canvas.h"
#include "output/spool_reader.h"
#include "script/error_codes.h"
#include "script/identifier.h"
#include "script/name_table.h"
#include "script/parser_test_util.h"
#include "storage/xml_writer.h"

namespace {

using form_test::SampleLayout;

// The elements of a spool document, one a line as the writer indents them.
struct Element {
  // line holds the match from the opening "<" to the end of its line, so it may contain more than
  // the element itself; text stays empty when the closing tag is not on the same line.
  std::string name, line, text;
  // A missing attribute reads as "-", which lets a test expect absence in the same table column as
  // a value. The space before the name in the pattern keeps a short name such as "l" from matching
  // the tail of a longer one.
  std::string Attribute(const std::string& attribute) const {
    std::smatch match;
    const std::regex pattern(" " + attribute + "=\"([^\"]*)\"");
    return std::regex_search(line, match, pattern) ? match[1].str() : std::string("-");
  }
};

// The character class after the name ends it, so "line" does not pick up an element whose name
// merely starts that way, and the "<" keeps "text" from matching "wrapped_text". A match swallows
// the rest of its line: a second element of the same name on that line would not be counted.
// Results come in document order.
std::vector<Element> Elements(const std::string& xml, const std::string& name) {
  std::vector<Element> found;
  const std::regex pattern("<" + name + "[ >/][^\n]*");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), pattern); it != std::sregex_iterator(); ++it) {
    Element element{name, it->str(), ""};
    const std::size_t open = element.line.find('>');
    const std::size_t close = element.line.find("</" + name);
    if (close != std::string::npos) element.text = element.line.substr(open + 1, close - open - 1);
    found.push_back(element);
  }
  return found;
}

class FormItemPrintTest : public ParserStateTest {
 protected:
  void SetUp() override {
    ParserStateTest::SetUp();
    StartNumFormatter();
    // The form's names go into a table of their own, made on gNameTable after the base class has
    // set up its state.
    names = new CNameTable(gNameTable, "form");
    Define("Amount", 5);
    DefineText("OurRef", "INV1");
    auto writer = std::make_unique<XMLWriter>(nullptr, true, true, true);
    // The capture has to be set before the writer is moved into the canvas, since the pointer is
    // empty afterwards. From then on xml grows as items print, and tests rely on that to cut out
    // what one Print call added.
    writer->capture = &xml;
    // The first rectangle is 612 by 792 and reaches 18 beyond the second on every side.
    canvas.BeginSpoolDocument(Rect{-18, -18, 594, 774}, Rect{0, 0, 576, 756}, std::move(writer));
    canvas.BeginCanvasPage();
    // The context points at members of the fixture, so fonts added to the layout later are seen by
    // the items without filling it again.
    context = FormPrintContext{&canvas, &layout.fonts, names, 1};
  }
  void TearDown() override {
    // The reverse order of SetUp: the table built on gNameTable goes first, then the base class
    // takes down its own state.
    names->DisposeAll();
    ParserStateTest::TearDown();
  }
  // Names and text values are kept as Pascal strings, hence the conversion into a Str255 before
  // the identifier is made.
  void Define(const char* name, double number) {
    Str255 pname;
    CToPStr(name, pname);
    names->Insert(NewIdentifier(pname, kValueNumber, number));
  }
  void DefineText(const char* name, const char* text) {
    Str255 pname, value;
    CToPStr(name, pname);
    CToPStr(text, value);
    names->Insert(NewIdentifier(pname, kValueText, value));
  }
  void DefineDate(const char* name, Date1904 date) {
    Str255 pname;
    CToPStr(name, pname);
    names->Insert(NewIdentifier(pname, kValueDate, double(date)));
  }
  // Closes the page and then the output, so it belongs after the last Print of a test and is
  // called once. The reference returned is the fixture's own xml, which stays valid until the test
  // ends.
  const std::string& Finish() {
    canvas.EndCanvasPage();
    canvas.EndCanvasOutput();
    return xml;
  }
  // Both indexes count from 0, while Print's objectNumber and the context's section count from 1:
  // Item(0, 2) is printed as object 3.
  CFormItem& Item(std::size_t section, std::size_t index) { return *layout.sections[section][index]; }
  // The sample's list at rect with a heading row of heading and n left-aligned columns of
  // width, wrapping or not, on a new page.
  CListItem& SampleList(const Rect& rect, std::int16_t heading, std::size_t n, std::int16_t width, bool wrap) {
    // The cast is unchecked and depends on the third item of the sample's second section being a
    // list.
    auto& list = static_cast<CListItem&>(Item(1, 2));
    list.rect = rect;
    list.headingHeight = heading;
    // Resizing keeps the sample's columns that remain, with whatever they held; the loop below
    // resets just their wrap flag, width and alignment.
    list.columns.resize(n);
    for (CListColumn& column : list.columns) {
      column.flags = wrap ? 0x1 : 0;
      column.width = width;
      column.alignment = kAlignLeft;
    }
    // Comes after the geometry is set, so that the page starts with the new rectangle, heading and
    // columns.
    list.StartPage();
    return list;
  }

  // GoogleTest builds a new fixture for each test, so items changed by one test are back in their
  // sample state in the next.
  FormLayout layout = SampleLayout();
  CNameTable* names = nullptr;
  MCanvas canvas;
  std::string xml;
  FormPrintContext context;
};

TEST_F(FormItemPrintTest, RectangleDrawsShadowFillAndBorderWithLinkAndTips) {
  // The origin is moved before printing, so the coordinates expected below include the shift; the
  // shape and its link both come out with a left of 5.
  canvas.SetOrigin(5, 5);
  Item(0, 0).Print(1, context);
  const std::string& spool = Finish();
  const std::size_t link = spool.find("<link"), layer = spool.find("<transparencylayer");
  const std::size_t fill = spool.find("fill=\"yes\""), stroke = spool.find("stroke=\"yes\"");
  // Checking fill and stroke is enough. A failed find gives npos, the largest value, so once fill
  // is known to be found the chain of "less than" below can hold only if link and layer were found
  // too. A missing stroke would slip through that chain, hence its own check.
  ASSERT_NE(fill, std::string::npos) << spool;
  ASSERT_NE(stroke, std::string::npos) << spool;
  EXPECT_TRUE(link < layer && layer < fill && fill < stroke) << spool;
  const std::vector<Element> rounds = Elements(spool, "roundrect");
  // Two shapes, because the fill and the border are written as separate elements. The assertion
  // stops the test before an element that is not there is indexed.
  ASSERT_EQ(rounds.size(), 2u) << spool;
  EXPECT_EQ(rounds[0].Attribute("radius"), "6");
  EXPECT_EQ(rounds[0].Attribute("l"), "5");
  EXPECT_EQ(rounds[0].Attribute("b"), "115");

  std::vector<CHotRect> hot;
  std::string error;
  ASSERT_TRUE(PlaySpoolDocument(spool, SpoolPlayback{nullptr, 0, &hot, nullptr}, &error)) << error;
  ASSERT_EQ(hot.size(), 1u);
  EXPECT_EQ(hot[0].target, "http://example.com/inv") << "trailing spaces dropped";
  EXPECT_EQ(hot[0].tip, "Tip INV1") << "the tooltip's expression evaluated";
  EXPECT_EQ(hot[0].clickCoach, "Click me");
  EXPECT_EQ(hot[0].key, 'k');
  EXPECT_EQ(hot[0].rect.left, 5);
  EXPECT_EQ(hot[0].rect.top, 15);
  EXPECT_EQ(hot[0].rect.right, 195);
}

// The fill depends on its opacity alone. The border needs three things at once: a line style other
// than kNoBorder, a pen width above 0 and a border opacity above 0; three of the cases take away
// one of them each, and the last case draws nothing.
TEST_F(FormItemPrintTest, RectangleDrawsOnlyWhatItsOpacitiesAndPenCallFor) {
  struct Case {
    std::uint8_t fillOpacity;
    std::int8_t lineStyle;
    float penWidth;
    std::uint8_t borderOpacity;
    bool fill, stroke;
  } cases[] = {
      {0, kSolidLine, 1, 100, false, true},  {50, kNoBorder, 1, 100, true, false}, {50, kSolidLine, 0, 100, true, false},
      {50, kSolidLine, 1, 0, true, false},   {0, kNoBorder, 1, 100, false, false},
  };
  for (const Case& c : cases) {
    CRectItem box;
    box.rect = {30, 40, 10, 20};  // normalised before drawing
    box.fillOpacity = c.fillOpacity;
    box.lineStyle = c.lineStyle;
    box.penWidth = c.penWidth;
    box.borderOpacity = c.borderOpacity;
    // The writer appends to xml while the item prints, so the text past this length is what this
    // one case drew.
    const std::size_t before = xml.size();
    box.Print(1, context);
    const std::string drawn = xml.substr(before);
    EXPECT_EQ(drawn.find("fill=\"yes\"") != std::string::npos, c.fill) << drawn;
    EXPECT_EQ(drawn.find("stroke=\"yes\"") != std::string::npos, c.stroke) << drawn;
    if (c.fill) {
      // The corners stored as 30, 40, 10, 20 come out swapped into order: left 10, top 20, right
      // 30, bottom 40.
      EXPECT_NE(drawn.find("l=\"10\" t=\"20\" r=\"30\" b=\"40\""), std::string::npos) << drawn;
    }
  }
  Finish();
}

// The end points are (10, 50) and (110, 20), and the element runs from the second to the first:
// l=110, t=20, r=10, b=50, not put in order. A head at the "end" therefore sits at (10, 50), the
// first end point, and doubleArrow alone puts one at (110, 20).
TEST_F(FormItemPrintTest, LineRunsFromSecondEndPointWithHeadsWhereItsArrowsSay) {
  struct Case {
    std::uint8_t arrow, doubleArrow;
    const char* heads;
  } cases[] = {{1, 0, "end"}, {1, 1, "both"}, {0, 1, "start"}, {0, 0, "-"}};
  for (const Case& c : cases) {
    CLineItem line;
    line.SetEndPoints(10, 50, 110, 20);
    line.arrow = c.arrow;
    line.doubleArrow = c.doubleArrow;
    line.Print(1, context);
  }
  // A line without a border style writes no element: five lines are printed and four are expected,
  // which also keeps the index into cases in step.
  CLineItem hidden;
  hidden.SetEndPoints(0, 0, 5, 5);
  hidden.lineStyle = kNoBorder;
  hidden.Print(1, context);
  const std::vector<Element> lines = Elements(Finish(), "line");
  ASSERT_EQ(lines.size(), 4u) << xml;
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(lines[i].Attribute("arrow"), cases[i].heads) << lines[i].line;
    EXPECT_EQ(lines[i].Attribute("l"), "110");
    EXPECT_EQ(lines[i].Attribute("t"), "20");
    EXPECT_EQ(lines[i].Attribute("r"), "10");
    EXPECT_EQ(lines[i].Attribute("b"), "50");
  }
}

TEST_F(FormItemPrintTest, TextsExpandTheirExpressions) {
  // With Amount at 5, the guillemets and the "<<" ">>" pairs each enclose an expression inside
  // plain text, while a leading "=" makes the whole text one: 5 * 2 gives 10, 5 + 1 gives 6. The
  // first literal is split after \xAB because the "A" of Amount is a hex digit and would be read
  // as part of the escape.
  struct Case {
    const char* text;
    const char* printed;
  } cases[] = {
      {"Total: \xC2\xAB" "Amount * 2\xC2\xBB", "Total: 10"},
      {"Ref <<OurRef>>, <<Amount>>", "Ref INV1, 5"},
      {"=Amount + 1", "6"},
      {"Plain", "Plain"},
  };
  auto& text = static_cast<CTextItem&>(Item(0, 2));
  for (const Case& c : cases) {
    text.text = c.text;
    text.Print(3, context);
  }
  const std::string& spool = Finish();
  const std::vector<Element> drawn = Elements(spool, "wrapped_text");
  ASSERT_EQ(drawn.size(), std::size(cases)) << spool;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].text, cases[i].printed);
    EXPECT_EQ(drawn[i].Attribute("align"), "C");
  }
  EXPECT_NE(spool.find("font=\"DejaVu Serif\" size=\"14\" style=\"1\""), std::string::npos) << spool;
  EXPECT_EQ(Elements(spool, "rect").size() + Elements(spool, "roundrect").size(), 0u) << "no fill, no border";
}

TEST_F(FormItemPrintTest, FieldsPrintTheirVariablesFormatted) {
  auto& field = static_cast<CFieldItem&>(Item(0, 3));
  Str255 expected;
  // The expected text comes from the same formatter and format number, so the test does not depend
  // on how that format writes 1234.5.
  StartNumFormatter().FormatNumber(1, 1234.5, expected);
  Define("GrandTotal", 1234.5);
  field.Print(4, context);  // right aligned: decimal-aligned with the format's tail
  field.alignment = kAlignLeft;
  field.Print(4, context);
  const std::vector<Element> texts = Elements(Finish(), "text");
  ASSERT_EQ(texts.size(), 2u) << xml;
  EXPECT_EQ(texts[0].text, PStrToString(expected));
  EXPECT_EQ(texts[0].Attribute("align"), "D");
  EXPECT_EQ(texts[0].Attribute("format"), DecimalAlignTail(1));
  EXPECT_EQ(texts[1].Attribute("align"), "L");
  EXPECT_EQ(texts[1].Attribute("format"), "-");
  EXPECT_TRUE(canvas.mDecimalAlignSample.empty()) << "the canvas's template is put back";
}

TEST_F(FormItemPrintTest, FieldValuesByKindAndName) {
  // The name a field without one looks up: section, underscore, object number. Section 1 printed
  // as object 3 gives "1_3".
  DefineText("1_3", "third");
  DefineText("Lines", "one\ntwo");
  DefineDate("NoDate", 0);
  // An undefined name prints the error's text rather than nothing, yet "Running" is just as
  // undefined and prints 15, because alwaysCalculate evaluates its expression (5 * 3). A date of 0
  // draws no text at all, marked by "-" as the element.
  struct Case {
    const char* name;
    const char* expression;
    std::uint8_t wrap, alwaysCalculate;
    const char* element;
    std::string printed;
  } cases[] = {
      {"", "", 0, 0, "text", "third"},  // object 3 of section 1
      {"Missing", "", 0, 0, "text", std::string(ScriptErrorText(kFieldVariableMissing))},
      {"Lines", "", 1, 0, "wrapped_text", "one\rtwo"},
      {"Lines", "", 0, 0, "text", "one\ntwo"},
      {"NoDate", "", 0, 0, "-", ""},
      {"Running", "Amount * 3", 0, 1, "text", "15"},
  };
  for (const Case& c : cases) {
    CFieldItem field;
    field.rect = {0, 0, 100, 30};
    // Without fill and border the output of a case is down to its text.
    field.fillOpacity = 0;
    field.lineStyle = kNoBorder;
    // Set by hand here, as no form printer runs; the lookup of an unnamed field needs it.
    field.section = 1;
    field.name = c.name;
    field.expression = c.expression;
    field.wrap = c.wrap;
    field.alwaysCalculate = c.alwaysCalculate;
    const std::size_t before = xml.size();
    field.Print(3, context);
    const std::string drawn = xml.substr(before);
    if (std::string(c.element) == "-") {
      // Looking for the bare word "text" rules out "wrapped_text" as well.
      EXPECT_EQ(drawn.find("text"), std::string::npos) << c.name << drawn;
      continue;
    }
    const std::vector<Element> found = Elements(drawn, c.element);
    ASSERT_EQ(found.size(), 1u) << c.name << drawn;
    // A value with a line break may run past the line that Elements captured, leaving its text
    // empty, so the start of the value is looked for in the whole line. A value shorter than three
    // characters, such as "15", is compared entire.
    EXPECT_NE(found[0].line.find(c.printed.substr(0, 3)), std::string::npos) << c.name << drawn;
  }
  Finish();
}

// A picture names its built-in picture; a list prints its frame (inside its insets while
// printing) and its heading row, the headings' expressions expanded, without rows of its
// own (the form printer draws those).
TEST_F(FormItemPrintTest, PicturesNameTheirBuiltInAndListsTheirHeadings) {
  // The heading "Item 3" expected below takes its number from this value.
  Define("Page", 3);
  Item(1, 1).Print(2, context);
  auto& list = static_cast<CListItem&>(Item(1, 2));
  // The inset is part of the expected frame, whose top is 204.
  list.printTopInset = 4;
  list.Print(3, context);
  const std::string& spool = Finish();
  const std::vector<Element> builtins = Elements(spool, "builtin");
  ASSERT_EQ(builtins.size(), 1u) << spool;
  EXPECT_EQ(builtins[0].text, "logo");
  EXPECT_EQ(builtins[0].Attribute("r"), "500");
  EXPECT_NE(spool.find("l=\"10\" t=\"204\" r=\"500\" b=\"600\""), std::string::npos) << "the frame: " << spool;
  std::vector<std::string> headings;
  // Headings are gathered by element kind, wrapped ones first, so the expected order is not
  // necessarily their order across the list. Comparing the whole vector also shows that no cell
  // text was drawn.
  for (const char* element : {"wrapped_text", "text"}) {
    for (const Element& found : Elements(spool, element)) headings.push_back(found.text);
  }
  EXPECT_EQ(headings, (std::vector<std::string>{"Item 3", "Amount"})) << spool;
}

}  // namespace

namespace {

// The box spans 10 to 100 both ways with a pen of 1 and handles of half-size 3. Unfilled, h = 11
// still hits the border but 12 and 5 miss; filled, even (102, 102) just outside the corner counts.
// At (100, 100) the answer is 6 when the box is selected and plain 1 when it is not.
TEST(FormItemHitTest, RectanglesByFillPenAndHandles) {
  struct Case {
    std::int32_t h, v;
    std::uint8_t fillOpacity;
    bool selected;
    std::int16_t hit;
  } cases[] = {
      {50, 50, 100, false, 1},  {50, 50, 0, false, 0},  {11, 50, 0, false, 1},  {5, 50, 0, false, 0},
      // Stored right-to-left and bottom-to-top (dragged out that way): the handles follow
      // the stored corners.
      {10, 10, 0, true, 2},     {100, 100, 0, true, 6},  {10, 100, 0, true, 10}, {100, 10, 0, true, 14},
      {12, 50, 0, false, 0},    {102, 102, 100, false, 1},
      {100, 100, 0, false, 1},  {200, 200, 100, false, 0},
  };
  for (const Case& c : cases) {
    CRectItem box;
    box.rect = {100, 100, 10, 10};
    box.fillOpacity = c.fillOpacity;
    box.selected = c.selected;
    EXPECT_EQ(box.HitTest(c.h, c.v, 3), c.hit) << c.h << "," << c.v;
    EXPECT_EQ(box.rect, (Rect{100, 100, 10, 10})) << "the hit test leaves the bounds as stored";
  }
  CFieldItem field;  // the whole box of a field counts, filled or not
  field.rect = {10, 10, 100, 100};
  field.fillOpacity = 0;
  EXPECT_EQ(field.HitTest(50, 50, 3), 1);
}

// A list's cells become lines of its columns: words break after the last space or hyphen
// that fits (a word longer than the column after its last character that fits), a line
// end ends a line, a column that does not wrap keeps its first line only, an empty cell is
// one empty line, and a row evens out with one-line cells on its last line.
TEST_F(FormItemPrintTest, ListCellsBreakIntoLinesAndRowsEvenOut) {
  auto& list = static_cast<CListItem&>(Item(1, 2));
  list.font = 1;
  list.size = 10;
  // BreakLine and the width helper measure with the canvas's current font, so it must be the
  // list's font and size before either is used. Widths taken from the font keep the cases
  // independent of its metrics.
  canvas.CreateFont(layout.FontName(1).c_str(), 10, 0);
  const auto width = [&](const char* text) { return std::int32_t(canvas.TextWidth(text, std::int32_t(std::strlen(text)))); };

  // consumed counts what the line used up, including what it does not show: "one two " is 8
  // characters though the line drops the space, and "a\nb" uses 2 with the line end. A hyphen
  // stays on its line. The 15 characters of the barcode token plus its line end make 16, whatever
  // the width.
  struct Case {
    std::string text;
    std::int32_t width;
    std::string line;
    std::size_t consumed;
  } cases[] = {
      {"one two three", width("one two ") + 1, "one two", 8},
      {"one-two three", width("one-t") - 1, "one-", 4},
      {"abcdefghij", width("abcd") + 1, "abcd", 4},
      {"a\nb", 500, "a", 2},
      {"<<code128:ABC>>\nx", 2, "<<code128:ABC>>", 16},  // a token is never measured
  };
  for (const Case& c : cases) {
    std::size_t consumed = 0;
    EXPECT_EQ(CListItem::BreakLine(canvas, c.text, c.width, &consumed), c.line) << c.text;
    EXPECT_EQ(consumed, c.consumed) << c.text;
  }

  list.columns.resize(3);
  list.columns[0].flags = 0x1;  // wraps
  list.columns[0].width = std::int16_t(width("one two ") + 6);
  list.columns[1].flags = 0;
  list.columns[1].width = 200;
  list.columns[2].flags = 0;
  list.columns[2].width = 50;
  list.InsertText(context, 2, "", 0);
  list.InsertText(context, 1, "a\nb", 0);
  list.InsertText(context, 0, "one two three", 0);
  ASSERT_EQ(list.columns[0].lines.size(), 2u);
  EXPECT_EQ(list.columns[0].lines[0].text, "one two");
  EXPECT_EQ(list.columns[0].lines[1].text, "three");
  ASSERT_EQ(list.columns[1].lines.size(), 1u);
  EXPECT_EQ(list.columns[1].lines[0].text, "a");
  ASSERT_EQ(list.columns[2].lines.size(), 1u);
  list.ShuntUnwrappedLines();
  for (const CListColumn& column : list.columns) EXPECT_EQ(column.lines.size(), 2u);
  EXPECT_EQ(list.columns[1].lines[0].text, "");
  EXPECT_EQ(list.columns[1].lines[1].text, "a");

  // A barcode of 5 symbols in a column 160 wide: scale 2, height 96, as lines of the font.
  list.columns[1].width = 160;
  list.InsertText(context, 1, "<<code128:ABCDE>>", 1);
  list.columns[1].flags = 0x1;
  list.InsertText(context, 1, "<<code128:ABCDE>>", 1);
  // Dividing by the list's own line height keeps the expected count right for whichever font
  // metrics apply. The token itself stands on the first of these lines.
  EXPECT_EQ(std::int32_t(list.columns[1].lines.size()), std::int32_t(std::lround(192.0 / list.lineHeight)));
  EXPECT_EQ(list.columns[1].lines.front().text, "<<code128:ABCDE>>");
}

// Lines are drawn while the body has room; what does not fit stays buffered.
TEST_F(FormItemPrintTest, ListLinesFillTheBodyAndTheRestWaits) {
  CListItem& list = SampleList(Rect{10, 200, 500, 260}, 16, 1, 40, true);
  list.InsertText(context, 0, "a\nb\nc\nd\ne\nf\ng\nh", 0);
  // The two assertions keep the test meaningful: at least one of the eight lines must fit and at
  // least one must be left over.
  const std::int32_t fit = list.LinesRemaining(context);
  ASSERT_GT(fit, 0);
  ASSERT_LT(fit, 8);
  std::int32_t drawn = 0;
  // Room is asked for again before each line, since drawing one uses some up; the count drawn
  // equals the first answer only if each line lowers it by exactly one.
  while (list.HasBufferedLines() && list.LinesRemaining(context) >= list.LinesToKeepTogether(context)) {
    list.DrawLineOfText(context, true);
    ++drawn;
  }
  EXPECT_EQ(drawn, fit);
  EXPECT_EQ(std::int32_t(list.columns[0].lines.size()), 8 - fit);
  const std::vector<Element> lines = Elements(Finish(), "text");
  ASSERT_EQ(std::int32_t(lines.size()), fit) << xml;
  EXPECT_EQ(lines[0].text, "a");
}

// Once a picture cell has been seen on the page, a row is kept together on one page when it
// fits an empty page (a row as tall as the page is not); a barcode cell keeps its reserved
// lines with it.
TEST_F(FormItemPrintTest, ListRowsKeptTogetherAfterAPictureCell) {
  CListItem& list = SampleList(Rect{10, 100, 500, 700}, 16, 2, 200, true);
  list.penWidth = 1;
  // Called for its side effect: it works out lineHeight, which the new bottom edge is built from.
  // The result is of no interest here.
  list.LinesRemaining(context);
  const std::int16_t height = list.lineHeight;
  ASSERT_GT(height, 0);
  // Room for exactly 10 lines on an empty page.
  list.rect.bottom = std::int16_t(list.rect.top + 16 + 10 * height + 2 + height / 2);
  const auto rowOf = [](int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += std::to_string(i) + "\n";
    // Takes off the last line end, so the text has exactly the given number of lines. At least one
    // line is needed, as pop_back on an empty string is undefined.
    text.pop_back();
    return text;
  };
  // The page holds 10 lines. A row of 9 is kept whole once a picture was seen, a row of 10 is as
  // tall as the page and goes line by line (1), and without a picture so does the row of 9.
  struct Case {
    int lines;
    bool pictureSeen;
    std::int32_t kept;
  } cases[] = {{9, true, 9}, {10, true, 1}, {9, false, 1}};
  for (const Case& c : cases) {
    list.InsertText(context, 0, rowOf(c.lines), 0);
    list.InsertText(context, 1, "", 0);
    list.ShuntUnwrappedLines();
    list.pictureCells = c.pictureSeen;
    EXPECT_EQ(list.LinesToKeepTogether(context), c.kept) << c.lines << " " << c.pictureSeen;
  }
  // Cleared so that the 4 lines kept below are owed to the barcode and not to the picture rule.
  list.pictureCells = false;
  list.InsertText(context, 1, "<<code128:" + Code128Symbols("AB12", 0) + ">>", 1);
  list.InsertText(context, 0, "x", 1);
  list.ShuntUnwrappedLines();
  EXPECT_EQ(list.LinesToKeepTogether(context), 4) << "a barcode's lines";
}

// A right-aligned amount lines up on its decimal point, other right-aligned text does not;
// a barcode cell draws its bars.
TEST_F(FormItemPrintTest, ListCellsDrawAmountsAlignedAndBarcodes) {
  CListItem& list = SampleList(Rect{10, 100, 500, 700}, 0, 2, 200, false);
  list.columns[0].alignment = kAlignRight;
  // Thousands separators, a trailing "CR" and brackets still leave an amount, aligned on its
  // decimal point ("D"); a trailing "x" makes it ordinary text, aligned right ("R").
  const std::pair<const char*, const char*> amounts[] = {{"1,234.50 CR", "D"}, {"1.5x", "R"}, {"(12.00)", "D"}};
  for (const auto& [text, align] : amounts) {
    list.InsertText(context, 0, text, 0);
    list.InsertText(context, 1, "", 0);
    // Each row has one line and is drawn before the next is inserted.
    list.DrawLineOfText(context, true);
  }
  list.InsertText(context, 0, "", 1);
  list.InsertText(context, 1, "<<code128:" + Code128Symbols("AB12", 0) + ">>", 1);
  while (list.HasBufferedLines()) list.DrawLineOfText(context, true);
  const std::string& spool = Finish();
  const std::vector<Element> texts = Elements(spool, "text");
  for (const auto& [text, align] : amounts) {
    const auto found = std::find_if(texts.begin(), texts.end(), [&](const Element& e) { return e.text == text; });
    // Has to stop the test when nothing is found, because the next line dereferences the iterator.
    ASSERT_NE(found, texts.end()) << text << "\n" << spool;
    EXPECT_EQ(found->Attribute("align"), align) << text;
  }
  // One image for the whole cell, however many lines the barcode takes up in the buffer.
  EXPECT_EQ(Elements(spool, "image").size(), 1u) << spool;
}

// With a pen of 1, a point 1 away from the line hits and one 3 away misses, so the handle size
// does not widen the line itself. Once selected, a point just past an end lands on its handle: 18
// for the second end point, 22 for the first.
TEST(FormItemHitTest, LinesByDistanceAndEndPoints) {
  CLineItem line;
  line.SetEndPoints(10, 50, 110, 50);
  line.penWidth = 1;
  EXPECT_EQ(line.HitTest(60, 51, 3), 1);
  EXPECT_EQ(line.HitTest(60, 53, 3), 0);
  EXPECT_EQ(line.HitTest(60, 90, 3), 0);
  line.selected = true;
  EXPECT_EQ(line.HitTest(111, 51, 3), 18);
  EXPECT_EQ(line.HitTest(9, 49, 3), 22);
}

// Without leading, the heights are whole lines plus 2: 20 grows to 2 * 12 + 2 = 26, and 5 still
// gets one line, 12 + 2 = 14. A line height of 0 is accepted too and gives 18.
TEST(FormItemHitTest, FieldHeightsSnapToWholeLines) {
  struct Case {
    std::int32_t height;
    std::int16_t lineHeight, leading;
    std::int32_t snapped;
  } cases[] = {{20, 12, 0, 26}, {5, 12, 0, 14}, {30, 12, 2, 36}, {20, 0, 0, 18}};
  for (const Case& c : cases) {
    CFieldItem field;
    // The top is 10, not 0, so the height and the bottom edge differ and the check below tells
    // them apart.
    field.rect = {0, 10, 50, 10 + c.height};
    field.leading = c.leading;
    field.SnapToLines(c.lineHeight);
    EXPECT_EQ(field.rect.bottom - field.rect.top, c.snapped) << c.height << " " << c.lineHeight;
  }
}

}  // namespace
