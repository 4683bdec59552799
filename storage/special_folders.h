// Special folders: the well-known files of the process (the program's own file and the
// open local document) and the places that CFileSpec::SpecifyInMagicFolder chooses by
// kind, mapped to the XDG folders of the user (data, state, documents, desktop) and the
// private temporary folder.
#pragma once

#include <string>

#include "foundation/types.h"
#include "storage/file_spec.h"

// Kinds of CFileSpec::SpecifyInMagicFolder.
enum MagicFolderKind : int {
  kMagicTemporary = 0,
  kMagicStandardReports = 1,
  kMagicStandardForms = 2,
  kMagicCustomReports = 3,
  kMagicCustomForms = 4,
  kMagicNone = 5,
  kMagicBesideProgram = 6,
  kMagicBesideDocument = 7,
  kMagicStandardPlugIns = 8,
  kMagicCustomPlugIns = 9,
  kMagicReports = 10,      // custom, else standard
  kMagicForms = 11,        // custom, else standard
  kMagicScripts = 12,      // custom, else standard
  kMagicCustomScripts = 13,
  kMagicStandardScripts = 14,
  kMagicImportMaps = 15,   // custom, else standard
  kMagicCustomImportMaps = 16,
  kMagicStandardImportMaps = 17,
  kMagicNavigator = 18,    // "Navigator Extras", custom, else standard
  kMagicStandardNavigator = 19,
  kMagicDocuments = 20,
  kMagicHome = 21,
  kMagicProgramFolder = 22,
  kMagicUserData = 23,
  kMagicProductPictures = 25,
  kMagicTransactionPictures = 26,
  kMagicInvoiceForms = 27,  // "Plain/Invoices" in custom, else standard Forms
  kMagicUserPictures = 28,
  kMagicAutosave = 29,
  kMagicProgramData = 30,
  kMagicDesktop = 31,
  kMagicLocalUserData = 32,
  kMagicCache = 33,
  kMagicSqlite = 35,         // "Sqlite" in the custom plug-ins folder
  kMagicPicturesSqlite = 36  // "Sqlite" in the document's pictures folder
};

// Modes of CFileSpec::SpecifyInMagicFolder.
constexpr int kMagicMayBeNew = 0;
constexpr int kMagicMustExist = 1;
constexpr int kMagicMustExistInFolder = 2;
constexpr int kMagicAnyKnownExtension = 3;

// The running program's own file (/proc/self/exe), read at its first ask
// (gFastPaths.programFileAtFirstAsk) or by InitProgramFileSpec at start-up; empty when it
// cannot be read. Main thread.
const CFileSpec& ProgramFileSpec();
// The file of the open local document; empty when none. Set by the document lifecycle
// whenever a document is opened or saved under a new name. Main thread.
extern CFileSpec DocumentFileSpec;
void SetDocumentFileSpec(const CFileSpec& spec);

// At start-up: reads the program's own file now, unless it is to be read at its first ask.
void InitProgramFileSpec();
// True when DocumentFileSpec names a local document (not a server address).
bool IsLocalDocumentOpen();

// The user's documents folder ($HOME/Documents, else $HOME), where a save dialog for the
// user's own output starts.
std::string UserDocumentsFolder();

// The program's data folder as a file spec (made when missing), valid when it exists.
CFileSpec ProgramDataFolderSpec();

// Looks through the folder's files (not its sub-folders) for the first whose name equals
// name without regard to case; when name has no extension the file-type table knows, a
// file of the name with any extension matches. Sets foundPath to its full path.
bool FindFileWithKnownExtension(const char* folderPath, ConstStr255Param name, std::string& foundPath);

// Puts the program's file (read again at the next ask), DocumentFileSpec and the plug-in folder values back to their
// start (tests).
void ResetWellKnownFolders();
