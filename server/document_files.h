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


// The largest plug-ins archive the server takes in one upload.
constexpr std::int64_t kPluginsUploadMaximum = 14999000;

// Uploads the custom plug-ins to the server (op 78): the whole custom plug-ins folder
// ("#clobber" 1: it replaces the server's), or only relativePath inside it (colon form,
// ":Reports:Sales.txt"), archived into the temporary file "Plugins upload". False with an
// alert when there is no custom plug-ins folder (no alert), the archive cannot be made or
// holds nothing (a path naming nothing in the folder), is longer than
// kPluginsUploadMaximum, or the server refuses it ("err" 1: no plug-ins folder on the
// server; other: unexpected). Raises the request's Exception.
bool UploadPluginsToServer(const char* relativePath);

// Sends the document's logo to the server (op 73): picture 150 of the document's resource
// file, the first of the types '.EMF', '.BMP' and 'GRAF' it holds, as "type" and its bytes
// as hexadecimal "data" ("GRAF" and empty when it holds none). Raises the request's
// Exception.
void UploadLogoToServer();

// The file in the custom plug-ins folder holding, in 4 bytes (little-endian), the checksum
// of the server's custom plug-ins last installed.
constexpr char kPluginsChecksumFileName[] = "Custom Plugins Checksum";

// Whether the checksum file (missing or short: never installed) differs from checksum.
bool PluginsChecksumDiffers(std::uint32_t checksum);
// Writes the checksum file; false when it cannot be written.
bool StorePluginsChecksum(std::uint32_t checksum);

// Brings this computer's custom plug-ins in step with the server's (its archive of length
// bytes, op 74), unless the checksum file already holds checksum. The archive is extracted
// aside first; only its "Brantovale Custom Plug-Ins" folder is taken, into the program's
// data folder, and only when the whole archive arrived and extracted. The command-line
// program (or the preference clobberCustomPlugins) replaces the folder there, else the
// server's files are laid over it; the checksum is stored last. True when installed.
bool SyncCustomPluginsFromServer(std::int64_t length, std::uint32_t checksum);
