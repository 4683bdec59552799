// The transaction window's attachment on the headless host over the sample: files dragged
// onto the window (one picture or PDF file is taken and sets Flags bit 0x100000; two files,
// a text file or a drag from inside the program are not), the attachment stored with the
// transaction as "<sequence number>.<ext>" in the pictures folder and shown again when it
// is reopened, Delete Image... with its question, an attachment flagged but missing, and the refusals and failures at a save: a
// source file gone since the drop, and a file that is not the picture it says it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "documents/picture_test_util.h"
#include "documents/transaction_attachments.h"
#include "platform/window/drag_drop.h"
#include "records/raw_fields.h"
#include "records/transaction.h"
#include "storage/plugin_folders.h"
#include "trnentry/attachment_picture.h"
#include "trnentry/transaction_window_test_fixture.h"
#include "ui/framework/drop_target.h"

namespace {

namespace fs = std::filesystem;

using Item = CTrnForm::Item;

class TransactionAttachmentTest : public TransactionWindowTest {
 protected:
  void SetUp() override {
    TransactionWindowTest::SetUp();
    InstallDropTargets(&drops);
    sources = fs::path(testing::TempDir()) / ("bv_attachment_sources_" + std::to_string(::getpid()));
    fs::create_directories(sources);
  }
  void TearDown() override {
    InstallDropTargets(nullptr);
    fs::remove_all(sources);
    TransactionWindowTest::TearDown();
  }
  std::string Source(const std::string& name, const std::string& bytes) {
    const std::string path = (sources / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Files dragged from another program onto the middle of the window's lines and dropped;
  // false when the window refused them.
  bool Drop(CTrnForm& w, const DropData& data) {
    const Point over = ws.ClientToScreen(w.window->hwnd, {300, 300});
    const std::uint32_t entered = drops.DragEnter(data, over, 0);
    drops.Drop(over, 0);
    ws.RunUntilIdle();
    return entered != DROPEFFECT_NONE;
  }
  static bool HasScanFlag(CTransaction& trans) {
    return RawField32(trans, TransactionFields::Flags) & kTransactionHasScan;
  }
  static std::string Icon(CTrnForm& w) { return w.picturePane->resourceName; }
  static fs::path Attachments() { return fs::path(PlugInFolderSpec(PlugInFolder::TransactionPictures).path); }
  static Owned<CRecord> Stored(const std::string& ref) {
    return posting_books::FindByText(kTransactionTable, TransactionFields::OurRef, ref);
  }
  static std::int32_t SequenceOf(const std::string& ref) {
    return std::int32_t(Stored(ref)->Selection()->CurrentSequenceNumber());
  }
  // The sales invoice saved with the window's OK: its reference ("" when none was saved).
  std::string SaveNewInvoice(CTrnForm& w, const std::string& description) {
    Type(w, Item::kDesc, description);
    Hit(w, Item::kOK);
    ws.RunUntilIdle();
    Owned<CRecord> saved = posting_books::FindByText(kTransactionTable, TransactionFields::Description, description);
    return saved->Selection()->Count() == 1 ? posting_records::ShortText(*saved, TransactionFields::OurRef) : "";
  }

  CDragDrop drops{ws};
  fs::path sources;
};

TEST_F(TransactionAttachmentTest, OnePictureOrPdfFileDroppedOnTheWindowBecomesTheAttachment) {
  const std::string pdf = Source("scan.pdf", picture_test::Fixture("receipt.pdf"));
  const std::string jpg = Source("photo.jpg", picture_test::Fixture("receipt.jpg"));
  const std::string txt = Source("notes.txt", "not a picture");
  const struct {
    const char* what;
    DropData data;
    bool taken;
  } cases[] = {
      {"two picture files", {{pdf, jpg}, {}, ""}, false},
      {"a text file", {{txt}, {}, ""}, false},
      {"a drag from inside the program", {{pdf}, {"QDRX"}, ""}, false},
      {"one PDF file", {{pdf}, {}, ""}, true},
  };
  CTrnForm* w = NewItemInvoice({{"W150", "1"}});
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->picturePane, nullptr);
  for (const auto& c : cases) {
    EXPECT_EQ(Drop(*w, c.data), c.taken) << c.what;
    EXPECT_EQ(HasScanFlag(w->Transaction()), c.taken) << c.what;
    EXPECT_EQ(w->attachmentChanged, c.taken) << c.what;
    EXPECT_EQ(Icon(*w), c.taken ? "hasattachment" : "attachment") << c.what;
  }
  EXPECT_EQ(w->picturePane->filePath, pdf);
  Discard(*w);
}

// Saved, the file is copied whole into the pictures folder under the transaction's number
// and the stored transaction has the flag; opened again it shows the attachment's icon.
// Delete Image... asks first; "Delete" and OK remove the file and the flag.
TEST_F(TransactionAttachmentTest, AnAttachmentIsStoredWithTheTransactionShownAgainAndDeleted) {
  const std::string bytes = picture_test::Fixture("receipt.pdf");
  CTrnForm* w = NewItemInvoice({{"W150", "1"}});
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Drop(*w, {{Source("scan.pdf", bytes)}, {}, ""}));
  const std::string ref = SaveNewInvoice(*w, "Invoice with its scan");
  ASSERT_FALSE(ref.empty()) << testing::PrintToString(AlertTexts());
  const std::int32_t sequence = SequenceOf(ref);
  const fs::path file = Attachments() / (std::to_string(sequence) + ".pdf");
  EXPECT_EQ(picture_test::FileBytes(file.string()), bytes);
  EXPECT_TRUE(HasScanFlag(static_cast<CTransaction&>(*Stored(ref))));

