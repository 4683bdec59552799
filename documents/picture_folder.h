// The files of the document's pictures folder ("Pictures for <company>" in the custom
// plug-ins folder): one picture per product code, user key or transaction, stored as
// <base>.<extension> in the "Products", "User" or "Transactions" folder. Record pictures
// and transaction attachments name their files and call these; the lookup orders and the
// importable extensions are data (data/picture_extensions.tsv).
//
// A new picture is checked whole and written beside the old one (a new file renamed over
// a file of the same name) before the base's files of other extensions go, so a refused or
// failed store leaves the old picture as it was. Main thread.
#pragma once

#include <string>
#include <string_view>

#include "storage/file_spec.h"

enum class PictureFolderKind { kProducts, kTransactions, kUser };

// A picture's file name: the base, '.' and the extension.
std::string PictureFileName(std::string_view base, std::string_view extension);

// The first existing file of the base in the kind's lookup order; false when there is
// none or the kind's folder is not set up.
bool FindPictureFileOf(PictureFolderKind kind, std::string_view base, CFileSpec& spec);

// Deletes every file of the base in the kind's lookup order.
void DeletePictureFilesOf(PictureFolderKind kind, std::string_view base);

// The whole file of the base found first, into data; false when there is none or it
// cannot be read.
bool ReadPictureFileOf(PictureFolderKind kind, std::string_view base, std::string& data);

// Stores data as the base's picture with the extension (a whole picture is the caller's
// check): makes the folders when missing, writes the new file in place of one of the same
// name, then deletes the base's files of other extensions. False, with the old picture
// kept, when the folder cannot be made or the write fails (logged).
bool ReplacePictureFileOf(PictureFolderKind kind, std::string_view base, std::string_view extension,
                          std::string_view data);

// A picture file to import: the stored extension its name gives (jpeg becomes jpg, tiff
// tif) and its bytes, checked whole and of the kind the extension names. False, logged,
// for an extension that is not imported ("[ERROR] unsupported image type"), a file that
// cannot be opened or read ("[ERROR] failed to open picture file", "[ERROR] failed to
// read picture file") and damaged data ("[ERROR] damaged picture file %s").
bool ReadPictureFileToImport(const CFileSpec& source, std::string& extension, std::string& data);
