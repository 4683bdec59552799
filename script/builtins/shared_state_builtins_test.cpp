// Named mutexes, persistent records and user sequences on a real document: another holder
// of the document's shared locks (as another process would be) is refused the mutex this
// one holds and makes SetPersistent and IncrementUserSeq refuse the record it holds;
// persistent records and sequences survive a close and a reopen; the errors of the
// tables, keys and arguments; and the answers without a document.
#include "script/builtins/shared_state_builtins.h"

#include <gtest/gtest.h>

#include <string>

#include "documents/document_open.h"
#include "documents/document_session.h"
#include "foundation/log.h"
#include "script/builtins/book_builtin_args.h"
#include "script/builtins/book_document_test_util.h"
#include "script/global_value_source.h"
#include "storage/file_system.h"
#include "storage/shared_lock_file.h"

namespace {

class SharedStateBuiltinsTest : public book_test::BookDocumentTest {
 protected:
  void SetUp() override {
    BookDocumentTest::SetUp();
    path = GlobalValueSource().DocumentPath();
    ASSERT_EQ(other.Open(path), noErr);
  }
  // Saves, closes and opens the document again, as the next run of a script would find it.
  void Reopen() {
    other.Close();
    ASSERT_TRUE(CloseDocument(true));
    ASSERT_TRUE(OpenDocument(path.c_str(), OpenDocumentOptions()).opened);
    ASSERT_EQ(other.Open(path), noErr);
  }
  // The sequence number of the one User record of the key, 0 when there is not one.
  std::uint32_t UserRecord(const char* key) {
    Keep("found", std::string("GetPersistent(\"User\", \"") + key + "\", \"\")");
    return static_cast<std::uint32_t>(Number("found[\"SequenceNumber\"]"));
  }
  // An element of the array a GetPersistent call gives, as Shown shows it.
  std::string Element(const std::string& call, const char* element) {
    Keep("found", call);
    return Shown(std::string("found[\"") + element + "\"]");
  }

