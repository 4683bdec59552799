// Journeys of opening a document of an older version: File > Open of the old file asks
// whether to convert it; converted, it opens as a current document beside the old one,
// whose file is kept in a backup archive.
//
// journey: command 3 "&Open..."
#include <filesystem>
#include <string>

#include "documents/document_backup.h"
#include "documents/older_document_maker_test_util.h"
#include "journeys/journey.h"
#include "storage/file_spec_io.h"

class OlderDocumentJourney : public CJourney {
 protected:
  // A version 7 document of the older layouts in the journey's home.
  std::string MakeOldBooks() {
    const std::string old = Home() + "/Old Books.bvd7";
    older_document::Write(old, older_document::Books(MakeFourCharCode("BVD7"), 4096, 26));
    return old;
  }
  void OpenFile(const std::string& path) {
    Choose({"File", "Open..."});
    AnswerFileDialog("Open", path);
  }
};

TEST_F(OlderDocumentJourney, FileOpenConvertsAnOlderDocumentWhenAskedTo) {
  const std::string old = MakeOldBooks();
  const std::string converted = Home() + "/Old Books.brantovale";
  // Named for today, when the program archives the old file.
  const std::string backup = Home() + "/" + MakeBackupName("Old Books.bvd7", false);
  ASSERT_NO_FATAL_FAILURE(Start());

  // Don't Convert leaves the old file as it was and opens nothing.
  ASSERT_NO_FATAL_FAILURE(OpenFile(old));
  ASSERT_TRUE(ShowsText("Convert document to version 9?", "", true)) << Screen();
  Answer("Don't Convert");
  EXPECT_TRUE(std::filesystem::exists(old));
  EXPECT_FALSE(std::filesystem::exists(converted));

  ASSERT_NO_FATAL_FAILURE(OpenFile(old));
  ASSERT_TRUE(ShowsText("Do you want to convert this document to Brantovale 9 format?", "", true)) << Screen();
  Answer("Convert");
  EXPECT_TRUE(WaitForWindow("Old Books.brantovale - Brantovale Zint")) << Screen();
  EXPECT_FALSE(std::filesystem::exists(old));
  EXPECT_TRUE(std::filesystem::exists(backup));
  ASSERT_NO_FATAL_FAILURE(Exit());

  ExpectSoundBooks(converted);
  const older_document::Expected books = older_document::BooksHold(MakeFourCharCode("BVD7"));
  const std::vector<std::string> answers =
      Shell({"=Company_Name", "=GetBalance(\"AccountCode = \\\"BANK1\\\"\", CurrentPer)", "export table=\"Name\"",
             "export table=\"Detail\""},
            converted);
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_EQ(answers[0], books.company);
  EXPECT_EQ(answers[1], "770");
  for (const auto& [code, name] : books.names) EXPECT_NE(answers[2].find("\t" + name + "\t"), std::string::npos) << name;
  for (const std::string& text : books.detailTexts) EXPECT_NE(answers[3].find("\t" + text + "\t"), std::string::npos) << text;
}
