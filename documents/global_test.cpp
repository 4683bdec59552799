#include "documents/global.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/dates.h"
#include "foundation/document_settings.h"
#include "foundation/failure.h"
#include "foundation/object.h"
#include "foundation/spelling.h"
#include "storage/block_header.h"

namespace {

class GlobalTest : public testing::Test {
 protected:
  void SetUp() override { CountryType = 0; }
  void TearDown() override {
    CountryType = 0;
    gGlobal->SetDefaults();
  }
};

// ---- Layout ----

TEST_F(GlobalTest, AreasLieWhereTheDocumentFormatPutsThem) {
  struct Row {
    int area;
    const char* item;
    std::size_t offset, size, unit;
  };
  const Row rows[] = {
      {kGeneralBlockArea, "", 0, 3096, 1},          {kCompanyBlockArea, "company_data", 3096, 766, 1},
      {kPeriodBlockArea, "period_data", 3862, 1556, 1}, {kLongsArea, "gen_data.l", 0, 80, 4},
      {kShortsArea, "gen_data.s", 80, 72, 2},       {kBooleansArea, "gen_data.b", 152, 182, 1},
      {kCharsArea, "gen_data.c", 334, 35, 1},       {kDoublesArea, "gen_data.d", 376, 16, 8},
      {kTextsArea, "gen_data.t", 392, 2702, 1},
  };
  for (const Row& row : rows) {
    const GlobalAreaLayout& layout = GlobalAreaLayoutOf(row.area);
    EXPECT_EQ(layout.itemName, row.item) << row.area;
    EXPECT_EQ(layout.offset, row.offset) << row.area;
    EXPECT_EQ(layout.size, row.size) << row.area;
    EXPECT_EQ(layout.unit, row.unit) << row.area;
  }
  EXPECT_EQ(kPeriodBlockOffset + kPeriodBlockSize, kGlobalStoredSize);
  EXPECT_THROW(GlobalAreaLayoutOf(9), FatalExit);
}

TEST_F(GlobalTest, TextSlotsSitAtTheirOffsetsAndNeverOverlap) {
  struct Row {
    const char* name;
    std::size_t offset, capacity;
  };
  const Row rows[] = {
      {"preferredBank", 392 + 0, 8},        {"password_hash", 392 + 8, 30},   {"posChequeFees", 392 + 334, 14},
      {"guid", 392 + 672, 30},              {"prodUser1Name", 392 + 1112, 12}, {"documentUUID", 392 + 1432, 38},
      {"contactRoles", 392 + 1546, 256},    {"PODepositProduct", 392 + 2670, 32}, {"name", 3096 + 0, 80},
      {"Company_Name", 3096 + 0, 80},       {"RegNum", 3096 + 434, 20},       {"remit_msg", 3096 + 638, 128},
  };
  for (const Row& row : rows) {
    const GlobalTextSlot* slot = FindGlobalTextSlot(row.name);
    ASSERT_NE(slot, nullptr) << row.name;
    EXPECT_EQ(slot->offset, row.offset) << row.name;
    EXPECT_EQ(slot->capacity, row.capacity) << row.name;
  }
  EXPECT_EQ(FindGlobalTextSlot("no such slot"), nullptr);
  EXPECT_EQ(FindGlobalTextSlot("company_name"), nullptr) << "the spelling is exact";
  EXPECT_EQ(FindGlobalTextSlot(""), nullptr);
  // Every name and company variable finds the first slot that has it.
  for (const GlobalTextSlot& slot : GlobalTextSlots()) {
    for (std::string_view name : {slot.name, slot.variable}) {
      if (name.empty()) continue;
      const GlobalTextSlot* first = nullptr;
      for (const GlobalTextSlot& other : GlobalTextSlots())
        if (!first && (other.name == name || other.variable == name)) first = &other;
      EXPECT_EQ(FindGlobalTextSlot(name), first) << name;
    }
  }

  // Every slot inside the texts area or the company block, none sharing a byte.
  std::vector<int> owner(kGlobalStoredSize, 0);
  for (const GlobalTextSlot& slot : GlobalTextSlots()) {
    const bool inTexts = slot.offset >= 392 && slot.offset + slot.capacity <= 392 + 2702;
    const bool inCompany = slot.offset >= 3096 && slot.offset + slot.capacity <= 3096 + 766;
    EXPECT_TRUE(inTexts || inCompany) << slot.name;
    for (std::size_t i = slot.offset; i < slot.offset + slot.capacity; ++i) EXPECT_EQ(owner[i]++, 0) << slot.name;
  }
  // The texts area is covered but for the two former slots (16 at 318, 32 at 1080).
  int uncovered = 0;
  for (std::size_t i = 392; i < 392 + 2702; ++i) uncovered += owner[i] == 0;
  EXPECT_EQ(uncovered, 16 + 32);
}

// ---- Defaults ----

TEST_F(GlobalTest, SetDefaultsGivesTheDefaultsAndZeroesEverythingElse) {
  std::memset(gGlobal->Stored(), 0xA5, kGlobalStoredSize);
  CountryType = 0;
  gGlobal->SetDefaults();
  auto copy = std::make_unique<unsigned char[]>(kGlobalStoredSize);
  std::memcpy(copy.get(), gGlobal->Stored(), kGlobalStoredSize);
  unsigned char* stored = copy.get();

  struct Number {
    int area, index;
    std::int32_t value;
  };
  const Number numbers[] = {
      {kLongsArea, 0, 1},    {kLongsArea, 1, 1},       {kLongsArea, 2, std::int32_t(MakeFourCharCode("CLSD"))},
      {kLongsArea, 3, 5900}, {kLongsArea, 8, 1},       {kShortsArea, 0, 29},
      {kShortsArea, 1, 30},  {kShortsArea, 3, -20},    {kShortsArea, 5, 1},
      {kShortsArea, 17, 8},  {kShortsArea, 18, 8},     {kCharsArea, 0, 2},
      {kCharsArea, 2, 4},    {kCharsArea, 3, 4},       {kCharsArea, 5, 4},
      {kCharsArea, 14, 2},   {kCharsArea, 27, 'N'},    {kCharsArea, 29, 1},
      {kCharsArea, 31, 1},
  };
  for (const Number& n : numbers) {
    const GlobalAreaLayout& area = GlobalAreaLayoutOf(n.area);
    unsigned char* p = stored + area.offset + std::size_t(n.index) * area.unit;
    if (area.unit == 4) {
      EXPECT_EQ(std::int32_t(ReadLittle32(p)), n.value) << n.area << "/" << n.index;
    } else if (area.unit == 2) {
      EXPECT_EQ(std::int16_t(ReadLittle16(p)), n.value) << n.area << "/" << n.index;
    } else {
      EXPECT_EQ(*p, n.value) << n.area << "/" << n.index;
    }
    std::memset(p, 0, area.unit);
  }
  EXPECT_EQ(Date1904(gGlobal->Long(kLongGSTCycleEndDate)), DefaultGSTCycleEndDate(DateToday(), 0));
  std::memset(stored + 4 * kLongGSTCycleEndDate, 0, 4);

  for (int b : {2, 4, 6, 12, 13, 18, 20, 21, 22, 24, 25, 26, 27, 30, 31, 32, 33, 34, 35, 60, 63, 70}) {
    EXPECT_EQ(stored[152 + b], 1) << "boolean " << b;
    stored[152 + b] = 0;
  }

  struct Text {
    const char* name;
    const char* text;
  };
  std::vector<Text> texts = {{"numserv_seqNum_CCP", "000001"}, {"numserv_seqNum_DI", "000001"},
                             {"numserv_seqNum_ON", "000001"},  {"numserv_seqNum_QU", "000001"},
                             {"numserv_nextJobNumber", "000001"}, {"productDeptName", "Salesperson"},
                             {"prefNavigatorTab", "Set@"}};
  const char* colours[] = {"Orange", "Red", "Magenta", "Cyan", "Blue", "Green", "Brown"};
  std::vector<std::string> names;
  for (const char* group : {"colour", "name_colour", "prod_colour", "acct_colour", "job_colour", "jobent_colour",
                            "asset_colour"})
    for (int i = 0; i < 7; ++i) names.push_back(std::string(group) + char('1' + i));
  for (std::size_t i = 0; i < names.size(); ++i) texts.push_back({names[i].c_str(), colours[i % 7]});
  for (const Text& t : texts) {
    EXPECT_EQ(gGlobal->Text(t.name), t.text) << t.name;
    const GlobalTextSlot& slot = *FindGlobalTextSlot(t.name);
    std::memset(stored + slot.offset, 0, slot.capacity);
  }
  for (std::size_t i = 0; i < kGlobalStoredSize; ++i) ASSERT_EQ(stored[i], 0) << "byte " << i;
}

TEST_F(GlobalTest, TaxCycleDefaultsFollowTheCountry) {
  struct Row {
    int countryType;
    std::uint8_t months;
    char letter;
  };
  const Row rows[] = {{0, 2, 'N'}, {1, 3, 'A'}, {9, 3, 'C'}, {17, 3, 'c'}, {13, 4, 'X'}, {3, 2, 'U'}};
  for (const Row& row : rows) {
    CountryType = row.countryType;
    gGlobal->SetDefaults();
    EXPECT_EQ(gGlobal->Char(kCharGSTCycleMonths), row.months) << row.countryType;
    EXPECT_EQ(gGlobal->CountryLetter(), row.letter) << row.countryType;
    EXPECT_EQ(CountryTypeOfLetter(row.letter), row.countryType);
  }
  // The day before the 1st (16th for type 13) of the month three months on, across years.
  EXPECT_EQ(DefaultGSTCycleEndDate(MakeDate(13, 12, 2026), 0), MakeDate(28, 2, 2027));
  EXPECT_EQ(DefaultGSTCycleEndDate(MakeDate(30, 11, 2026), 0), MakeDate(31, 1, 2027));
  EXPECT_EQ(DefaultGSTCycleEndDate(MakeDate(13, 12, 2026), 13), MakeDate(15, 3, 2027));
}

TEST_F(GlobalTest, SetDefaultsDropsAMessageOfTheDayOlderThanAWeek) {
  unsigned char* prefs = gGlobal->Preferences();
  for (const Date1904 age : {Date1904(0), Date1904(7 * 86400), Date1904(6 * 86400)}) {
    WriteLittle32(prefs + kPrefMotdDateOffset, DateToday() - age);
    prefs[kPrefMotdMessageOffset] = 2;
    prefs[kPrefMotdLinkOffset] = 3;
    gGlobal->SetDefaults();
    const bool kept = age == 0 || age == 6 * 86400;
    EXPECT_EQ(prefs[kPrefMotdMessageOffset], kept ? 2 : 0) << age;
    EXPECT_EQ(prefs[kPrefMotdLinkOffset], kept ? 3 : 0) << age;
  }
}

TEST_F(GlobalTest, SetDefaultsForgetsTheLoadedDocumentSettings) {
  RoundingMode = 1;
  gSampleDocumentMarker = -1;
  gGlobal->SetDefaults();
  EXPECT_EQ(gSampleDocumentMarker, 0);
  EXPECT_EQ(RoundingMode, 0);
}

// ---- Members and texts ----

TEST_F(GlobalTest, TypedMembersAreLittleEndianAtTheirOffsets) {
  gGlobal->SetLong(19, -2);
  gGlobal->SetShort(35, 0x1234);
  gGlobal->SetDouble(1, 1.5);
  gGlobal->SetBoolean(181, true);
  gGlobal->SetChar(34, 'z');
  const unsigned char* s = gGlobal->Stored();
  EXPECT_EQ(ReadLittle32(s + 76), 0xFFFFFFFEu);
  EXPECT_EQ(s[150], 0x34);
  EXPECT_EQ(s[151], 0x12);
  const unsigned char onePointFive[8] = {0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
  EXPECT_EQ(std::memcmp(s + 384, onePointFive, 8), 0);
  EXPECT_EQ(gGlobal->Double(1), 1.5);
  EXPECT_EQ(s[333], 1);
  EXPECT_EQ(s[368], 'z');
  EXPECT_THROW(gGlobal->Long(20), FatalExit);
  EXPECT_THROW(gGlobal->SetShort(-1, 0), FatalExit);
  EXPECT_THROW(gGlobal->Char(35), FatalExit);
}

TEST_F(GlobalTest, TextsAreCutToTheirSlotAndUnreadableOnesReadEmpty) {
  gGlobal->SetText("colour1", "Aquamarine blue");  // capacity 10: nine bytes
  EXPECT_EQ(gGlobal->Text("colour1"), "Aquamarin");
  gGlobal->SetText("colour1", "Bleu \xC3\xA9t\xC3\xA9");  // "é" would be split at byte 9
  EXPECT_EQ(gGlobal->Text("colour1"), "Bleu \xC3\xA9t");
  gGlobal->SetText("Company_Name", "Duvi Ltd");
  EXPECT_EQ(gGlobal->Text("name"), "Duvi Ltd");

  gGlobal->TextSlot("colour2")[0] = 10;  // a length byte past the capacity of 10
  EXPECT_EQ(gGlobal->Text("colour2"), "");
  EXPECT_FALSE(gGlobal->IsSlotClean(*FindGlobalTextSlot("colour2"), false));
  EXPECT_THROW(gGlobal->Text("colour9"), FatalExit);
}

TEST_F(GlobalTest, CopiesCarryThePreferenceStrings) {
  Owned<CGlobal> scratch(new CGlobal);
  EXPECT_EQ(scratch->StateCode(), 0u);
  *gGlobal->PreferenceString(kPrefLastURLOffset) = std::string(300, 'u');
  gGlobal->Preferences()[100] = 7;
  CGlobal::CopyPreferences(*scratch, *gGlobal);
  EXPECT_EQ(*scratch->PreferenceString(kPrefLastURLOffset), std::string(300, 'u'));
  EXPECT_EQ(scratch->Preferences()[100], 7);
  EXPECT_EQ(scratch->PreferenceString(2201), nullptr);

  gGlobal->SetText("guid", "stamp");
  auto* clone = static_cast<CGlobal*>(gGlobal->Clone());
  EXPECT_EQ(clone->Text("guid"), "stamp");
  EXPECT_EQ(*clone->PreferenceString(kPrefLastURLOffset), std::string(300, 'u'));
  clone->Dispose();
  gGlobal->PreferenceString(kPrefLastURLOffset)->clear();
  gGlobal->Preferences()[100] = 0;
}

}  // namespace
