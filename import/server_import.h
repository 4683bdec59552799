// The hand-over of a large import to the server: instead of writing record by record
// through server selections, the whole source (deflated, Base64) and the import map go to
// the server in one request (op 102), which runs the import; the client polls it (op 103)
// until it is done and reads its result. Lines of the server's texts tagged "[REJECTED]"
// go to the rejected-records file in the user's Documents folder.
#pragma once

#include <cstdint>
#include <string>

// The rejected-records file's name, in the Documents folder.
constexpr char kRejectedRecordsFileName[] = "BV Import Rejected Records.txt";

// True when a server document is open and connected, the server is at least 7.1.8b3, the
// program does not run without remote work (-d), and the upload setting says always, or
// says neither always nor never while the average round trip is above 6 ms.
bool ShouldImportOnServer();

struct ServerImportOptions {
  bool update = false;
  bool returnSequence = false;
  bool post = false;
  bool discard = false;
  std::uint32_t sequenceNumber = 0;
  bool errorLog = false;  // write the error text to "Scripted Import Error Log.txt"
};

// Runs the import of the file at sourcePath with the map text on the server. True when
// the server reports success; out then holds its result text, else the error text (or
// the reason the request was not sent), with the rejected lines taken out.
bool ImportTextWithMap(const std::string& sourcePath, const std::string& mapText, std::string& out,
                       const ServerImportOptions& options);

// Removes the lines holding "[REJECTED]" (at least ten bytes long) from text, which keeps
// its other lines each ended by CR LF (a last line without an end stays as it is); with
// keep set each removed line from its eleventh byte on goes to the rejected-records file.
void SplitRejectedLines(std::string& text, bool keep);
// Adds one line (ended by CR) to the rejected-records file, making it when needed.
void AppendRejectedRecord(const std::string& line);
// Closes the rejected-records file of this import.
void CloseRejectedRecords();
// The rejected-records file the last import on the server wrote, "" when it rejected none.
std::string LastRejectedRecordsPath();
