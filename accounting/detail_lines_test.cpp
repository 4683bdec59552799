// The detail lines' list access: a line of any detail class by its position, any other item
// (or none) refused with an Exception.
#include "accounting/detail_lines.h"

#include <gtest/gtest.h>

#include "foundation/exceptions.h"
#include "records/detail.h"
#include "records/record_factory.h"
#include "records/schema_tables.h"
#include "records/sub_file.h"

namespace {

TEST(DetailAtTest, AnswersEveryDetailClassAndRefusesAnyOtherItem) {
  CSubFile list;
  list.Append(NewRecordForTable(kDetailTable));
  list.Append(new CReconciledDetail);
  list.Append(NewRecordForTable(kTransactionTable));
  EXPECT_EQ(static_cast<CObject*>(&DetailAt(list, 1)), list.ItemAt(1));
  EXPECT_EQ(static_cast<CObject*>(&DetailAt(list, 2)), list.ItemAt(2));
  EXPECT_THROW(DetailAt(list, 3), Exception);
  EXPECT_THROW(DetailAt(list, 4), Exception);
  EXPECT_THROW(DetailAt(list, 0), Exception);
  list.DisposeItems();
}

}  // namespace
