// The sending of a local document to the server the connection is logged in to (a
// connect-only log-in, connect_to_server.h): the document's backup archive goes in chunks,
// each one request op 3, while the progress window "Uploading..." shows how far it got and
// lets the user stop. The server keeps what it receives apart until the last chunk has
// come, so an upload that ends early leaves no document there.
//
// | chunk  | parameters, in order                                                          |
// |--------|-------------------------------------------------------------------------------|
// | first  | user, password (the server log-in's digest), name (all three hex-text), total,|
// |        | replace (0, or 1 once the user agreed to replace), offset, bytes, file_data   |
// | later  | session (hex-text, as the first reply gave it), offset, bytes, file_data      |
//
// file_data is the chunk's bytes in base64. Reply: "ok" 1, and for the first chunk
// "session" (hex-text of at most 255 bytes); otherwise "err" (decimal) and "reason" (text):
// err -48 means that the server holds a document of that name already. Main thread.
#pragma once

#include <cstdint>
#include <string>

// The bytes of a chunk (the last one shorter).
constexpr std::int64_t kUploadChunkBytes = 131072;
// The server's answer to a name it holds already.
constexpr std::int32_t kUploadNameExists = -48;
// The progress message "Uploading...".
constexpr std::int16_t kUploadingMessage = 74;

struct DocumentUpload {
  std::string archivePath;     // the backup archive sent
  std::string name;            // the document's file name on the server
  std::string serverUser;      // the server log-in's user
  std::string passwordDigest;  // the server log-in's password as the log-in sent it
};

enum class EUploadOutcome {
  kUploaded,   // every byte arrived and the server took the document
  kDeclined,   // the name exists and the user chose not to replace it
  kRefused,    // the server refused a chunk ("Could not upload file" with its reason shown)
  kCancelled,  // the user stopped it, or the archive could not be read (logged)
};

// Sends upload's archive. A name the server holds already asks "Replace existing file?";
// Yes sends the first chunk again with replace 1. Raises the request's Exception when the
// connection fails.
EUploadOutcome SendDocumentToServer(const DocumentUpload& upload);
