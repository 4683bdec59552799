// Transaction attachments: one picture or PDF per transaction (a scanned invoice or
// receipt), the file "<sequence number>.<extension>" in the "Transactions" folder of the
// document's pictures folder (picture_folder.h), looked for as jpg, pdf, png, jpeg, bmp,
// psd, tiff, tif, gif. Attachments are stored byte for byte, never re-encoded; a refused
// file leaves the old attachment in place. The transaction's Flags bit fTrans_HasScan
// says whether it has one. On a server document the attachments live on the server:
// TransactionImageFileName answers none, and the stores, reads and deletes go there
// (server_pictures.h). Main thread; a document open.
#pragma once

#include <cstdint>
#include <string>

#include "storage/file_spec.h"

// The Flags bit of a transaction that has an attachment.
constexpr std::uint32_t kTransactionHasScan = 0x100000;

// The first existing attachment of the transaction; false when there is none or the
// Transactions folder is not set up.
bool TransactionImageFileName(std::int32_t sequence, CFileSpec& spec);

// Deletes every attachment file of the transaction.
void DeleteTransactionImages(std::int32_t sequence);

// Replaces the attachment with a copy of a file of one of the imported types (png, jpg,
// jpeg, tiff, tif, gif, pdf, bmp); a source that is not set only deletes it. False, the
// old attachment kept, when the file is refused (see ReadPictureFileToImport) or cannot
// be written.
bool LoadTransactionPictureFile(std::int32_t sequence, const CFileSpec& source);

// The attachment's bytes; false when there is none.
bool GetTransactionImage(std::int32_t sequence, std::string& data);

// Sets (or clears) fTrans_HasScan of the transaction with the sequence number, written
// back under the record's lock (and, on a local document, its lock in the document's lock
// file). False when there is not exactly one such transaction or another user holds it.
bool SetTransactionHasScan(std::uint32_t sequence, bool hasPicture);
