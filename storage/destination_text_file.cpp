// A text file written beside its chosen path and put in its place whole.
#include "storage/destination_text_file.h"

CDestinationTextFile::CDestinationTextFile(const std::string& path, mode_t mode) : mDestination(path, mode) {
  Init();
}

OSErr CDestinationTextFile::Begin() {
  const OSErr begun = mDestination.Begin();
  if (begun != noErr) return begun;
  return SetPath(mDestination.NewPath().c_str());
}

OSErr CDestinationTextFile::Commit() {
  const OSErr closed = Close();
  if (closed != noErr) return closed;
  const OSErr committed = mDestination.Commit();
  if (committed == noErr) SetPath(mDestination.Path().c_str());
  return committed;
}
