// Fuzz target of the Form Group reader: any resource list is read or refused without
// reading outside its bytes; a group that was read and fits the group text writes back into
// a list that reads as the same group.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "forms/form_group_file.h"
#include "forms/form_layout_test_util.h"
#include "foundation/blob_list.h"
#include "foundation/memory.h"

namespace {

bool ReadGroup(const std::string& bytes, FormGroup& group) {
  StBlobList map;
  Handle blob = form_test::HandleOf(bytes);
  const OSErr result = map.list.ReadFrom(blob);
  DisposeHandle(blob);
  std::string error;
  return result == noErr && ReadFormGroupMap(map.list, group, error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FormGroup group;
  if (!ReadGroup(std::string(reinterpret_cast<const char*>(data), size), group)) {
    if (!group.members.empty()) std::abort();
    return 0;
  }
  StBlobList map;
  if (!WriteFormGroupMap(map.list, group)) return 0;  // a stored text of 255 bytes
  FormGroup again;
  if (!ReadGroup(form_test::BlobBytes(map.list, MakeFourCharCode("INVC")), again)) std::abort();
  if (again.members != group.members || again.comment != group.comment || again.version != group.version) std::abort();
  return 0;
}
