/*
 * Chooses for each attachment request between the server's picture store and the local pictures
 * folder. The server is asked for by an owner made from the sequence number, the local folder by a
 * file name made from the same number. The has-scan flag is separate: storing or deleting a
 * picture here does not change it, so callers set it through SetTransactionHasScan.
 */
#include "documents/transaction_attachments.h"

#include "accounting/shared_locks.h"
#include "documents/document_hooks.h"
#include "documents/picture_folder.h"
#include "documents/server_pictures.h"
#include "records/field_numbers.h"
#include "records/owned_record.h"
#include "records/raw_fields.h"
#include "records/schema_tables.h"
#include "records/selection.h"

namespace {

// The file name without its extension: transaction 17 gives "17".
std::string Base(std::int32_t sequence) { return std::to_string(sequence); }

// A server document keeps its attachments on the server (server_pictures.h).
bool OnServer() { return DocumentHooks().IsServerClient(); }

}  // namespace

bool TransactionImageFileName(std::int32_t sequence, CFileSpec& spec) {
  // On a server document the folder is not searched and spec is left untouched.
  return !OnServer() && FindPictureFileOf(PictureFolderKind::kTransactions, Base(sequence), spec);
}

void DeleteTransactionImages(std::int32_t sequence) {
  if (OnServer()) {
    RemoveServerPicture(TransactionPictureOwner(sequence));
    return;
  }
  DeletePictureFilesOf(PictureFolderKind::kTransactions, Base(sequence));
}

bool LoadTransactionPictureFile(std::int32_t sequence, const CFileSpec& source) {
  if (OnServer()) return ImportTransactionImageFile(sequence, source);
  if (source.IsEmpty()) {
    DeleteTransactionImages(sequence);
    return true;
  }
  std::string extension;
  std::string data;
  // The source is read and checked in full before the old file is replaced, so a refusal here
  // leaves the folder unchanged.
  if (!ReadPictureFileToImport(source, extension, data)) return false;
  return ReplacePictureFileOf(PictureFolderKind::kTransactions, Base(sequence), extension, data);
}

bool GetTransactionImage(std::int32_t sequence, std::string& data) {
  if (OnServer()) return GetServerPicture(TransactionPictureOwner(sequence), data);
  return ReadPictureFileOf(PictureFolderKind::kTransactions, Base(sequence), data);
}

bool SetTransactionHasScan(std::uint32_t sequence, bool hasPicture) {
  // Sequence 0 is turned away before any search is made.
  if (sequence == 0) return false;
  OwnedRecord record = NewRecordOnSelection(kTransactionTable);
  CSelection* found = record->Selection();
  if (found->Search(kSearchNew, TransactionFields::SequenceNumber, kRelationEqual, std::intptr_t(sequence)) != noErr ||
      found->Count() != 1) {
    return false;
  }
  found->GoToFirst();
  StSharedRecordLock lock(*record);
  if (!lock.Held()) return false;
  // Read once the lock is held, and changed by one bit: flags 0x3 become 0x100003 when set and 0x3
  // again when cleared.
  const std::uint32_t flags = RawField32(*record, TransactionFields::Flags);
  SetField32(*record, TransactionFields::Flags, hasPicture ? flags | kTransactionHasScan : flags & ~kTransactionHasScan);
  return record->Write() == noErr;
}
