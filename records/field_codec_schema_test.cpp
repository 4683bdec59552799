// Property test of the field codec over the real schema: random values of every field of
// every table go through the wire form (print, read back, print) and the display form, and
// must give the same text each time. BV_SEED=<number> repeats a run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "foundation/money.h"
#include "foundation/num_formatter.h"
#include "platform/locale_settings.h"
#include "records/schema_tables.h"
#include "storage/field_codec.h"

namespace {

constexpr int kValuesPerField = 60;

std::uint64_t Seed() {
  const char* text = std::getenv("BV_SEED");
  return text ? std::strtoull(text, nullptr, 10) : 20261213u;
}

std::string Text(ConstStr255Param text) { return std::string(reinterpret_cast<const char*>(text + 1), text[0]); }

// Random stored values for a field. display: keep numbers within what the display formats
// show in full (their fixed decimals and no exponent), so that their text can round-trip.
class ValueMaker {
 public:
  explicit ValueMaker(std::uint64_t seed) : mRandom(seed) {}

  void Make(const FieldDescriptor& field, unsigned char* value, bool display) {
    std::memset(value, 0, std::size_t(field.length));
    switch (field.type) {
      case kLongField:
      case kShortField:
      case kByteField:
      case kDateField:
      case kDateTimeField:
        MakeInteger(field, value);
        return;
      case kFourCharField:
      case kTwoCharField:
        MakeCode(field, value);
        return;
      case kMoneyField: {
        Money48 money;
        const std::int64_t span = display ? 100000000000000LL : kMoney48Max;
        CentsToMoney(std::int64_t(mRandom() % std::uint64_t(2 * span + 1)) - span, money);
        StoreMoneyValue(value, money);
        return;
      }
      case kDoubleField: {
        const double number = display ? DisplayNumber() : WireNumber();
        std::memcpy(value, &number, sizeof number);
        return;
      }
      case kFloatField: {
        const float number = float(display ? DisplayNumber() / 1000 : WireNumber());
        std::memcpy(value, &number, sizeof number);
        return;
      }
      case kBooleanField: {
        const std::uint16_t flag = std::uint16_t(Pick(3) == 0 ? 0 : mRandom());
        std::memcpy(value, &flag, sizeof flag);
        return;
      }
      case kCharField:
        value[0] = std::uint8_t(mRandom());
        return;
      case kTextField:
        MakeText(field, value);
        return;
      case kBinaryField:
        for (int i = 0; i < field.length; ++i) value[i] = std::uint8_t(mRandom());
        return;
    }
  }

 private:
  std::uint64_t Pick(std::uint64_t count) { return mRandom() % count; }

  // Raw bits, with the special values (0, the extremes, midnight dates) now and then.
  void MakeInteger(const FieldDescriptor& field, unsigned char* value) {
    std::uint32_t bits = std::uint32_t(mRandom());
    switch (Pick(8)) {
      case 0: bits = 0; break;
      case 1: bits = 0xFFFFFFFFu; break;
      case 2: bits = 0x80000000u >> (32 - 8 * field.length); break;
      case 3: bits -= bits % 86400; break;
      default: break;
    }
    if (field.length == 1) {
      value[0] = std::uint8_t(bits);
    } else if (field.length == 2) {
      const std::uint16_t half = std::uint16_t(bits);
      std::memcpy(value, &half, 2);
    } else {
      std::memcpy(value, &bits, 4);
    }
  }

  // Codes are left-aligned: printable characters, blank-padded at the end.
  void MakeCode(const FieldDescriptor& field, unsigned char* value) {
    const int width = field.type == kFourCharField ? 4 : 2;
    const int used = int(Pick(width + 1));
    std::uint32_t code = 0;
    for (int i = 0; i < width; ++i) code = (code << 8) | (i < used ? 0x21 + Pick(0x5E) : ' ');
    if (width == 4) {
      std::memcpy(value, &code, 4);
    } else {
      const std::uint16_t half = std::uint16_t(code);
      std::memcpy(value, &half, 2);
    }
  }

