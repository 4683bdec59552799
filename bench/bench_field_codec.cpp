// The field codec per field type: schm_cmp, schm_print_wire and schm_scan_safe over a pool
// of random stored values, in nanoseconds per value. The C library does the same work for
// the number types (a three-way compare, snprintf with the wire format, strtod/strtoll of
// the wire text) as the peer; the ratios (codec / C library, above 1 means the codec is
// slower) are printed after the runs.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/money.h"
#include "storage/field_codec.h"

namespace {

// BV_BENCH_RECORDS makes a short run (the test suite uses one as a smoke test).
int PoolSizeFromEnvironment() {
  const char* text = std::getenv("BV_BENCH_RECORDS");
  const int count = text ? std::atoi(text) : 0;
  return count >= 1000 ? count : 20000;
}

const int kPool = PoolSizeFromEnvironment();

struct TypeCase {
  const char* name;
  std::int16_t type;
  std::int16_t length;
};

const TypeCase kTypes[] = {
    {"long", kLongField, 4},         {"date", kDateField, 4},      {"date-time", kDateTimeField, 4},
    {"four-char", kFourCharField, 4}, {"short", kShortField, 2},    {"two-char", kTwoCharField, 2},
    {"money", kMoneyField, 6},       {"double", kDoubleField, 8},  {"boolean", kBooleanField, 2},
    {"float", kFloatField, 4},       {"char", kCharField, 1},      {"text", kTextField, 64},
    {"byte", kByteField, 1},         {"binary", kBinaryField, 16},
};

// A pool of random values of one type, back to back, with their wire texts.
struct Pool {
  FieldDescriptor field;
  std::vector<unsigned char> values;
  std::vector<std::string> texts;
  const unsigned char* At(int i) const { return values.data() + std::size_t(i) * std::size_t(field.length); }
};

Pool MakePool(const TypeCase& type) {
  Pool pool;
  pool.field.type = type.type;
  pool.field.length = type.length;
  pool.values.resize(std::size_t(kPool) * std::size_t(type.length));
  std::mt19937_64 random(std::uint64_t(type.type) * 7919u);
  for (int i = 0; i < kPool; ++i) {
    unsigned char* value = pool.values.data() + std::size_t(i) * std::size_t(type.length);
    switch (type.type) {
      case kMoneyField: {
        Money48 money;
        CentsToMoney(std::int64_t(random() % 2000000000000ULL) - 1000000000000LL, money);
        StoreMoneyValue(value, money);
        break;
      }
      case kDoubleField:
      case kFloatField: {
        const double number = double(std::int64_t(random() % 2000000001) - 1000000000) / double(1 + random() % 1000);
        const float narrow = float(number);
        if (type.type == kDoubleField) std::memcpy(value, &number, 8);
        if (type.type == kFloatField) std::memcpy(value, &narrow, 4);
        break;
      }
      case kFourCharField:
      case kTwoCharField:
      case kCharField:
        for (int b = 0; b < type.length; ++b) value[b] = std::uint8_t('A' + random() % 26);
        break;
      case kTextField: {
        const int length = int(random() % std::uint64_t(type.length));
        value[0] = std::uint8_t(length);
        for (int b = 1; b <= length; ++b) value[b] = std::uint8_t('a' + random() % 26);
        break;
      }
      default:
        for (int b = 0; b < type.length; ++b) value[b] = std::uint8_t(random());
        break;
    }
    Str255 text;
    schm_print_wire(pool.field, text, value);
    pool.texts.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
  }
  return pool;
}

const Pool& PoolOf(const TypeCase& type) {
  static std::map<std::int16_t, Pool> pools;
  auto found = pools.find(type.type);
  if (found == pools.end()) found = pools.emplace(type.type, MakePool(type)).first;
  return found->second;
}

// ns per value of each measure, for the ratio table.
std::map<std::string, std::map<std::string, double>>& Results() {
  static std::map<std::string, std::map<std::string, double>> results;
  return results;
}

constexpr const char* kCodec = "codec";
constexpr const char* kLibrary = "C library";

template <class Work>
void Measure(benchmark::State& state, const std::string& measure, const char* engine, Work work) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Results()[measure][engine] = seconds * 1e9 / kPool;
  }
  state.SetItemsProcessed(state.iterations() * kPool);
}

void BM_Compare(benchmark::State& state, TypeCase type) {
  const Pool& pool = PoolOf(type);
  Measure(state, std::string("cmp ") + type.name, kCodec, [&] {
    int sum = 0;
    for (int i = 1; i < kPool; ++i) sum += schm_cmp(pool.field, pool.At(i - 1), pool.At(i), 256, true);
    benchmark::DoNotOptimize(sum);
  });
}