  std::string path;
  CSharedLockFile other;  // the document's locks as another user holds them
};

TEST_F(SharedStateBuiltinsTest, MutexesAreSharedWithOtherHolders) {
  ExpectCases({
      {"GetMutex(\"batch\")", "1"},
      {"GetMutex(\"batch\")", "1"},  // held already
      {"GetMutex(\"__SINGLE_USER_MODE\")", "1"},  // a local document is single-user
  });
  EXPECT_FALSE(other.TryLock("mutex/_user_batch"));
  EXPECT_TRUE(other.TryLock("mutex/_user_report"));
  EXPECT_EQ(Shown("GetMutex(\"report\")"), "0");
  Evaluate("ReleaseMutex(\"batch\")").Clear();
  Evaluate("ReleaseMutex(\"__single_user_mode\")").Clear();
  EXPECT_TRUE(other.TryLock("mutex/_user_batch"));
  EXPECT_EQ(Shown("GetMutex(\"batch\")"), "0");
  other.Close();
  EXPECT_EQ(Shown("GetMutex(\"batch\")"), "1");
  // A closing document drops what it held.
  ASSERT_TRUE(CloseDocument(false));
  ASSERT_EQ(other.Open(path), noErr);
  EXPECT_TRUE(other.TryLock("mutex/_user_batch"));
  ExpectErrors({{"GetMutex()", kErrWrongArgumentCount}, {"ReleaseMutex(1, 2)", kErrWrongArgumentCount}});
}

TEST_F(SharedStateBuiltinsTest, UserSequencesCountAndSurviveReopening) {
  ExpectCases({
      {"IncrementUserSeq(\"invoice-batch\")", "0"},
      {"IncrementUserSeq(\"invoice-batch\")", "1"},
      {"IncrementUserSeq(\"invoice-batch\")", "2"},
      {"IncrementUserSeq(\"other\")", "0"},
  });
  EXPECT_EQ(Element("GetPersistent(\"User\", \"invoice-b\", \"\")", "Data"), "2");  // the key cut to 9 bytes
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(Shown("IncrementUserSeq(\"invoice-batch\")"), "3");
  // Another user holding the record: the script stops with a privilege violation.
  ASSERT_TRUE(other.TryLock(RecordLockKey(kUserTable, UserRecord("invoice-b"))));
  EXPECT_EQ(Error("IncrementUserSeq(\"invoice-batch\")"), kErrPrivilege);
  other.Close();
  EXPECT_EQ(Shown("IncrementUserSeq(\"invoice-batch\")"), "4");
  EXPECT_EQ(Shown("IncrementUserSeq(\"invoice-b\")"), "5");  // the same first 9 bytes: the same counter
  EXPECT_EQ(Error("IncrementUserSeq()"), kErrWrongArgumentCount);
}

TEST_F(SharedStateBuiltinsTest, PersistentRecordsByTheirKeys) {
  const std::string red = "GetPersistent(\"Lists\", \"colours\", \"red\")";
  EXPECT_EQ(Shown("SetPersistent(\"Lists\", \"colours\", \"red\", CreateArray(\"Comment\", \"warm\", "
                  "\"UserNum\", 2.5, \"NoSuchField\", 1))"),
            "1");
  EXPECT_EQ(Element("GetPersistent(\"lists\", \"colours\", \"red\")", "Comment"), "warm");
  EXPECT_EQ(Element(red, "UserNum"), "2.5");
  EXPECT_EQ(Element(red, "ListID"), "colours");
  EXPECT_EQ(Shown("SetPersistent(\"Lists\", \"colours\", \"red\", CreateArray(\"UserNum\", \"7\"))"), "1");
  EXPECT_EQ(Element(red, "Comment"), "warm");  // no element: the field keeps its value
  EXPECT_EQ(Element(red, "UserNum"), "7");
  ExpectCases({
      {"SetPersistent(\"User\", \"prefs\", \"\", CreateArray(\"Data\", \"one\"))", ""},  // the previous text
      {"SetPersistent(\"User\", \"prefs\", \"\", CreateArray(\"Data\", \"two\"))", "one"},
      {"SetPersistent(\"User2\", 1000, \"k\", CreateArray(\"Int1\", 41.6, \"Date1\", Date(2, 3, 2024)))", "1"},
      {"SetPersistent(\"AssetLog\", \"\", \"\", CreateArray())", "1"},
      {"SetPersistent(\"AssetLog\", \"\", \"\", CreateArray())", "1"},
      {"Find(\"AssetLog\", \"1\")", "2"},  // a new record every time
      {"SetPersistent(\"Lists\", \"colours\", \"blue\")", "1"},  // nothing to delete
  });
  const std::string user2 = "GetPersistent(\"User2\", \"1000\", \"k\")";
  EXPECT_EQ(Element(user2, "Int1"), "42");
  Keep("found", user2);
  EXPECT_EQ(DateOf("found[\"Date1\"]"), MakeDate(2, 3, 2024));
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(Element(red, "Comment"), "warm");
  EXPECT_EQ(Shown("SetPersistent(\"Lists\", \"colours\", \"red\")"), "1");  // deleted
  Keep("found", red);
  EXPECT_EQ(Shown("ElementExists(found, \"Comment\")"), "0");
}

TEST_F(SharedStateBuiltinsTest, ALockedPersistentRecordIsLeftAlone) {
  ASSERT_EQ(Shown("SetPersistent(\"User\", \"prefs\", \"\", CreateArray(\"Data\", \"one\"))"), "");
  ASSERT_TRUE(other.TryLock(RecordLockKey(kUserTable, UserRecord("prefs"))));
  EXPECT_EQ(Shown("SetPersistent(\"User\", \"prefs\", \"\", CreateArray(\"Data\", \"two\"))"), "0");
  EXPECT_NE(GetLastMessage().find("SetPersistent: the record was locked by another user"), std::string::npos);
  EXPECT_EQ(Element("GetPersistent(\"User\", \"prefs\", \"\")", "Data"), "one");
}

TEST_F(SharedStateBuiltinsTest, PersistentErrors) {
  ExpectErrors({
      {"GetPersistent(\"Name\", \"a\", \"b\")", kErrUnknownFile},  // a table, but not a persistent one
      {"GetPersistent(\"AssetLog\", \"a\", \"b\")", kErrUnknownFile},
      {"GetPersistent(\"Lists\", \"a\")", kErrWrongArgumentCount},
      {"SetPersistent(\"Nope\", \"a\", \"b\", CreateArray())", kErrUnknownFile},
      {"SetPersistent(\"User2\", \"255\", \"b\", CreateArray())", kErrNumberRange},
      {"SetPersistent(\"User2\", \"0\", \"b\", CreateArray())", kErrNumberRange},
      {"SetPersistent(\"Lists\", \"a\", \"b\", \"text\")", kErrExpectedArray},
      {"SetPersistent(\"OffLedger\", \"GST\", \"b\", CreateArray())", kErrPrivilege},
      {"SetPersistent(\"Lists\", \"a\")", kErrWrongArgumentCount},
  });
  EXPECT_EQ(Shown("SetPersistent(\"OffLedger\", \"usr\", \"b\", CreateArray())"), "1");
  gFileSys->readOnly = true;
  EXPECT_EQ(Error("SetPersistent(\"Lists\", \"a\", \"b\", CreateArray())"), kErrPrivilege);
  gFileSys->readOnly = false;
}

class SharedStateWithoutDocumentTest : public builtin_test::BuiltinTest {};

TEST_F(SharedStateWithoutDocumentTest, AnswersWithoutADocument) {
  ExpectErrors({
      {"GetPersistent(\"Lists\", \"a\", \"b\")", 20},
      {"GetPersistent()", 20},  // the document before the count
      {"SetPersistent(\"Lists\", \"a\", \"b\", CreateArray())", 20},
  });
  EXPECT_EQ(Text("IncrementUserSeq(\"k\")"), "");
  EXPECT_NE(GetLastMessage().find("no doc open"), std::string::npos);
  EXPECT_EQ(Shown("GetMutex(\"batch\")"), "1");  // nothing to share with
}

}  // namespace
