// The sample document "Duvi Widgets": the copy the program makes, from its sample-document
// resource ('DUVI' 128, a gzip of a document the build made), in the program's data folder,
// and the navigator's sample link without windows. A user's copy is never replaced: only a
// missing file is made, and only a fresh copy gets the after-steps (last backup, fixed
// date, save).
#pragma once

#include <functional>
#include <string>

#include "foundation/types.h"

// The resource the sample is made from.
constexpr char kSampleResourceType[] = "DUVI";
constexpr std::int32_t kSampleResourceId = 128;
// The sample's reports: resources of this type, each named by its report file's name.
constexpr char kSampleReportResourceType[] = "DUVR";
// The program carries no sample-document resource.
constexpr OSErr kNoSampleResourceErr = -192;

// "Duvi Widgets Zint.brantovale": the company, the top edition's name and the extension of
// document files.
std::string SampleDocumentName();
// The sample's path: name (empty: SampleDocumentName()) in the program's data folder,
// which is made when missing.
std::string SampleDocumentPath(const std::string& name = {});

// Makes the document file at path from the sample-document resource (any file there is
// replaced). 0; kNoSampleResourceErr; or the file or extraction error, after which no file
// is left at path.
OSErr MakeSampleDocumentFile(const std::string& path);

// Writes each sample report resource into the custom reports folder of the open document
// (made when missing) under its name; a file already there, the user's, is kept. The
// number of files written; -1 when there is no folder to write into.
int InstallSampleReports();

// True while OpenSampleDocument opens a copy it has just made (the open's hooks may ask).
bool FreshSampleCopy();

// Opens the document at path as the application opens documents; true when it is open.
using SampleOpener = std::function<bool(const std::string& path)>;

// The sample link: the file named by parameter (empty: SampleDocumentName()) in the data
// folder is made from the resource when missing, then opened through open. When a fresh copy
// was made and is open: its last-backup date becomes 31 December 2036, its fixed-date
// marker -1 (so that today is 31 January 2025 in it), it is saved, and the sample's reports
// are installed (InstallSampleReports), so that reports run them by name. False when nothing
// is open afterwards (a failure to make the copy is logged).
bool OpenSampleDocument(const std::string& parameter, const SampleOpener& open);
