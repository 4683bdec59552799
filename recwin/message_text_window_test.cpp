// The saved texts of mail and forms on the headless host over the sample: the saved-subjects
// list shows subjects only and makes new ones in the Change Message Text window (kind 28),
// written as subjects that are never due; a message text (kind 27) keeps its first 255
// bytes; Next saves a changed text before it moves on.
#include "recwin/message_text_window.h"

#include <gtest/gtest.h>

#include "dialogs/rec_list.h"
#include "dialogs/saved_messages_list.h"
#include "output/saved_texts.h"
#include "records/raw_fields.h"
#include "dialogs/recwin_test_books.h"
#include "selection/search_expression.h"
#include "ui/framework/window_factory.h"

namespace {

using Item = CMessageForm::Item;

class MessageTextTest : public recwin_test::RecordWindowTest {
 protected:
  // The stored message of that text, or null.
  static OwnedRecord Stored(const std::string& text) {
    // Walks the whole table, whatever the Ref, and compares texts exactly. The record returned is
    // still loaded at the matching row, so callers can read its other fields directly; with
    // duplicates the first row wins.
    OwnedRecord message = NewRecordOnSelection(kMessageTable);
    message->Selection()->SelectAll();
    for (std::int32_t i = 0; i < message->Selection()->Count(); ++i)
      if (message->LoadAt(i) && message->GetFieldString(MessageFields::Message) == text) return message;
    return nullptr;
  }
  // The saved texts of kind as a selection sorted by text, the cursor on the first.
  static CSelection* SavedOfKind(std::int32_t kind) {
    CSelection* selection = NewSelection(kMessageTable);
    selection->SelectAll();
    // For kind -1 the expression reads "Ref = -1".
    EXPECT_TRUE(RunSearchExpression(("Ref = " + std::to_string(kind)).c_str(), selection, false, true, nullptr, true));
    selection->SortByField(1, MessageFields::Message, kDirectionAscending);
    selection->GoToFirst();
    return selection;
  }
};

// Drives two nested windows: the list runs first, and its New Record command opens the subject
// window while the list is still up. One subject and one form message are saved beforehand, so the
// list has something to leave out.
TEST_F(MessageTextTest, TheSubjectsListMakesSubjectsThatAreNeverDue) {
  ASSERT_TRUE(SaveText(kSavedMailSubject, "March statements"));
  ASSERT_TRUE(SaveText(kSavedFormMessage, "Thank you for your business"));
  // -1 can't be a row count, so a list callback that never ran would fail the checks below.
  std::int32_t rowsBefore = -1, rowsAfter = -1;
  bool madeOne = false;
  RunAnswering<CEditSavedMessages>(
      [&](CEditSavedMessages& list) {
        EXPECT_EQ(ws.GetWindowText(list.window->hwnd), "Edit Saved Subjects");
        rowsBefore = list.Selection()->Count();
        RunAnswering<CSubjectForm>(
            [&](CSubjectForm& window) {
              madeOne = true;
              Type(window, Item::kText, "April statements");
              Hit(window, Item::kOK);
            },
            VK_SHIFT, [&] {
              // The inner callback types the subject and presses OK while this command is being
              // handled; the row count is read again only after that.
              list.DoCommand(kNewRecordCommand);
              return true;
            });
        rowsAfter = list.Selection()->Count();
        list.HitDefaultButton();  // Done
      },
      VK_SHIFT, [] { return RunSavedMessagesList(kSavedMailSubject); });
  EXPECT_TRUE(madeOne) << "New Record opened no subject window";
  EXPECT_EQ(rowsBefore, 1) << "the form message is not a subject";
  EXPECT_EQ(rowsAfter, 2) << "the list is found again after New";
  // April was saved after March yet is expected first, so the texts come back in text order, not
  // in order of saving.
  EXPECT_EQ(SavedTexts(kSavedMailSubject), (std::vector<std::string>{"April statements", "March statements"}));
  EXPECT_EQ(SavedTexts(kSavedFormMessage), std::vector<std::string>{"Thank you for your business"});
  for (const char* text : {"April statements", "March statements"}) {
    OwnedRecord stored = Stored(text);
    ASSERT_NE(stored.get(), nullptr) << text;
    EXPECT_EQ(RawField32(*stored, MessageFields::NextDate), 0xFFFFFFFFu) << text << " is never due";
  }
  ExpectHealthy();
}

// Covers two cases in turn: a text longer than the limit in a newly made window, then a change
// saved by moving on to the next record.
TEST_F(MessageTextTest, AMessageKeepsItsFirst255BytesAndNextSavesBeforeMoving) {
  auto* window = dynamic_cast<CMessageForm*>(new_by_enum(kMessageWindowKind));
  ASSERT_NE(window, nullptr) << "kind 27 makes no message window";
  ASSERT_TRUE(recwin_test::OpenOn(*window, 0, NewSelection(kMessageTable)));
  ws.RunUntilIdle();
  EXPECT_EQ(ws.GetWindowText(window->window->hwnd), "Change Message Text");
  const std::string long_text(300, 'x');
  Type(*window, Item::kText, long_text);
  Hit(*window, Item::kOK);
  ws.RunUntilIdle();
  // Stored matches the full text, so this finds the record only if exactly 255 of the 300
  // characters were kept; 254 or 256 would give null.
  OwnedRecord stored = Stored(std::string(255, 'x'));
  ASSERT_NE(stored.get(), nullptr) << "a 300-character message is stored as its first 255 bytes";
  // The raw field is unsigned, so it is cast back before being compared with the negative kind.
  EXPECT_EQ(static_cast<std::int32_t>(RawField32(*stored, MessageFields::Ref)), kSavedFormMessage);

  ASSERT_TRUE(SaveText(kSavedFormMessage, "Alpha"));
  ASSERT_TRUE(SaveText(kSavedFormMessage, "Beta"));
  auto* browse = dynamic_cast<CMessageForm*>(new_by_enum(kMessageWindowKind));
  ASSERT_NE(browse, nullptr);
  // The long text stored above is a form message too, but it sorts behind the others: the rows are
  // Alpha, Beta, then the x text, which is why the window opens on Alpha and Next leads to Beta.
  ASSERT_TRUE(recwin_test::OpenOn(*browse, 0, SavedOfKind(kSavedFormMessage)));
  ws.RunUntilIdle();
  EXPECT_EQ(browse->GetTextString(Item::kText), "Alpha");
  Type(*browse, Item::kText, "Alpha changed");
  Hit(*browse, Item::kNext);
  ws.RunUntilIdle();
  EXPECT_EQ(browse->GetTextString(Item::kText), "Beta");
  EXPECT_NE(Stored("Alpha changed").get(), nullptr) << "Next saved the change";
  // The old text must be gone: this shows that the existing record was rewritten, not a second one
  // added beside it.
  EXPECT_EQ(Stored("Alpha").get(), nullptr);
  browse->CancelAndClose();
  ws.RunUntilIdle();
  ExpectHealthy();
}

}  // namespace
