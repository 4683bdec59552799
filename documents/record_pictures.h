// Record pictures: the picture of a product code (folder "Products") and the pictures that
// scripts, reports and layouts keep under keys of their own (folder "User"), as files of
// the document's pictures folder (picture_folder.h). A code has at most one picture,
// named by EscapePictureName of "<code>.<extension>"; product and user pictures are looked
// for as png, jpg, jpeg, tiff, tif, gif, pdf, bmp.
//
// A store checks the new picture whole before anything changes: a refused picture (an
// extension that is not imported, damaged data, a file that cannot be read) leaves the
// old one in place. Pictures are stored as they come (no re-encoding). On a server document
// the pictures live on the server: the finds answer none, and the stores, reads and
// deletes go there (server_pictures.h). Main thread; a document open.
#pragma once

#include <string>
#include <string_view>

#include "foundation/types.h"
#include "storage/file_spec.h"

// The kinds of picture: "product" for a product code, any other text for a user key.
constexpr std::string_view kProductPictureKind = "product";
constexpr std::string_view kUserPictureKind = "user";

// Each of * < > : / \ | becomes "@" and its byte in two lower-case hexadecimal digits
// ('/' gives @2f); the result is cut to 255 bytes.
std::string EscapePictureName(std::string_view name);

// The first existing picture file of the product code / user key; false when there is
// none or the folder is not set up.
bool FindPictureFile(std::string_view code, CFileSpec& spec);
bool FindUserPictureFile(std::string_view key, CFileSpec& spec);

// Deletes every picture file of the code / key; by kind.
void DeletePictureFiles(std::string_view code);
void DeleteUserPictureFiles(std::string_view key);
void DeletePictureFilesOfKind(std::string_view code, std::string_view kind);

// Replaces the code's picture with data held in memory, stored with the extension its
// first bytes give ("jpg" when they give none). Data of 5 bytes or fewer only deletes the
// picture. False, the old picture kept, for damaged data (a recognised kind that is not
// whole, or psd) or a failed write.
bool StorePictureData(std::string_view code, std::string_view data, std::string_view kind);

// Replaces the code's picture with a copy of a picture file, stored with its type's
// extension; a source that is not set only deletes the picture. False, the old picture
// kept, when the file is refused (see ReadPictureFileToImport) or cannot be written.
bool LoadPictureFile(std::string_view code, const CFileSpec& source, std::string_view kind);
bool ImportProductPictureFile(std::string_view code, const CFileSpec& source);

// The picture's bytes; false when there is none.
bool GetProductImage(std::string_view code, std::string& data);
bool GetUserImage(std::string_view key, std::string& data);

// The key under which the company logo is kept among the document's user pictures, as
// image data or as an enhanced metafile (stored with the extension "emf").
constexpr const char* kLogoPictureKey = "logo";
// The logo's kinds: an enhanced metafile, or image data.
constexpr FourCharCode kLogoMetafileKind = MakeFourCharCode(".EMF");
constexpr FourCharCode kLogoImageKind = MakeFourCharCode("GRAF");
// The logo picture and its kind (by its bytes); false, kind 'GRAF', when there is none.
bool GetLogoPicture(std::string& data, FourCharCode* kind = nullptr);
// The logo picture's bytes when the document is set to print its logo and holds one, else
// empty (forms and reports then print the company name in its place).
std::string PrintedLogoPicture();
