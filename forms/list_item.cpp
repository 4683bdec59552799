#include "forms/list_item.h"

#include "forms/layout_resources.h"
#include "foundation/blob_list.h"
#include "foundation/resource.h"

namespace {

constexpr FourCharCode kColumnRecords = MakeFourCharCode("CBLB");

}  // namespace

bool CListItem::Read(CResource& record, CBlobList& list) {
  if (!CFormItem::Read(record, list)) return false;
  tail = RemainingBytes(record);
  hasColumns = GetResourceBytes(list, kColumnRecords, record.id, columns);
  return true;
}

void CListItem::Write(CResource& record, CBlobList& list) {
  CFormItem::Write(record, list);
  record.PutBytes(tail.data(), std::int32_t(tail.size()));
  list.DisposeResource(kColumnRecords, record.id);
  if (hasColumns) PutLayoutResourceBytes(list, kColumnRecords, record.id, columns);
}

// Lists print through the list printer, which lays out their rows over the records.
void CListItem::Print(std::int32_t, const FormPrintContext&) {}
