/*
 * Checks the mapping from numbers to string lists and then the texts themselves, byte for byte.
 * The first test looks at list and index only, so a wrong range shows up apart from a wrong text.
 * The later tests read through the Str255 getters, the std::string getter and GetIndCString, which
 * should agree on the same stored strings.
 */
#include "foundation/message_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/builtin_strings.h"

namespace {

// The first byte of a Str255 is its length and there is no terminator to rely on, so the string is
// built from pointer and count.
std::string Text(const unsigned char* p) { return std::string(reinterpret_cast<const char*>(p + 1), p[0]); }

std::string Alert(std::int32_t number) {
  Str255 out;
  GetAlertText(out, number);
  return Text(out);
}

TEST(MessageTexts, AlertNumbersMapToTheirLists) {
  struct Case {
    std::int32_t number;
    std::int16_t list, index;
  };
  // Takes the first and last number of the closed ranges, where an error of one would show, and
  // 237 inside the open last range: 237 - 201 + 1 = 37. Zero and negative numbers belong to no
  // list.
  const Case cases[] = {{1, 139, 1},   {50, 139, 50},  {51, 140, 1},   {62, 140, 12}, {100, 140, 50},
                        {101, 141, 1}, {150, 141, 50}, {151, 150, 1},  {200, 150, 50}, {201, 153, 1},
                        {237, 153, 37}, {0, 0, 0},     {-5, 0, 0}};
  for (const Case& c : cases) {
    StringLocation at = AlertTextLocation(c.number);
    EXPECT_EQ(at.list, c.list) << c.number;
    EXPECT_EQ(at.index, c.index) << c.number;
  }
}

// Samples of every group, exactly as the program holds them: first and last texts,
// quotation marks, ^ placeholders, carriage returns, non-ASCII, trailing blanks, empties.
TEST(MessageTexts, SamplesReadExactly) {
  struct Case {
    std::int32_t number;
    const char* expected;
  };
  // The order matters: alerts[1] is used again below as the expected text of alert 14.
  const Case alerts[] = {
      {1, "The document \u201c^0\u201d could not be opened because the disk is too full to make a temporary work "
          "file. Please Quit and make some space available on the disk."},
      {14, "The temporary file \u201c^0\u201d could not be removed [error code = ^1]."},
      {45, "Sorry, the document could not be written to the disk. "},
      {62, "The file \u201c^0\u201d is in a format that is newer than this version of ^4 can read.\r\rYou may need "
           "to upgrade your copy of ^4 or you may have more than one copy of it installed on your computer."},
      {74, ""},  // a number without text
      // With no-break spaces.
      {93, "^0selected records.\rTotal debits:\u00a0^1\rTotal credits: ^2\rNet:      \u00a0        ^3"},
      {98, ""},
      {237, "The quantity and extension for an item in the transaction ^0 have different signs. The transaction "
            "cannot be posted until this is corrected."},
      {238, ""},
  };
  // These texts pass through a Str255, so a sample added here can have at most 255 bytes, where a
  // curly quotation mark in UTF-8 takes three.
  for (const Case& c : alerts) EXPECT_EQ(Alert(c.number), c.expected) << "alert " << c.number;
  EXPECT_EQ(ErrorAlertText(14), alerts[1].expected);
  // 300 still maps to a place, index 100 of list 153, but no text is there, so the result is
  // empty.
  EXPECT_EQ(ErrorAlertText(300), "");

  struct ListCase {
    std::int16_t list, index;
    const char* expected;
  };
  const ListCase lists[] = {
      {136, 1, "Press \u2318-. (Cmd-period) to cancel."},
      {136, 30, "Opening \u201c^0\u201d\u2026"},
      {136, 88, "Processing Orders..."},
      {138, 1, "Unexpected end of file (carriage return missing)."},
      {138, 108, "Percentage out of range"},
      {144, 1, "Syntax error"},
      {144, 67, "XML invalid"},
      {152, 1, "cannot service AE requests at this time (modal dialog up)"},
      {152, 20, "Could not open or connect"},
  };
  for (const ListCase& c : lists) {
    // STREQ compares the characters; a plain EQ on two C strings would compare their addresses.
    EXPECT_STREQ(GetIndCString(c.list, c.index), c.expected) << c.list << "/" << c.index;
  }
}

TEST(MessageTexts, AutomationErrors) {
  struct Case {
    std::int32_t error;
    const char* expected;
  };
  // 500 is index 1 and 519 is index 20. Their neighbours 499 and 520 would be index 0 and 21, just
  // outside the list at either end.
  const Case cases[] = {{500, "cannot service AE requests at this time (modal dialog up)"},
                        {510, "Privilege violation"},
                        {519, "Could not open or connect"},
                        {499, ""},
                        {520, ""}};
  for (const Case& c : cases) {
    // out starts uninitialised and Text reads its length byte, so the getter has to write an empty
    // string even for an unknown number.
    Str255 out;
    GetAutomationErrorText(out, c.error);
    EXPECT_EQ(Text(out), c.expected) << c.error;
  }
}

}  // namespace
