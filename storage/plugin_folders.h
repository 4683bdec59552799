// The plug-in folders: the standard plug-ins folder in the program's data folder, the
// custom plug-ins folder beside the open local document, their sub-folders, the
// document's pictures folders and the navigator's "Navigator Extras" folder. Special
// folders (CFileSpec::SpecifyInMagicFolder) place files in them by kind.
#pragma once

#include <cstdint>
#include <string_view>

#include "storage/file_spec.h"

// Folder names, inside the program's data folder and beside the document.
constexpr char kStandardPlugInsName[] = "Brantovale 9 Standard Plug-Ins";
// Names a folder that holds the standard plug-ins folder in place of the data folder.
constexpr char kStandardPlugInsLocationVariable[] = "Brantovale_StandardPlugInsLocation";
constexpr char kCustomPlugInsName[] = "Brantovale Custom Plug-Ins";
constexpr char kNavigatorExtrasName[] = "Navigator Extras";
// In the standard plug-ins folder: the 4-byte checksum (little-endian) of the set on disk.
constexpr char kStandardPlugInsChecksumName[] = "Standard Plugins 9 Checksum";

enum class PlugInFolder {
  StandardRoot,
  StandardReports,
  StandardForms,
  StandardScripts,
  StandardImportMaps,
  StandardNavigator,
  CustomRoot,
  CustomReports,
  CustomForms,
  CustomScripts,
  CustomImportMaps,
  CustomNavigator,
  Pictures,             // "Pictures for <company>" inside the custom plug-ins folder
  ProductPictures,      // its "Products" folder
  TransactionPictures,  // its "Transactions" folder
  UserPictures,         // its "User" folder
  Count
};

// The process-wide value of a plug-in folder: its path (empty when it has none, as the
// custom folders without a local document) and whether it was found. Main thread.
CFileSpec& PlugInFolderSpec(PlugInFolder which);

// The "Navigator Extras" folder inside the custom plug-ins folder; special-folder kind
// 18 looks there first. Main thread.
CFileSpec& NavigatorExtrasFolder();

// The company name of the open document, which names its pictures folder; set by the
// document lifecycle before SetUpPlugInFolders. The name is made fit to be a folder name
// (PathComponentFromText); one that cannot be is refused (no pictures folder), and an
// empty or blank one gives the folder "Pictures for".
void SetDocumentCompanyName(std::string_view name);

// Fills every plug-in folder value from the program's data folder (or the folder that the
// environment variable kStandardPlugInsLocationVariable names, when it is not empty:
// "[ERROR] no std plugins at %s" when the standard folder is not there), DocumentFileSpec
// and the company name; each value's valid flag says whether its folder exists. Makes
// nothing, except that without the environment variable a standard set whose checksum
// differs from the program's is replaced: the headless program removes the whole folder,
// the windowed one only its Scripts, Forms, Reports and Navigator folders (an Import Maps
// folder and loose files stay), then the set is extracted and the checksum written.
// Called at start-up and for each opened document. The folders are placed at the first ask
// of any of them (gFastPaths.pluginFoldersAtFirstAsk), from the document, the company name
// and the environment as they were at this call: a run that asks for none (most of the
// command line's) looks at none of them and extracts nothing.
void SetUpPlugInFolders();

// The standard plug-ins the program carries: their checksum is resource 'Hash' 128 and the
// extractor (installed at start-up by the program that carries the archive) writes them
// below the data folder. Without both nothing is installed.
using StandardPlugInsExtractor = bool (*)(const CFileSpec& dataFolder);
void InstallStandardPlugInsExtractor(StandardPlugInsExtractor extractor);
// Whether the checksum file in the standard plug-ins folder (a missing or short one reads
// as 0) differs from the program's checksum.
bool StandardPluginsChecksumDiffers(std::uint32_t programChecksum);
// Writes the checksum file anew ("[ERROR] could not write plugins hash file (%d)").
void WriteStandardPluginsChecksum(std::uint32_t programChecksum);

// Makes the custom plug-ins folder and its "Pictures for <company>" (with its "Products",
// "Transactions" and "User" folders), "Reports", "Forms", "Scripts" and "Import Maps"
// folders when missing, and updates their values. True when
// the custom plug-ins folder exists afterwards; false when there is none to make.
bool EnsureCustomPluginsFolder();

// Makes the "Navigator Extras" folder (and the custom plug-ins folder) when missing and
// sets NavigatorExtrasFolder(); what the navigator does when a background picture is
// chosen. True when the folder exists afterwards.
bool SetUpNavigatorExtrasFolder();

// Puts every plug-in folder value and the company name back to their start (tests).
void ResetPlugInFolders();
