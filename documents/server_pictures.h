// The pictures of a server document: product pictures, user pictures (any key of scripts,
// reports and layouts) and transaction attachments live on the server and travel in two
// requests. Record pictures and attachments (record_pictures.h, transaction_attachments.h)
// come here instead of to the pictures folder when the document is on a server.
//
// | op | parameters, in order                                               | reply used      |
// |----|--------------------------------------------------------------------|-----------------|
// | 80 | type, prodcode (hex) / key (hex) / seq, [#pathOnly 1]              | #imagedata (hex) |
// |    |                                                                    | or #imagepath   |
// | 81 | type, prodcode / key / seq, have_image (1 or 0), [imagedata (hex), | nothing         |
// |    | [file_ext]]                                                        |                 |
//
// type is "product", "user" or "transaction". A put checks the picture first: data over
// 14,999,500 bytes (hexadecimal over 29,999,000 characters) are refused with the alert
// "Image file too large", data put from memory under 10 bytes with "Image file appears to
// be corrupt", and damaged data are refused as a local store refuses them; a refused
// picture sends nothing and leaves the server's as it was. Puts go only to a server whose
// version allows them (not a 5.x server, nor one that named no version). Main thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/file_spec.h"

// The record a picture of the server belongs to.
struct ServerPictureOwner {
  std::string type;  // "product", "user" or "transaction"
  std::string key;   // the product code, the user key, or the sequence number in decimal
};
ServerPictureOwner ProductPictureOwner(std::string_view code);
ServerPictureOwner UserPictureOwner(std::string_view key);
ServerPictureOwner TransactionPictureOwner(std::int32_t sequence);
// By the kinds of the record pictures: "product", or a user key for any other.
ServerPictureOwner PictureOwnerOfKind(std::string_view code, std::string_view kind);

// The picture's bytes (op 80); false when the server has none or the request failed.
bool GetServerPicture(const ServerPictureOwner& owner, std::string& data);
// The picture's path on the server (op 80 with "#pathOnly"); empty when there is none.
std::string GetServerPicturePath(const ServerPictureOwner& owner);
// Replaces the picture with data held in memory (empty data removes it). False when the
// picture was refused, the server takes no puts, or the request failed.
bool PutServerPicture(const ServerPictureOwner& owner, std::string_view data);
// Replaces the picture with a picture file, its extension sent as "file_ext" (an empty
// source removes it). False as PutServerPicture, or when the file is refused as a local
// import refuses it.
bool PutServerPictureFile(const ServerPictureOwner& owner, const CFileSpec& source);
// Removes the picture.
bool RemoveServerPicture(const ServerPictureOwner& owner);

// The operations by their record kinds.
inline std::string GetProductImagePath(std::string_view code) { return GetServerPicturePath(ProductPictureOwner(code)); }
inline std::string GetUserImagePath(std::string_view key) { return GetServerPicturePath(UserPictureOwner(key)); }
inline std::string GetTransactionImagePath(std::int32_t sequence) {
  return GetServerPicturePath(TransactionPictureOwner(sequence));
}
inline bool StoreProductImage(std::string_view code, std::string_view data) {
  return PutServerPicture(ProductPictureOwner(code), data);
}
inline bool ImportProductImageFile(std::string_view code, const CFileSpec& source, std::string_view kind) {
  return PutServerPictureFile(PictureOwnerOfKind(code, kind), source);
}
inline bool DeleteUserImageOnServer(std::string_view key) { return RemoveServerPicture(UserPictureOwner(key)); }
inline bool StoreTransactionImage(std::int32_t sequence, std::string_view data) {
  return PutServerPicture(TransactionPictureOwner(sequence), data);
}
inline bool ImportTransactionImageFile(std::int32_t sequence, const CFileSpec& source) {
  return PutServerPictureFile(TransactionPictureOwner(sequence), source);
}
