// Files of a server document: downloads from the server in chunks (the document's resource
// file, backups, the custom plug-ins archive, spooled output), the server document's
// resource file that the program reads as it reads a local document's.
//
// A chunk is one request with "offset", "bytes" and, for a file the server names, "#path";
// the reply carries "err" (non-zero: the server's failure code) and "file_data": for op 84
// (spooled output) the chunk zlib-compressed and Base64-encoded, for every other op the
// chunk in hexadecimal. Main thread.
#pragma once

#include <cstdint>
#include <string>

class CFile;
class CXDataFile;

// The progress messages of the downloads.
constexpr std::int16_t kFetchingPluginsMessage = 81;
constexpr std::int16_t kFetchingSettingsMessage = 82;
constexpr std::int16_t kFetchingOutputMessage = 83;
constexpr std::int16_t kDownloadingBackupMessage = 84;

// The count bytes a chunk's "file_data" text carries for op; false (bytes empty) when the
// text does not decode to exactly count bytes.
bool DecodeFileChunk(const std::string& text, std::int32_t op, std::int64_t count, std::string& bytes);

// Downloads length bytes by op into a file: existing (open; the op becomes 84), or a new
// data file at filePath (a file already there is replaced), or a new temporary data file
// "File from server". Chunks are at least 1 MiB (op 84: 2 MiB) and a two-hundredth (op 84:
// a hundredth) of the length. Progress shows for a server path or more than 4 MiB; with
// cancelButton the user may stop it, which tells the server with a last request of 1
// byte at length - 1. Returns the file (closed unless existing was given; the caller owns
// a new one), also when the transfer ended early; null when no file could be made.
// complete (may be null) tells whether every byte arrived: a server error, a chunk of the
// wrong size or a stop leave it false and are logged. Transport failures raise the
// request's Exception after the new file is closed and deleted.
CFile* FetchFileFromServer(const char* serverPath, std::int64_t length, std::int32_t op, const char* filePath,
                           bool cancelButton, std::int16_t progressMessage, CFile* existing, bool* complete = nullptr);

// The open server document's resource file: fetched by op 65 on first use (its size is
// the log-in's "bloblist_size"), read as a 'BVD8' resource list kept in memory and the
// downloaded file deleted. Null when no server document is open, it has no resources or
// the fetch failed (logged; not tried again on this connection). CloseServerClientConnection
// disposes it.
CXDataFile* FetchServerResourceFile();
// The file holding the open document's resources: the server document's resource file,
// else the local document's data file (CurrentDocumentFile); null for neither.
CXDataFile* GetDocumentResourceFile();

