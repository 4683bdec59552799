// The transaction window's attachment: one scanned document or picture per transaction,
// given by a file dropped on the window or chosen through the pane's Import Image..., or a
// picture pasted into the pane; shown as an icon in L_PICTURE; stored after the
// transaction is written, in the document's pictures folder as "<sequence number>.<ext>"
// (documents/transaction_attachments.h); and removed by Delete Image... .
#include <string>
#include <vector>

#include "documents/document_hooks.h"
#include "documents/picture_data.h"
#include "documents/picture_folder.h"
#include "documents/transaction_attachments.h"
#include "foundation/log.h"
#include "foundation/object.h"
#include "foundation/dialog_utils.h"
#include "platform/external_process.h"
#include "platform/ui_port.h"
#include "platform/window/drag_drop.h"
#include "records/field_numbers.h"
#include "records/raw_fields.h"
#include "records/selection.h"
#include "records/transaction.h"
#include "storage/file_spec.h"
#include "storage/file_types.h"
#include "storage/scratch_file.h"
#include "storage/transaction_kinds.h"
#include "storage/x_data_file.h"
#include "storage/session.h"
#include "trnentry/attachment_picture.h"
#include "trnentry/transaction_window.h"
#include "ui/framework/bureaucrat.h"
#include "ui/framework/drop_target.h"

namespace {

// The format of drags that began inside the program.
constexpr const char* kOwnDragFormat = "QDRX";

// The file types an attachment may be: PICT drawings are not read.
bool IsAttachableFile(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  switch (FileTypeFromExtension(path.substr(dot + 1))) {
    case 'BMP ': case 'GIF ': case 'JPEG': case 'PDF ': case 'PNG ': case 'TIFF': return true;
    default: return false;
  }
}

}  // namespace

CPane* CTrnForm::InstallPicturePane(const FormItemSpec& spec, std::int16_t item) {
  if (item != kPicture) return CRForm::InstallPicturePane(spec, item);
  picturePane = CAttachmentPicture::Install(*this, spec, item);
  return picturePane;
}

bool CTrnForm::CanAcceptDrop(const ::DropData& data) {
  for (const std::string& format : data.formats)
    if (format == kOwnDragFormat) return false;
  return data.files.size() == 1 && IsAttachableFile(data.files.front());
}

bool CTrnForm::AcceptDrop(const ::DropData& data) {
  if (!picturePane || readOnly || !CanAcceptDrop(data)) return false;
  picturePane->SetImageFile(data.files.front());
  ++picturePane->changeCount;
  attachmentChanged = true;
  modified = true;
  SetHasAttachment(true);
  return true;
}

bool CTrnForm::AcceptDrag(CDropTarget& target, WParam, Point) {
  return target.Data() && picturePane && !readOnly && !DocumentHooks().IsServerClient() && CanAcceptDrop(*target.Data());
}

void CTrnForm::DropData(CDropTarget& target) {
  if (target.Data()) AcceptDrop(*target.Data());
}

void CTrnForm::SetHasAttachment(bool on) {
  if (record) {
    const std::uint32_t flags = RawField32(Transaction(), TransactionFields::Flags);
    const std::uint32_t wanted = on ? flags | kTransactionHasScan : flags & ~kTransactionHasScan;
    if (wanted != flags) SetField32(Transaction(), TransactionFields::Flags, wanted);
  }
  if (!picturePane) return;
  if (!on) {
    picturePane->hasFile = false;
    picturePane->filePath.clear();
  }
  picturePane->ShowHasAttachment(on);
}

void CTrnForm::LoadAttachmentState() {
  attachmentChanged = false;
  if (picturePane) {
    picturePane->ClearPicture();
    // A read-only window offers no picture commands.
    picturePane->contextMenuFlag = !readOnly;
  }
  SetHasAttachment(mode == kBrowse && (RawField32(Transaction(), TransactionFields::Flags) & kTransactionHasScan));
}

