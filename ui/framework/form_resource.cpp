/*
 * Turns the bytes of a FORM definition into a header and a vector of item templates, and writes
 * single items back. LoadFormResource copies the resource into a handle, and ReadFormDefinition
 * reads the list, its header and then each numbered item through one template that is carried from
 * item to item. Errors travel as OSErr codes. When the header cannot be read the caller's items
 * stay as they were; when an item is missing they are emptied.
 */
#include "ui/framework/form_resource.h"

#include <string>

#include "foundation/blob_list.h"
#include "foundation/log.h"
#include "foundation/memory.h"
#include "platform/window/resources.h"

namespace {

// Copies the bytes by the handle's size, so zero bytes inside survive and the string outlives the
// list. A null record gives an empty string.
std::string BytesOf(CResource* record) {
  if (!record || !record->data) return {};
  return std::string(*record->data, static_cast<std::size_t>(GetHandleSize(record->data)));
}

void DisposeList(CBlobList* list) {
  list->DisposeItems();
  list->Dispose();
}

}  // namespace

CBlobList* ReadFormHeader(Handle definition, FormHeader& header, OSErr& err) {
  auto* list = new CBlobList;
  list->Init();
  // The first failure decides err: a null definition, then the list reader's own error, then a
  // list without its header record.
  err = definition ? list->ReadFrom(definition) : kFormNotFound;
  CResource* record = err == noErr ? list->FindResource(MakeFourCharCode("fhdr"), 0) : nullptr;
  if (err == noErr && !record) err = kFormNoHeader;
  if (err != noErr) {
    // On failure the list is freed here, so a caller given null has nothing to dispose.
    DisposeList(list);
    return nullptr;
  }
  header = ReadFormHeader(BytesOf(record));
  return list;
}

void ReadFormItem(CTemplate& item, CResource* record) {
  // Parsed into a fresh template, then copied field by field according to kind. After a text item
  // with "abc", a slider (kind 15) reaches the default case and item.text is still "abc".
  const CTemplate read = ReadFormItem(BytesOf(record));
  // The fields of the record's kind replace those of the template; the others stay.
  item.kind = read.kind;
  item.flags = read.flags;
  item.bounds = read.bounds;
  item.itemID = read.itemID;
  item.comment = read.comment;
  item.hSizing = read.hSizing;
  item.vSizing = read.vSizing;
  item.layer = read.layer;
  // Reset for each kind, so no font number carries over from the item before.
  item.fontnum = 0;
  switch (read.kind) {
    case 1: case 2: case 3: case 4:
      item.fontsize = read.fontsize;
      item.title = read.title;
      break;
    case 5:
      item.fontsize = read.fontsize;
      item.title = read.title;
      item.groupID = read.groupID;
      item.res_id = read.res_id;
      break;
    case 6:
      item.fontsize = read.fontsize;
      item.title = read.title;
      item.text = read.text;
      item.titleWidth = read.titleWidth;
      item.res_id = read.res_id;
      break;
    case 7: case 8:
      item.fontsize = read.fontsize;
      item.just = read.just;
      item.type = read.type;
      item.format = read.format;
      item.text = read.text;
      item.fontstyle = read.fontstyle;
      break;
    case 9: case 10:
      item.title = read.title;
      item.framePat = read.framePat;
      item.fillPat = read.fillPat;
      break;
    case 11:
      item.res_id = read.res_id;
      break;
    case 12: case 14:
      item.text = read.text;
      item.framePat = read.framePat;
      break;
    case 16:
      item.fontsize = read.fontsize;
      item.text = read.text;
      break;
    default:
      break;
  }
}

void WriteFormItem(const CTemplate& item, CResource* record) {
  const std::string bytes = WriteFormItem(item);
  record->PutBytes(bytes.data(), static_cast<std::int32_t>(bytes.size()));
}

OSErr ReadFormDefinition(Handle definition, FormHeader& header, std::vector<CTemplate>& items) {
  OSErr err = noErr;
  CBlobList* list = ReadFormHeader(definition, header, err);
  if (!list) return err;
  items.clear();
  // Declared outside the loop on purpose: fields a kind does not store keep the value of an
  // earlier item.
  CTemplate item;
  // Records are looked up by number, so items[0] is record 1. With numitems 0 the result is an
  // empty vector and noErr.
  for (std::int16_t n = 1; n <= header.numitems; ++n) {
    CResource* record = list->FindResource(MakeFourCharCode("fitm"), n);
    if (!record) {
      LogMessage("[ERROR] FORM \"%s\" has no item %d", header.name.c_str(), int(n));
      err = kFormMissingItem;
      break;
    }
    ReadFormItem(item, record);
    items.push_back(item);
  }
  DisposeList(list);
  if (err != noErr) items.clear();
  return err;
}

OSErr LoadFormResource(std::int16_t id, FormHeader& header, std::vector<CTemplate>& items) {
  const std::string_view bytes = WindowResource("FORM", id);
  if (bytes.empty()) return kFormNotFound;
  Handle definition = nullptr;
  // The list reader works on a handle, so the resource's bytes are copied. The copy is disposed
  // below whatever the result, and a failed copy is reported as kFormNotFound too.
  if (PtrToHand(bytes.data(), &definition, static_cast<std::int32_t>(bytes.size())) != noErr) return kFormNotFound;
  const OSErr err = ReadFormDefinition(definition, header, items);
  DisposeHandle(definition);
  return err;
}