  CTrnForm* again = OpenRef(ref);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Icon(*again), "hasattachment");
  EXPECT_FALSE(again->attachmentChanged);
  TheHeadlessUIPort().QueueAnswer(2);  // Don't Delete
  again->DoCommand(80007);
  EXPECT_EQ(Icon(*again), "hasattachment");
  EXPECT_TRUE(AlertShown("Delete scanned document?"));
  TheHeadlessUIPort().QueueAnswer(1);  // Delete
  again->DoCommand(80007);
  EXPECT_EQ(Icon(*again), "attachment");
  EXPECT_TRUE(again->modified);
  Hit(*again, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(HasScanFlag(static_cast<CTransaction&>(*Stored(ref))));
  ExpectHealthy();
}

// A posted invoice takes an attachment through the posted-edit save, then a pasted picture in
// its place. A file that is not the
// PDF its name says is reported and not stored: the invoice keeps the attachment it had. A
// dropped file deleted before the save refuses the save ("Image missing").
TEST_F(TransactionAttachmentTest, AFileThatCannotBeStoredIsReportedAndTheFlagFollowsTheFolder) {
  const std::string jpgBytes = picture_test::Fixture("receipt.jpg");
  const std::int32_t sequence = SequenceOf("INV1002");
  CTrnForm* w = OpenRef("INV1002");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->Transaction().IsPosted());
  ASSERT_TRUE(Drop(*w, {{Source("photo.jpeg", jpgBytes)}, {}, ""}));
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  const fs::path jpg = Attachments() / (std::to_string(sequence) + ".jpg");
  EXPECT_EQ(picture_test::FileBytes(jpg.string()), jpgBytes) << testing::PrintToString(AlertTexts());
  EXPECT_TRUE(HasScanFlag(static_cast<CTransaction&>(*Stored("INV1002"))));

  // A picture pasted into the pane replaces it as PNG data.
  const std::string pngBytes = picture_test::Fixture("logo.png");
  w = OpenRef("INV1002");
  ASSERT_NE(w, nullptr);
  w->picturePane->SetPictureHandle(pngBytes);
  Hit(*w, Item::kPicture);
  EXPECT_EQ(Icon(*w), "hasattachment");
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  const fs::path png = Attachments() / (std::to_string(sequence) + ".png");
  EXPECT_EQ(picture_test::FileBytes(png.string()), pngBytes);
  EXPECT_FALSE(fs::exists(jpg));

  w = OpenRef("INV1002");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(Drop(*w, {{Source("damaged.pdf", "%PDF-1.4 nothing more")}, {}, ""}));
  Hit(*w, Item::kOK);
  ws.RunUntilIdle();
  EXPECT_TRUE(AlertShown("The attachment could not be saved"));
  EXPECT_EQ(picture_test::FileBytes(png.string()), pngBytes);
  EXPECT_FALSE(fs::exists(Attachments() / (std::to_string(sequence) + ".pdf")));
  EXPECT_TRUE(HasScanFlag(static_cast<CTransaction&>(*Stored("INV1002"))));
  ExpectHealthy();

  CTrnForm* fresh = NewItemInvoice({{"W150", "1"}});
  ASSERT_NE(fresh, nullptr);
  const std::string gone = Source("gone.pdf", picture_test::Fixture("receipt.pdf"));
  ASSERT_TRUE(Drop(*fresh, {{gone}, {}, ""}));
  fs::remove(gone);
  EXPECT_EQ(SaveNewInvoice(*fresh, "Scan moved away"), "");
  EXPECT_TRUE(AlertShown("Image missing"));
  EXPECT_EQ(Icon(*fresh), "attachment");
  EXPECT_FALSE(HasScanFlag(fresh->Transaction()));
  Discard(*fresh);
}

// A transaction whose flag says it has an attachment the pictures folder does not hold:
// showing it (View Related Record on the pane) says so and drops the attachment.
TEST_F(TransactionAttachmentTest, ShowingAnAttachmentThatIsNotThereDropsIt) {
  ASSERT_TRUE(SetTransactionHasScan(std::uint32_t(SequenceOf("INV1002")), true));
  CTrnForm* w = OpenRef("INV1002");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Icon(*w), "hasattachment");
  w->picturePane->BecomeTarget();
  w->DoCommand(3052);
  EXPECT_TRUE(AlertShown("Transaction image is missing"));
  EXPECT_EQ(Icon(*w), "attachment");
  EXPECT_FALSE(HasScanFlag(w->Transaction()));
  EXPECT_TRUE(w->modified);
  Discard(*w);
}

}  // namespace
