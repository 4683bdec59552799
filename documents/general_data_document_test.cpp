// The general data through the whole life of a document: made new, closed and reopened the
// way the command-line application does it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include "documents/document_test_util.h"
#include "documents/general_data.h"
#include "documents/global.h"
#include "documents/periods_and_tax.h"
#include "storage/block_header.h"

namespace {

using GeneralDataDocumentTest = document_test::DocumentTest;

TEST_F(GeneralDataDocumentTest, AReopenedNewDocumentHoldsItsDefaultsAndWhatWasWritten) {
  New();
  gGlobal->SetText("Company_Name", "Duvi Orchards");
  gGlobal->SetText("colour3", "Plum");
  const std::string uuid = gGlobal->Text("documentUUID");
  ASSERT_EQ(uuid.size(), 36u);
  std::vector<unsigned char> before(gGlobal->Stored(), gGlobal->Stored() + kGlobalStoredSize);
  Reopen();

  EXPECT_EQ(gGlobal->Text("Company_Name"), "Duvi Orchards");
  EXPECT_EQ(gGlobal->Text("colour3"), "Plum");
  EXPECT_EQ(gGlobal->Text("documentUUID"), uuid);
  EXPECT_EQ(gGlobal->Text("guid").size(), 29u);
  EXPECT_EQ(gGlobal->Text("contactRoles"), kDefaultContactRoles);
  EXPECT_EQ(gGlobal->DocumentVersion(), kCurrentDocumentVersion);
  ASSERT_NE(gPeriods, nullptr);
  EXPECT_EQ(gPeriods->Current(), 101);
  EXPECT_EQ(gPeriods->PeriodsPerYear(), 12);

  // The general block is as it was written but for what the open and close set: the
  // stamp and contact roles repaired at load, the program version, state and close time.
  std::vector<unsigned char> after(gGlobal->Stored(), gGlobal->Stored() + kGlobalStoredSize);
  for (const char* repaired : {"guid", "contactRoles", "lastUsedAppVersion"}) {
    const GlobalTextSlot& slot = *FindGlobalTextSlot(repaired);
    std::memset(&before[slot.offset], 0, slot.capacity);
    std::memset(&after[slot.offset], 0, slot.capacity);
  }
  for (int index : {kLongStateCode, kLongClosedAt, kLongPreferredContactRole})
    for (auto* bytes : {&before, &after}) std::memset(bytes->data() + 4 * index, 0, 4);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + kGeneralBlockSize, after.begin()));
  ASSERT_TRUE(CloseDocument(true));

  // The closed file's application data header.
  std::ifstream file(path, std::ios::binary);
  unsigned char header[20];
  file.seekg(8192 + 12);
  file.read(reinterpret_cast<char*>(header), sizeof header);
  const std::uint16_t expected[] = {20, 100, 172, 188, 370, 405, 3107, 3107, 4663, 4663};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(ReadLittle16(header + 2 * i), expected[i]) << i;
  EXPECT_EQ(gGlobal->StateCode(), kDocumentStateClosed);
}

}  // namespace
