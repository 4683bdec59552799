// CListItem: a table of detail lines on a form ('fLST'). This unit keeps what a layout file
// holds for a list (its tail and its 'CBLB' column records, byte for byte) so that layouts
// with lists read and write unchanged; printing lists is the list printer's and draws
// nothing here.
#pragma once

#include <cstdint>
#include <string>

#include "forms/rect_item.h"

class CListItem : public CRectItem {
 public:
  CListItem() { kind = kFormListItem; }
  CObject* Clone() override { return new CListItem(*this); }

  void Print(std::int32_t objectNumber, const FormPrintContext& context) override;
  bool Read(CResource& record, CBlobList& list) override;
  void Write(CResource& record, CBlobList& list) override;

  std::string tail;     // the record's bytes after the base record
  std::string columns;  // the 'CBLB' side resource; empty when absent
  bool hasColumns = false;

 protected:
  bool WholeBoxHits() const override { return true; }
  CListItem(const CListItem&) = default;
};