void BM_PrintWire(benchmark::State& state, TypeCase type) {
  const Pool& pool = PoolOf(type);
  Measure(state, std::string("print_wire ") + type.name, kCodec, [&] {
    Str255 text;
    for (int i = 0; i < kPool; ++i) schm_print_wire(pool.field, text, pool.At(i));
    benchmark::DoNotOptimize(text);
  });
}

void BM_ScanSafe(benchmark::State& state, TypeCase type) {
  const Pool& pool = PoolOf(type);
  std::vector<std::array<unsigned char, 256>> texts(pool.texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    texts[i][0] = std::uint8_t(pool.texts[i].size());
    std::memcpy(texts[i].data() + 1, pool.texts[i].data(), pool.texts[i].size());
  }
  std::vector<unsigned char> out(std::size_t(pool.field.length));
  Measure(state, std::string("scan_safe ") + type.name, kCodec, [&] {
    for (const auto& text : texts) schm_scan_safe(pool.field, text.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  });
}

// The C library's forms of the same work, for the number types.
void BM_CompareLibrary(benchmark::State& state, TypeCase type) {
  const Pool& pool = PoolOf(type);
  Measure(state, std::string("cmp ") + type.name, kLibrary, [&] {
    int sum = 0;
    for (int i = 1; i < kPool; ++i) {
      if (type.type == kDoubleField) {
        double a, b;
        std::memcpy(&a, pool.At(i - 1), 8);
        std::memcpy(&b, pool.At(i), 8);
        sum += (a > b) - (a < b);
      } else {
        std::int32_t a, b;
        std::memcpy(&a, pool.At(i - 1), 4);
        std::memcpy(&b, pool.At(i), 4);
        sum += (a > b) - (a < b);
      }
    }
    benchmark::DoNotOptimize(sum);
  });
}

void BM_PrintWireLibrary(benchmark::State& state, TypeCase type) {
  const Pool& pool = PoolOf(type);
  Measure(state, std::string("print_wire ") + type.name, kLibrary, [&] {
    char text[64];
    for (int i = 0; i < kPool; ++i) {
      if (type.type == kDoubleField) {
        double number;
        std::memcpy(&number, pool.At(i), 8);
        std::snprintf(text, sizeof text, "%0.10f", number);
      } else if (type.type == kMoneyField) {
        std::snprintf(text, sizeof text, "%0.2f", double(MoneyToCents(LoadMoneyValue(pool.At(i)))) / 100);
      } else {
        std::int32_t number;
        std::memcpy(&number, pool.At(i), 4);
        std::snprintf(text, sizeof text, "%d", number);
      }
    }
    benchmark::DoNotOptimize(text);
  });
}

void BM_ScanSafeLibrary(benchmark::State& state, TypeCase type) {
  const Pool& pool = PoolOf(type);
  Measure(state, std::string("scan_safe ") + type.name, kLibrary, [&] {
    double sum = 0;
    for (const std::string& text : pool.texts) {
      sum += type.type == kLongField ? double(std::strtoll(text.c_str(), nullptr, 10)) : std::strtod(text.c_str(), nullptr);
    }
    benchmark::DoNotOptimize(sum);
  });
}

void RegisterAll() {
  for (const TypeCase& type : kTypes) {
    const std::string name = type.name;
    benchmark::RegisterBenchmark(("cmp/" + name).c_str(), BM_Compare, type);
    benchmark::RegisterBenchmark(("print_wire/" + name).c_str(), BM_PrintWire, type);
    benchmark::RegisterBenchmark(("scan_safe/" + name).c_str(), BM_ScanSafe, type);
    if (type.type != kLongField && type.type != kDoubleField && type.type != kMoneyField) continue;
    if (type.type != kMoneyField) benchmark::RegisterBenchmark(("cmp_library/" + name).c_str(), BM_CompareLibrary, type);
    benchmark::RegisterBenchmark(("print_wire_library/" + name).c_str(), BM_PrintWireLibrary, type);
    benchmark::RegisterBenchmark(("scan_safe_library/" + name).c_str(), BM_ScanSafeLibrary, type);
  }
}

void PrintRatios() {
  std::printf("\n%-24s %14s %14s %8s\n", "ns per value", kCodec, kLibrary, "ratio");
  for (const auto& [measure, engines] : Results()) {
    const auto ours = engines.find(kCodec);
    if (ours == engines.end()) continue;
    const auto peer = engines.find(kLibrary);
    if (peer == engines.end() || peer->second == 0) {
      std::printf("%-24s %14.1f %14s %8s\n", measure.c_str(), ours->second, "-", "-");
      continue;
    }
    std::printf("%-24s %14.1f %14.1f %8.2f\n", measure.c_str(), ours->second, peer->second, ours->second / peer->second);
  }
}

}  // namespace

int main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintRatios();
  return 0;
}
