// The XML deployment form of scripts (".bvxml", the form the XML import installs):
//
//   <?xml version="1.0"?>
//   <brantovale>
//     <install><script name="N" enable="true|false"><![CDATA[text]]></script></install>
//     <install><form name="N" checksum="C">hex of the definition's bytes</form></install>
//   </brantovale>
//
// A script's text goes through ConvertLineEnds; a "]]>" in it is split across two CDATA
// sections. A form's checksum is SignedAdler32 from 0 over the whole of its definition's
// bytes (as the import checks it), bit 31 cleared, in decimal. Entries from files or
// packages are passed over. The file is written whole beside its place, then renamed into
// it, so a failure leaves the old file as it was. Main thread.
#pragma once

#include <string>
#include <vector>

#include "foundation/types.h"

class NativeHelperScript;

// The document of the named entries of host (in that order; names without an entry are
// passed over).
std::string ScriptsAsXML(NativeHelperScript& host, const std::vector<std::string>& names);
// Writes it to path: 0 or the file system's error.
OSErr ExportScriptsAsXML(NativeHelperScript& host, const std::vector<std::string>& names, const std::string& path);
