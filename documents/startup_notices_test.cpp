// The start-up notices: the discount look-ahead by weekday, the call-back text's cut after
// 60 bytes, and on a document the call-back reminder for the memos whose recall date has
// come (one message naming the names), with the invoice notices held back while the
// overdue warnings are off.
#include "documents/startup_notices.h"

#include <gtest/gtest.h>

#include "documents/document_test_util.h"
#include "documents/global.h"
#include "foundation/byte_order.h"
#include "foundation/calendar_utils.h"
#include "foundation/pstring.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// Seven days in a row meet each weekday once, whatever day the test is run on, so both the 5-day
// and the 3-day answers are checked.
TEST(StartupNotices, DiscountsAreLookedForFurtherAheadBeforeAWeekend) {
  Date1904 day = DateToday();
  for (int i = 0; i < 7; ++i, day += 86400) {
    const int weekday = DayOfWeek1to7(day);
    EXPECT_EQ(DiscountWarningDays(day), weekday == 4 || weekday == 5 ? 5 : 3) << weekday;
  }
}

// Covers no name, one name and two names before the cut, so the prefix and the separator are
// checked apart from the count of the others.
TEST(StartupNotices, TheCallBackTextStopsOnceItIsLong) {
  EXPECT_EQ(CallBackText({}), "");
  EXPECT_EQ(CallBackText({"Ann"}), "Call Ann");
  EXPECT_EQ(CallBackText({"Ann", "Bob"}), "Call Ann, Bob");
  std::vector<std::string> eleven;
  for (int i = 0; i < 11; ++i) eleven.push_back("Customer with a long name " + std::to_string(i));
  // 5 + 27 + 2 + 27 = 61 bytes after the second name: the nine others are counted.
  EXPECT_EQ(CallBackText(eleven), "Call Customer with a long name 0, Customer with a long name 1 and 9 others");
}

// Writes names and memos straight into the tables of a real document and reads the posted
// reminders back from its Message table.
class StartupNoticesDocumentTest : public document_test::DocumentTest {
 protected:
  // Hands the sequence number back through a pointer because ASSERT macros need a function that
  // returns void.
  static void AddName(const std::string& text, std::uint32_t* sequence) {
    OwnedRecord name = NewRecordOnSelection(kNameTable);
    name->Clear();
    Str255 value;
    StringToPStr(text, value);
    name->SetFieldTextCut(NameFields::Name, value, 255);
    // The first four bytes serve as the code, so test names must differ there: "Ann ", "Bob " and
    // "Cy C" do.
    StringToPStr(text.substr(0, 4), value);
    name->SetFieldTextCut(NameFields::Code, value, 255);
    ASSERT_EQ(name->Write(), noErr);
    // The sequence number is read from the stored record, found as the last one of the table after
    // the write.
    name->Selection()->SelectAll();
    name->Selection()->GoToLast();
    ASSERT_EQ(name->ReadCurrent(), noErr);
    unsigned char bytes[256] = {};
    name->GetRawField(NameFields::SequenceNumber, bytes);
    *sequence = ReadLittle32(bytes);
  }
  // A recall of 0 stands for a memo without a recall date.
  static void AddMemo(std::uint32_t nameSequence, Date1904 recall) {
    OwnedRecord memo = NewRecordOnSelection(kMemoTable);
    memo->Clear();
    unsigned char bytes[4];
    WriteLittle32(bytes, nameSequence);
    memo->SetField(MemoFields::NameSeq, bytes);
    WriteLittle32(bytes, recall);
    memo->SetField(MemoFields::RecallDate, bytes);
    ASSERT_EQ(memo->Write(), noErr);
  }
  static std::vector<std::string> Messages() {
    OwnedRecord message = NewRecordOnSelection(kMessageTable);
    message->Selection()->SelectAll();
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < message->Selection()->Count(); ++i) {
      Str255 text;
      if (message->LoadAt(i)) texts.push_back(PStrToString(message->ShortFieldText(MessageFields::Message, text)));
    }
    return texts;
  }
};

// The four memos surround the limit: yesterday and today are due, tomorrow is not, and 0 has no
// date at all.
TEST_F(StartupNoticesDocumentTest, NamesToCallBackArePostedOnceAndOverdueInvoicesOnlyWhenAskedFor) {
  New();
  std::uint32_t ann = 0, bob = 0, cy = 0;
  AddName("Ann Able", &ann);
  AddName("Bob Baker", &bob);
  AddName("Cy Carter", &cy);
  const Date1904 today = DateToday();
  AddMemo(ann, today - 86400);
  AddMemo(bob, today);
  AddMemo(cy, today + 86400);  // not yet
  AddMemo(cy, 0);              // no recall date
  gGlobal->SetBoolean(kBooleanOverdueWarnings, false);
  // Compared as a difference, so messages the new document may already hold do not disturb the
  // test.
  const std::size_t before = Messages().size();
  ShowStartupWarnings();
  const std::vector<std::string> after = Messages();
  ASSERT_EQ(after.size(), before + 1);
  // The names follow the order in which their memos were added.
  EXPECT_EQ(after.back(), "Call Ann Able, Bob Baker");
}

}  // namespace