  // ASCII with now and then a two- or three-byte UTF-8 letter, shorter than the field.
  void MakeText(const FieldDescriptor& field, unsigned char* value) {
    const int room = std::min<int>(field.length, 256) - 1;
    const int wanted = int(Pick(std::uint64_t(room) + 1));
    int used = 0;
    while (used < wanted) {
      const auto kind = Pick(10);
      if (kind == 0 && used + 2 <= wanted) {
        value[1 + used++] = 0xC3;
        value[1 + used++] = std::uint8_t(0x80 + Pick(0x40));
      } else if (kind == 1 && used + 3 <= wanted) {
        value[1 + used++] = 0xE2;
        value[1 + used++] = 0x82;
        value[1 + used++] = 0xAC;
      } else {
        value[1 + used++] = std::uint8_t(0x20 + Pick(0x5F));
      }
    }
    value[0] = std::uint8_t(used);
  }

  // Any double but NaN (which has no text): raw bits, integers, short decimals, extremes.
  double WireNumber() {
    switch (Pick(6)) {
      case 0: {
        std::uint64_t bits = mRandom();
        double number;
        std::memcpy(&number, &bits, sizeof number);
        return std::isnan(number) ? 0.0 : number;
      }
      case 1: return double(std::int64_t(mRandom() % 2000000001) - 1000000000);
      case 2: return std::ldexp(double(std::int64_t(mRandom() >> 11)) - std::ldexp(1.0, 52), int(Pick(140)) - 70);
      case 3: return std::numeric_limits<double>::infinity() * (Pick(2) ? 1 : -1);
      case 4: return 1e20 * (1 + double(Pick(1000)) / 1000);
      default: return DisplayNumber();
    }
  }

  // A number with three decimals below 10^12 in magnitude.
  double DisplayNumber() { return double(std::int64_t(mRandom() % 2000000000000001ULL) - 1000000000000000LL) / 1000; }

  std::mt19937_64 mRandom;
};

class FieldCodecSchemaTest : public testing::Test {
 protected:
  void SetUp() override {
    SetCurrentLocale(LocaleSettings::EnglishMonthFirst());
    StartNumFormatter().INumFormatter();
  }
};

// Runs check over every field of every table with a fresh seed per field, naming the seed,
// table and field of a failure.
template <class Check>
void ForEveryField(Check check) {
  SchemaDescriptor& schema = CurrentSchema();
  const std::uint64_t seed = Seed();
  for (int t = 0; t < schema.tableCount; ++t) {
    const TableDescriptor& table = schema.tables[t];
    for (int f = 0; f < table.fieldCount; ++f) {
      const FieldDescriptor& field = table.fields[f];
      const std::uint64_t fieldSeed = seed * 1000003u + std::uint64_t(t) * 1009u + std::uint64_t(f);
      SCOPED_TRACE("BV_SEED=" + std::to_string(seed) + " table " + Text(table.name) + " field " +
                   Text(field.name) + " type " + std::to_string(field.type));
      check(field, ValueMaker(fieldSeed));
    }
  }
}

TEST_F(FieldCodecSchemaTest, WireTextsRoundTripForEveryField) {
  ForEveryField([](const FieldDescriptor& field, ValueMaker maker) {
    std::vector<unsigned char> value(std::size_t(field.length)), back(std::size_t(field.length));
    for (int i = 0; i < kValuesPerField; ++i) {
      maker.Make(field, value.data(), false);
      Str255 first, second;
      schm_print_wire(field, first, value.data());
      std::memset(back.data(), 0x5A, back.size());
      const bool accepted = schm_scan_safe(field, first, back.data());
      schm_print_wire(field, second, back.data());
      ASSERT_TRUE(accepted) << "wire text \"" << Text(first) << "\"";
      ASSERT_EQ(Text(second), Text(first));
      // The wire form keeps every value but doubles and floats (ten decimals, six digits
      // beyond 1e20) whole: the read-back value compares equal to the one written.
      if (field.type != kDoubleField && field.type != kFloatField) {
        ASSERT_EQ(schm_cmp(field, value.data(), back.data(), field.length, true), 0);
      }
    }
  });
}

TEST_F(FieldCodecSchemaTest, DisplayTextsRoundTripForEveryField) {
  ForEveryField([](const FieldDescriptor& field, ValueMaker maker) {
    std::vector<unsigned char> value(std::size_t(field.length)), back(std::size_t(field.length));
    for (int i = 0; i < kValuesPerField; ++i) {
      maker.Make(field, value.data(), true);
      Str255 first, second;
      schm_print(field, first, value.data());
      std::memset(back.data(), 0x5A, back.size());
      const bool accepted = schm_scan(field, first, back.data());
      schm_print(field, second, back.data());
      ASSERT_TRUE(accepted) << "display text \"" << Text(first) << "\"";
      ASSERT_EQ(Text(second), Text(first));
    }
  });
}

}  // namespace