void CTrnForm::DeleteAttachment() {
  if (readOnly) return;
  if (DoAlert("Delete scanned document?",
              "Are you sure you want to delete the scanned document file associated with this transaction?", 0, nullptr,
              "Delete", "Don't Delete", nullptr, 0) != 1)
    return;
  attachmentChanged = true;
  modified = true;
  if (picturePane) {
    picturePane->ClearPicture();
    ++picturePane->changeCount;
  }
  SetHasAttachment(false);
}

bool CTrnForm::ShowAttachment() {
  if (!picturePane || gGopher != picturePane) return false;
  std::string data;
  if (attachmentChanged) data = picturePane->GetPictureData();
  else if (selection && !record->isNew) GetTransactionImage(std::int32_t(selection->CurrentSequenceNumber()), data);
  if (data.empty()) {
    DoAlert("Transaction image is missing", "Transaction Pictures folder may have been modified or moved", 2, nullptr,
            kDefaultButtons, nullptr, nullptr, 0);
    SetHasAttachment(false);
    attachmentChanged = true;
    modified = true;
    return true;
  }
  // The desktop's viewer shows a copy, so the stored file is never changed through it.
  const std::string extension = PictureDataExtension(data);
  Owned<CXDataFile> file(MakeTempDataFile("Attachment", FileTypeFromExtension(extension.empty() ? "jpg" : extension)));
  if (!file || file->WriteAllFromString(data) != noErr || file->Close() != noErr || !OpenWithDesktop(file->GetPath()))
    SysBeep();
  return true;
}

bool CTrnForm::CheckAttachmentForSave(const std::vector<CDetail*>&) {
  if (!attachmentChanged || !picturePane || !picturePane->FileMissing()) return true;
  DoAlert("Image missing",
          "The image file added to this transaction has been moved or deleted. When you add an image, do not delete "
          "the original file until after you save the transaction.",
          0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
  SetHasAttachment(false);
  return false;
}

void CTrnForm::SaveAttachmentImage() {
  if (!attachmentChanged || !picturePane || !selection) return;
  CTransaction& trans = Transaction();
  const auto sequence = std::int32_t(selection->CurrentSequenceNumber());
  bool stored = true;
  if (DocumentHooks().IsServerClient()) {
    // A server document keeps its attachments on the server, which this window does not reach.
    LogMessage("[ERROR] transaction attachments are not stored on a server document");
    stored = false;
  } else if (!(RawField32(trans, TransactionFields::Flags) & kTransactionHasScan)) {
    DeleteTransactionImages(sequence);
  } else if (picturePane->hasFile) {
    CFileSpec source;
    stored = source.SetPath(picturePane->filePath.c_str()) && LoadTransactionPictureFile(sequence, source);
  } else if (const std::string data = picturePane->GetPictureData(); data.size() > 5) {
    const std::string extension = PictureDataExtension(data);
    stored = IsWholePicture(data) &&
             ReplacePictureFileOf(PictureFolderKind::kTransactions, std::to_string(sequence),
                                  extension.empty() ? "jpg" : extension, data);
  }
  if (stored) return;
  // The transaction says it has an attachment exactly when the pictures folder holds one (a
  // refused file leaves the former one in place).
  LogMessage("[ERROR] Error writing image file %d", sequence);
  CFileSpec former;
  const bool kept = !DocumentHooks().IsServerClient() && TransactionImageFileName(sequence, former);
  picturePane->ClearPicture();
  const bool flagged = RawField32(trans, TransactionFields::Flags) & kTransactionHasScan;
  SetHasAttachment(kept);
  if (flagged != kept) {
    StSessionTransaction transaction(kTransModifyTransaction);
    if (trans.Write() != noErr) LogMessage("[ERROR] the transaction's attachment flag could not be cleared");
  }
  DoAlert("The attachment could not be saved",
          "The file could not be read as a picture or PDF, or could not be written to the pictures folder. The "
          "transaction itself was saved; attach the file again.",
          0, nullptr, kDefaultButtons, nullptr, nullptr, 0);
}
