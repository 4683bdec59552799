// Unzip: extracts every entry of a zip archive (read by minizip) into a folder that scripts
// may use, and the resolution of the "TMP/" and "CACHE/" folder prefixes that Unzip and
// LoadScriptFile share. Entries whose names would leave the destination (absolute names,
// "..", backslashes, drive letters) are refused, and extraction stops there. Registered
// from data/intrinsics/unzip.tsv. Main thread.
#pragma once

#include <cstdint>
#include <string>

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// "TMP/rest" becomes rest inside the private temporary folder, "CACHE/rest" rest inside the
// scripts' cache folder (made when missing); any other path is left alone. rest is first
// cut to 255 bytes (never inside a UTF-8 sequence) and every "..", followed by a separator
// or ending rest, becomes "---", so that rest stays inside its folder.
void ResolveScriptFolderPrefix(std::string& path);

// The most bytes one extraction writes; an archive that inflates to more stops there.
constexpr std::uint64_t kUnzipByteLimit = std::uint64_t(4) << 30;

// Extracts archive into destination (folders above each file made as needed): true when
// every entry was extracted. "Cannot open %s" goes to standard error for an archive that
// cannot be opened; an empty archive, an entry that cannot be read or written, a refused
// entry name ("[ERROR] Unzip: refused entry %s" logged) or passing byteLimit answers false,
// keeping what was written before.
bool UnzipToFolder(const std::string& archive, const std::string& destination,
                   std::uint64_t byteLimit = kUnzipByteLimit);

// Unzip(zipPath, destDirPath): 1 when every entry was extracted, else 0. Both paths pass
// the script sandbox (else 24); an existing destination is first moved aside into the
// private temporary folder.
void IntrinsicUnzip(CParser* parser, ParameterArray* args, ScriptValue* result);
