/*
 * A path comes back only after the file count, the file spec and the file type have each passed,
 * so an empty string means the drag is refused.
 */
#include "enquiry/analysiswin/document_drop.h"

#include "platform/window/drag_drop.h"
#include "shell/command_line_app.h"
#include "storage/file_spec.h"

std::string DroppedDocument(const DropData& data) {
  if (data.files.size() != 1) return {};
  CFileSpec spec;
  if (!spec.SetPath(data.files[0].c_str()) || !spec.Exists(0)) return {};
  const FourCharCode type = spec.GetFileType();
  if (type != MakeFourCharCode("BVD8") && !CShellApp::CanOpenFileType(type)) return {};
  return data.files[0];
}
