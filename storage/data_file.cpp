// The atomic replacement of a file's content: new file beside it, sync, rename, sync.
#include "storage/data_file.h"

#include "storage/destination_file.h"

OSErr ReplaceFileAtomically(const char* path, mode_t mode, const std::function<OSErr(int fd)>& write) {
  CDestinationFile destination(path, mode, true);
  OSErr result = destination.Begin();
  if (result == noErr) result = write(destination.Descriptor());
  if (result == noErr) result = destination.Commit();
  return result;
}
