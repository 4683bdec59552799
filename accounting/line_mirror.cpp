#include "accounting/line_mirror.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "foundation/failure.h"
#include "records/detail.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/selection.h"
#include "records/sub_file.h"
#include "records/sub_record.h"

namespace {

constexpr int kLineHeaderSize = 16;

}  // namespace

void CLineMirror::Load(CSubFile& list) { Mirror(list, false); }

void CLineMirror::Lend(CSubFile& list) { Mirror(list, true); }

bool CLineMirror::View(CSubFile& list, CSubFile& records) {
  GiveBack(list);
  if (records.Count() != list.Count()) return false;
  mViewed.clear();
  for (std::int32_t i = 1; i <= records.Count(); ++i) {
    CObject* item = records.ItemAt(i);
    if (!item || typeid(*item) != typeid(CDetail)) {
      mViewed.clear();
      return false;
    }
    mViewed.push_back(static_cast<CDetail*>(item));
  }
  mViewing = true;
  return true;
}

void CLineMirror::Mirror(CSubFile& list, bool lend) {
  GiveBack(list);
  const std::size_t count = std::size_t(std::max(list.Count(), 0));
  if (!mKeepLines) mLines.clear();
  if (mLines.size() > count) mLines.resize(count);
  if (lend) mLent.assign(std::min(count, mLines.size()), 0);
  for (std::size_t i = 0; i < count; ++i) {
    CSubRecord& row = *list.SubRecord(std::int32_t(i + 1));
    if (i == mLines.size()) {
      mLines.emplace_back(RecordOfRow(row));
      continue;
    }
    CDetail& line = static_cast<CDetail&>(*mLines[i]);
    if (!Refills(line, row)) {
      mLines[i].reset(RecordOfRow(row));
      continue;
    }
    if (lend && line.SwapFieldsWith(row.Data())) {
      mLent[i] = 1;
      mLentList = &list;
      continue;
    }
    CopyFromRow(line, row);
  }
}

void CLineMirror::GiveBack(CSubFile& list) {
  mViewing = false;
  mViewed.clear();
  if (!mLentList) return;
  // Lent to another list is a broken invariant of the caller.
  if (mLentList != &list) BV_FAIL("lines lent to another list");
  for (std::size_t i = 0; i < mLent.size(); ++i) {
    if (!mLent[i]) continue;
    static_cast<CDetail&>(*mLines[i]).SwapFieldsWith(list.SubRecord(std::int32_t(i + 1))->Data());
  }
  mLent.clear();
  mLentList = nullptr;
}

bool CLineMirror::Refills(CDetail& line, const CSubRecord& row) const {
  // A new line's fields are the blank record's, then the row's over all of them; the rest is
  // what a new line holds.
  return row.Data().size() >= BufferSize() && line.HoldsOnlyItsFields(mSelection);
}

void CLineMirror::Store(CSubFile& list) {
  if (mViewing) BV_FAIL("viewed lines stored");
  // A lent row takes its buffer back with what its line holds, and the line a copy of it.
  const std::vector<char> lent = mLentList ? mLent : std::vector<char>();
  GiveBack(list);
  for (std::int32_t i = 1; i <= list.Count() && i <= Count(); ++i) {
    CRecord& line = *mLines[std::size_t(i - 1)];
    if (std::size_t(i - 1) < lent.size() && lent[std::size_t(i - 1)]) {
      CopyFromRow(line, *list.SubRecord(i));
    } else {
      CopyToRow(line, *list.SubRecord(i));
    }
  }
}

CDetail& CLineMirror::Line(std::int32_t index) {
  if (mViewing) return *mViewed[std::size_t(index)];
  return static_cast<CDetail&>(*mLines[std::size_t(index)]);
}

void CLineMirror::OnDetailRecords(CSubFile& list, const std::function<void(CSubFile& records)>& work) {
  if (mViewing) BV_FAIL("viewed lines stored");
  GiveBack(list);
  Owned<CSubFile> records(new CSubFile);
  records->Init(list.selection, list.subTable);
  for (std::int32_t i = 1; i <= list.Count(); ++i) records->Append(RecordOfRow(*list.SubRecord(i)));
  work(*records);
  MakeRows(list, *records);
  Load(list);
}

void CLineMirror::MakeRows(CSubFile& list, CSubFile& records) const {
  list.DisposeItems();
  RefillRows(list, records);
}

void CLineMirror::RefillRows(CSubFile& list, CSubFile& records) const {
  // Rows the list holds already take the lines' bytes in place (a list kept from one
  // transaction to the next makes no records); a list with any other row is made anew.
  if (!RowsRefill(list)) list.DisposeItems();
  while (list.Count() > records.Count()) {
    CSubRecord* surplus = list.SubRecord(list.Count());
    list.Remove(surplus);
    surplus->Dispose();
  }
  const std::size_t size = BufferSize();
  for (std::int32_t i = 1; i <= records.Count(); ++i) {
    const unsigned char* bytes = static_cast<CRecord*>(records.ItemAt(i))->RecordData();
    if (i > list.Count()) {
      // The row takes the line's bytes as it is made (CopyToRow's copy, without a blank first).
      list.Append(list.MakeSubRecordHolding(bytes, size));
      continue;
    }
    CSubRecord& row = *list.SubRecord(i);
    std::memcpy(row.Data().data(), bytes, size);
    row.isNew = true;
  }
}

bool CLineMirror::RowsRefill(const CSubFile& list) const {
  // A row made for the list holds the line's bytes whole and nothing else.
  if (list.selection != mSelection) return list.Count() == 0;
  for (std::int32_t i = 1; i <= list.Count(); ++i) {
    const CSubRecord* row = list.SubRecord(i);
    if (!row || row->Selection() != mSelection || row->Table() != list.subTable || row->Data().size() != BufferSize())
      return false;
  }
  return true;
}

std::size_t CLineMirror::BufferSize() const { return std::size_t(mSelection->RecordLength() - kLineHeaderSize); }

CRecord* CLineMirror::RecordOfRow(const CSubRecord& row) const {
  CRecord* line = NewSubRecordForTable(kDetailTable);
  line->AttachSelection(mSelection);
  CopyFromRow(*line, row);
  return line;
}

void CLineMirror::CopyFromRow(CRecord& line, const CSubRecord& row) const {
  std::memcpy(line.RecordData(), row.Data().data(), std::min(BufferSize(), row.Data().size()));
}

void CLineMirror::CopyToRow(CRecord& line, CSubRecord& row) const {
  std::memcpy(row.Data().data(), line.RecordData(), std::min(BufferSize(), row.Data().size()));
}
