// The document session: its file system and journal with the nine areas of the document
// globals, and releasing objects that were never made.
#include "documents/document_session.h"

#include <gtest/gtest.h>

#include "documents/global.h"
#include "records/schema_tables.h"
#include "storage/file_system.h"
#include "storage/session.h"

namespace {

TEST(DocumentSession, RegistersTheNineGlobalAreasAndClosesTwiceHarmlessly) {
  OpenDocumentSession(0);
  ASSERT_NE(gFileSys, nullptr);
  ASSERT_NE(gSession, nullptr);
  EXPECT_EQ(gSession->fileSystem, gFileSys);
  EXPECT_FALSE(gFileSys->isOpen);
  struct Area {
    std::int16_t size;
    std::size_t offset;
  };
  const Area expected[] = {{3096, 0}, {766, 3096}, {1556, 3862}, {80, 0},    {72, 80},
                           {182, 152}, {35, 334},  {16, 376},    {2702, 392}};
  ASSERT_EQ(gSession->areaCount, 9);
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(gSession->areaBytes[i], expected[i].size);
    EXPECT_EQ(gSession->areas[i], gGlobal->Stored() + expected[i].offset);
  }
  // A second session replaces the first.
  OpenDocumentSession(5000000);
  EXPECT_EQ(gSession->areaCount, 9);

  EXPECT_EQ(CloseDocumentSession(), noErr);
  EXPECT_EQ(gFileSys, nullptr);
  EXPECT_EQ(gSession, nullptr);
  EXPECT_EQ(CloseDocumentSession(), noErr);
}

TEST(DocumentSession, TableObjectsAreAbsentWithoutADocument) {
  ReleaseTableObjects();
  EXPECT_TRUE(TableObjectsAbsent());
  for (std::int16_t table : {-1, 0, 30, 31}) {
    EXPECT_EQ(TableSelection(table), nullptr);
    EXPECT_EQ(TableRecord(table), nullptr);
  }
}

}  // namespace
