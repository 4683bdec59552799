// The journal dump: every record of a session journal as text ("session.text") and as XML
// ("session_dump.xml", by default in the open document's folder), for diagnosis. Record
// images are unpacked through the current schema, so a dump needs no open document.
#pragma once

#include <cstdint>

class CSession;

// Dumps the journal of session (open for reading) from its start: the text file beside the
// XML file, which is session.dumpOutputPath or "session_dump.xml" in the document's folder.
// A start-session record of another reference ends the dump unless the session is
// tolerant. The XML is always well-formed: what is open when the journal ends (at an
// end-session record, a cut or a damaged record) is closed after End_Of_Session_Data.
// False when a file could not be made (logged). *transactions, when given, receives the
// number of database transactions dumped: the complete outermost ones, and each operation
// written outside any.
bool DumpSession(CSession& session, std::int32_t* transactions = nullptr);

// Dumps the journal at sessionPath to the XML file outputPath (session.text beside it),
// tolerantly, each file written whole in its path's place (destination_file.h). The number
// of database transactions dumped, or the OSErr (negative) of opening the journal, or ioErr
// when a file could not be written.
std::int32_t DumpSessionFile(const char* sessionPath, const char* outputPath);
