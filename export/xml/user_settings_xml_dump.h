// The user settings dump: for each user of the open document who has stored settings, the
// login name, the general data with every text setting under its own element name, and
// the user's personal resources, as XML.
#pragma once

class CTextFile;

// Writes the dump into the text file (open for writing); false when a write failed. The
// general data's password hash is written only to callers who may read secret fields.
bool DumpUserSettingsXML(CTextFile& file);
