// CLineScanner: line statuses, tokens (cut, too long, upper-cased, the last line without a
// line end) with LastBadToken, and fields parsed through the schema into record data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/field_codec.h"
#include "storage/test_schema.h"
#include "storage/text_io_test_util.h"
#include "storage/text_scanner.h"

namespace {

std::string Text(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }
std::string BadToken() { return LastBadToken ? Text(reinterpret_cast<ConstStr255Param>(*LastBadToken)) : "<none>"; }

class LineScannerTest : public testing::Test {
 protected:
  void TearDown() override { Close(); }

  CLineScanner* Open(const std::string& content) {
    Close();
    mFile = MemTextFileWith(content);
    mScanner = new CLineScanner;
    mScanner->Open(mFile);
    return mScanner;
  }
  void Close() { DisposeScannerAndFile(mScanner, mFile); }
  // The tokens of the next line, read with maximum.
  std::vector<std::string> Tokens(std::int32_t maximum = 255) {
    std::vector<std::string> tokens;
    EXPECT_EQ(mScanner->NextLine(), kScanOK);
    Str255 token;
    while (mScanner->tokenPos < mScanner->lineLength) {
      mScanner->ReadToken(token, maximum, false);
      tokens.push_back(Text(token));
    }
    return tokens;
  }

  CMemTextFile* mFile = nullptr;
  CLineScanner* mScanner = nullptr;
};

TEST_F(LineScannerTest, LinesUnderEachLineEnd) {
  for (const char* content : {"a\tb\nc\n", "a\tb\r\nc\r\n", "a\tb\rc", "a\tb\nc"}) {
    Open(content);
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"a", "b"})) << content;
    EXPECT_EQ(Tokens(), (std::vector<std::string>{"c"})) << content;  // the last line too
    EXPECT_EQ(mScanner->lineCount, 2);
  }
  EXPECT_EQ(mScanner->fileLength, 5u);
}

TEST_F(LineScannerTest, ALineOfTwoThousandBytesIsRefused) {
  Open(std::string(1998, 'x') + "\r" + std::string(1999, 'y') + "\r");
  EXPECT_EQ(mScanner->NextLine(), kScanOK);
  EXPECT_EQ(mScanner->lineLength, 1999);
  EXPECT_EQ(mScanner->NextLine(), kScanLineTooLong);
  EXPECT_EQ(mScanner->lineLength, 0);
}

TEST_F(LineScannerTest, Tokens) {
  Open("ABCDEFG\tABCDE\tnet amount\t" + std::string(400, 'L') + "\tafter\n");
  ASSERT_EQ(mScanner->NextLine(), kScanOK);
  Str255 token;
  EXPECT_EQ(mScanner->ReadToken(token, 5, false), kScanTokenTooLong);
  EXPECT_EQ(Text(token), "ABCDE");
  EXPECT_EQ(BadToken(), "ABCDEFG");
  EXPECT_EQ(mScanner->ReadToken(token, 5, false), kScanOK);  // exactly the maximum fits
  EXPECT_EQ(Text(token), "ABCDE");
  EXPECT_EQ(mScanner->ReadToken(token, 255, true), kScanOK);
  EXPECT_EQ(Text(token), "NET_AMOUNT");
  // A token longer than any scan window is skipped whole: the next token is the next field.
  EXPECT_EQ(mScanner->ReadToken(token, 1000, false), kScanTokenTooLong);
  EXPECT_EQ(Text(token), std::string(255, 'L'));
  EXPECT_EQ(BadToken(), std::string(255, 'L'));
  EXPECT_EQ(mScanner->ReadToken(token, 255, false), kScanOK);
  EXPECT_EQ(Text(token), "after");
  EXPECT_EQ(mScanner->ReadToken(token, 255, false), kScanOK);  // past the line: empty
  EXPECT_EQ(Text(token), "");
}

TEST_F(LineScannerTest, ACutTokenKeepsWholeCharacters) {
  Open("\xC3\xA9\xC3\xA9\xC3\xA9\n");
  ASSERT_EQ(mScanner->NextLine(), kScanOK);
  Str255 token;
  EXPECT_EQ(mScanner->ReadToken(token, 3, false), kScanTokenTooLong);
  EXPECT_EQ(Text(token), "\xC3\xA9");
}

TEST_F(LineScannerTest, FieldsParsedIntoRecordData) {
  using namespace test_schema;
  StTestSchema schema;
  const TableDescriptor& things = TestSchema().tables[kThings];
  std::vector<unsigned char> data(std::size_t(things.RecordLength() - kRecordHeaderBytes), 0);
  auto place = [&](std::int16_t field) { return data.data() + things.fields[field].offset - kRecordHeaderBytes; };

  const std::string longName(40, 'n');
  Open("42\t" + longName + "\t70000\t7\t" + longName + "\n");
  ASSERT_EQ(mScanner->NextLine(), kScanOK);
  EXPECT_EQ(mScanner->ReadField(data.data(), things.fields[kThingNumber], false), kScanOK);
  std::int32_t number = 0;
  std::memcpy(&number, place(kThingNumber), 4);
  EXPECT_EQ(number, 42);

  FieldDescriptor name = things.fields[kThingName];  // text 32: 31 bytes at most
  EXPECT_EQ(mScanner->ReadField(data.data(), name, false), kScanTokenTooLong);

  EXPECT_EQ(mScanner->ReadField(data.data(), things.fields[kThingColour], false), kScanValueRefused);
  EXPECT_EQ(BadToken(), "70000");
  EXPECT_EQ(mScanner->ReadField(data.data(), things.fields[kThingColour], false), kScanOK);
  std::int16_t colour = 0;
  std::memcpy(&colour, place(kThingColour), 2);
  EXPECT_EQ(colour, 7);

  name.flags |= kFieldTruncatable;  // this field accepts a cut value
  EXPECT_EQ(mScanner->ReadField(data.data(), name, false), kScanOK);
  EXPECT_EQ(Text(place(kThingName)), std::string(31, 'n'));

  // The header fields are not part of record data.
  Open("5\n");
  ASSERT_EQ(mScanner->NextLine(), kScanOK);
  EXPECT_EQ(mScanner->ReadField(data.data(), things.fields[1], false), kScanValueRefused);
}

}  // namespace
