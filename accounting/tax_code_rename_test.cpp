// Renaming a tax code: the entry, the aliases naming it and every account, detail line,
// name and item carrying it are rewritten and saved; refusals change nothing.
#include "accounting/tax_code_rename.h"

#include <gtest/gtest.h>

#include "accounting/detail_lines.h"
#include "accounting/gst_test_util.h"

namespace {

using gst_test::GSTBooksTest;

// The rates cover the cases a rename distinguishes: T names G and P and so blocks their renaming,
// X has E as its alias, and E is in no combination and can be renamed.
class TaxCodeRenameTest : public GSTBooksTest {
 protected:
  void SetUp() override {
    GSTBooksTest::SetUp();
    AddRate("G", 15, kTaxGST);
    AddRate("P", 7, kTaxSecondary);
    AddRate("T", 0, kTaxComposite, "G+P");
    AddRate("E", 0, kTaxGST);
    AddRate("X", 0, kTaxGST);
    // FindRate hands out the table's own entry, so this edits it in memory; SetChanged and Save
    // then store it, and later loads see the alias.
    SetTextField(*table->FindRate(P("X")), TaxRateFields::AliasCode, "E");
    table->SetChanged();
    table->Save();
  }
  // A code as a length-prefixed text for the length of the call.
  struct P {
    // Each P has its own buffer, so a call can take two codes at once. A single shared buffer
    // would make the old and new code the same text.
    explicit P(const char* code) { StringToPStr(code, text); }
    operator ConstStr255Param() const { return text; }
    Str255 text;
  };
  static void Write(std::int16_t tableNumber, std::initializer_list<std::pair<std::int16_t, const char*>> fields) {
    OwnedRecord record = NewRecordOnSelection(tableNumber);
    record->Clear();
    for (const auto& [field, text] : fields) SetTextField(*record, field, text);
    ASSERT_EQ(record->Write(), noErr);
  }
  static std::int32_t Count(std::int16_t tableNumber, std::int16_t field, const char* code) {
    OwnedRecord record = NewRecordOnSelection(tableNumber);
    // The search takes the text's address as an integer. The temporary P lives until the whole
    // condition has been evaluated, so the address is valid during Search. A failed search gives
    // -1, which cannot pass for "no records".
    if (record->Selection()->Search(kSearchNew, field, kRelationEqual, std::intptr_t(static_cast<ConstStr255Param>(P(code)))) != noErr) return -1;
    return record->Selection()->Count();
  }
};

TEST_F(TaxCodeRenameTest, RenamesTheCodeEverywhereItIsCarried) {
  Write(kAccountTable, {{AccountFields::Code, "4000"}, {AccountFields::TaxCode, "E"}});
  Write(kDetailTable, {{DetailFields::TaxCode, "E"}});
  // A second line with the same code shows, through the count of 2 below, that the rewrite does
  // not stop at the first match.
  Write(kDetailTable, {{DetailFields::TaxCode, "E"}});
  Write(kNameTable, {{NameFields::Code, "DUVI"}, {NameFields::TaxCode, "E"}});
  Write(kProductTable, {{ProductFields::Code, "APPLE"},
                        {ProductFields::SellTaxCodeOverride, "E"},
                        {ProductFields::BuyTaxCodeOverride, "E"}});
  ASSERT_TRUE(ChangeTaxCode(*table, P("E"), P("EX")));
  for (const auto& [tableNumber, field] : std::vector<std::pair<std::int16_t, std::int16_t>>{
           {kAccountTable, AccountFields::TaxCode},
           {kDetailTable, DetailFields::TaxCode},
           {kNameTable, NameFields::TaxCode},
           {kProductTable, ProductFields::SellTaxCodeOverride},
           {kProductTable, ProductFields::BuyTaxCodeOverride}}) {
    EXPECT_EQ(Count(tableNumber, field, "E"), 0) << tableNumber << "/" << field;
    EXPECT_GE(Count(tableNumber, field, "EX"), 1) << tableNumber << "/" << field;
  }
  EXPECT_EQ(Count(kDetailTable, DetailFields::TaxCode, "EX"), 2);
  // Saved: a fresh load finds the new code and the alias that named the old one.
  ASSERT_TRUE(table->Load());
  // The old code must be gone, not merely joined by a new entry.
  EXPECT_EQ(table->FindRate(P("E")), nullptr);
  ASSERT_NE(table->FindRate(P("EX")), nullptr);
  EXPECT_EQ(TextOf(*table->FindRate(P("X")), TaxRateFields::AliasCode), "EX");
}

TEST_F(TaxCodeRenameTest, RefusalsChangeNothing) {
  Write(kDetailTable, {{DetailFields::TaxCode, "G"}});
  // In order: an unknown code, the '*' code, a component of T, a new code that exists already, and
  // one of 7 characters where 5 fit.
  const char* cases[][2] = {{"NONE", "N2"}, {"*", "S"}, {"G", "G2"}, {"E", "X"}, {"E", "TOOLONG"}};
  for (const auto& c : cases) EXPECT_FALSE(ChangeTaxCode(*table, P(c[0]), P(c[1]))) << c[0] << " -> " << c[1];
  EXPECT_EQ(Count(kDetailTable, DetailFields::TaxCode, "G"), 1);
  // Reloading checks what is stored, so a refusal that had saved a change first would show up
  // here.
  ASSERT_TRUE(table->Load());
  EXPECT_NE(table->FindRate(P("E")), nullptr);
  EXPECT_NE(table->FindRate(P("G")), nullptr);
}

}  // namespace
