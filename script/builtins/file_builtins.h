// The file built-ins of scripts: File_Open, File_Close, File_Path, File_GetLength,
// File_SetMark, File_GetMark, File_Read, File_ReadLine, File_Write, File_Move and
// CreateFolder. Every path passes the script sandbox (script_sandbox.h); open files are
// CTextFile objects held in the file family of the handle registries (script_handles.h),
// so the unload report closes what a script leaves open.
#pragma once

#include <cstdint>
#include <string>

#include "script/builtins/script_handles.h"

class CTextFile;

// The file that File_Open("STDIN") reads while a statement importer script runs (the
// statement import installs the source at start-up); empty when none runs.
using StatementFileSource = std::string (*)();
void SetStatementFileSource(StatementFileSource source);

// File_Read refuses to read this many bytes or more at once (error 53).
constexpr std::uint32_t kFileReadLimit = 20000000;

// The open file of a file handle: owns the text file and closes it (writing buffered
// output) when freed.
class CScriptFile : public MScriptHandleObject {
 public:
  explicit CScriptFile(CTextFile* file) : mFile(file) {}
  ~CScriptFile() override;
  CScriptFile(const CScriptFile&) = delete;
  CScriptFile& operator=(const CScriptFile&) = delete;
  CTextFile* File() const { return mFile; }

 private:
  CTextFile* mFile;
};
