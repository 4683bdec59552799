/*
 * Checks the text chosen for a type code against column width, first at scale 1 and then with the
 * two global scale factors changed. Both tests go through one helper that packs the code, calls
 * TransactionTypeName and converts the Pascal string for comparison. Widths come in pairs on
 * either side of a threshold, so an off-by-one in the comparison or the rounding shows up.
 */
#include "records/transaction_type_names.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/draw_utils.h"
#include "foundation/pstring.h"
#include "storage/field_codec.h"

namespace {

// Passes the width as 16 bits, so test values must fit that range; -5 stays negative.
std::string TypeName(const char* code, int width) {
  Str255 name;
  name[0] = 99;  // overwritten whatever the result
  TransactionTypeName(TwoCharCode(code[0], code[1]), name, std::int16_t(width));
  return PStrToString(name);
}

// The names at widths just above each threshold (91, 71, 41) and at the threshold
// itself, which belongs to the narrower step.
TEST(TransactionTypeName, PicksTheWidestNameThatFits) {
  struct Case {
    const char* code;
    const char* above90;
    const char* above70;
    const char* above40;
    const char* narrow;
  };
  // XY has no name and falls back to its letters; ci does too, because codes are matched by case.
  // PO is already down to its code at 71, while CP still reads Payment there and shortens to Pmt
  // at 70.
  const Case cases[] = {
      {"CI", "Purchase Invoice", "Purch Inv", "CI", "CI"}, {"DI", "Sales Invoice", "Sales Inv", "DI", "DI"},
      {"PO", "Purchase Order", "PO", "PO", "PO"},          {"SO", "Sales Order", "SO", "SO", "SO"},
      {"CP", "Payment", "Payment", "Pmt", "CP"},           {"CR", "Receipt", "Receipt", "Rcpt", "CR"},
      {"JN", "Journal", "Journal", "Jnl", "JN"},           {"QU", "Quote", "Quote", "Quo", "QU"},
      {"XY", "XY", "XY", "XY", "XY"},                      {"ci", "ci", "ci", "ci", "ci"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TypeName(c.code, 91), c.above90) << c.code;
    EXPECT_EQ(TypeName(c.code, 90), c.above70) << c.code;
    EXPECT_EQ(TypeName(c.code, 71), c.above70) << c.code;
    EXPECT_EQ(TypeName(c.code, 70), c.above40) << c.code;
    EXPECT_EQ(TypeName(c.code, 41), c.above40) << c.code;
    EXPECT_EQ(TypeName(c.code, 40), c.narrow) << c.code;
    EXPECT_EQ(TypeName(c.code, 0), c.narrow) << c.code;
    EXPECT_EQ(TypeName(c.code, -5), c.narrow) << c.code;
  }
}

TEST(TransactionTypeName, ThresholdsFollowTheInterfaceScale) {
  // The scales are globals, so the destructor puts both back to 1 however the test ends; otherwise
  // later width tests would see shifted thresholds.
  struct Restore {
    ~Restore() { gDisplayScale = gUserScale = 1.0f; }
  } restore;
  gDisplayScale = 1.5f;
  gUserScale = 1.0f;  // thresholds 135, 105, 60
  EXPECT_EQ(TypeName("CI", 135), "Purch Inv");
  EXPECT_EQ(TypeName("CI", 136), "Purchase Invoice");
  EXPECT_EQ(TypeName("CP", 60), "CP");
  EXPECT_EQ(TypeName("CP", 61), "Pmt");
  gDisplayScale = 1.25f;
  gUserScale = 1.1f;  // 1.375: floor(123.75) = 123, floor(96.25) = 96
  EXPECT_EQ(TypeName("DI", 123), "Sales Inv");
  EXPECT_EQ(TypeName("DI", 124), "Sales Invoice");
  EXPECT_EQ(TypeName("DI", 96), "DI");
  EXPECT_EQ(TypeName("DI", 97), "Sales Inv");
}

}  // namespace
