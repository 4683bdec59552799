/*
 * Unpacks the plug-in archive embedded in the program into the data folder and reports failure
 * through the log and the result.
 */
#include "documents/standard_plugins.h"

#include <string>

#include "documents/backup_restore.h"
#include "foundation/log.h"
#include "platform/embedded_resources.h"
#include "storage/file_spec.h"

bool ExtractStandardPlugins(const CFileSpec& dataFolder) {
  HRSRC archive = FindEmbeddedResource(kStandardPlugInsArchiveType, 128);
  if (!archive) return false;
  CFileSpec destination = dataFolder;
  std::string path = destination.GetPathString();
  // Works on a copy, so the caller's folder stays as given; "/data" becomes "/data/" and a path
  // already ending in a slash is kept.
  if (path.empty() || path.back() != '/') destination.SetPath((path + "/").c_str());
  const OSErr error = GunzipBytes(archive->data, archive->size, &destination, 0, 0);
  if (error != noErr) LogMessage("[ERROR] could not install the standard plug-ins (%d)", int(error));
  return error == noErr;
}
