// The storage fast paths against their general paths: one sequence of inserts, updates,
// deletes, batched inserts and reopenings (read from the input) is run on a new document
// with every fast path on and again with the general paths alone (foundation/
// path_switches.h). Both must give the same records at the same addresses and the same
// order of every key walked both ways, and each must read back what it wrote.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/path_switches.h"
#include "storage/key_batch.h"
#include "storage/record_file_test_util.h"

using record_test::Thing;
using record_test::ThingData;
using record_test::ThingFromData;
using record_test::WalkKey;

namespace {

// A finding: what differed, then the trap libFuzzer keeps the input for.
[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fast_paths_fuzz: %s\n", what);
  __builtin_trap();
}

constexpr std::size_t kMaxOperations = 600;
constexpr int kMaxReopenings = 4;
constexpr std::int16_t kThingKeys = 5;

// The input read a byte at a time; zeros past its end.
class CInput {
 public:
  CInput(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}
  bool More() const { return mAt < mSize; }
  std::uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }

 private:
  const std::uint8_t* mData;
  std::size_t mSize;
  std::size_t mAt = 0;
};

// Values from small ranges, so that keys repeat and pages fill and split.
Thing ThingFrom(CInput& in) {
  static constexpr char kAlphabet[] = "abAB c-1";
  Thing thing;
  thing.number = std::int32_t(in.Byte()) - 100;
  const int length = in.Byte() % 40;
  for (int i = 0; i < length; ++i) thing.name += kAlphabet[in.Byte() % 8];
  thing.when = std::uint32_t(in.Byte()) * 86400u * 30u;
  thing.cents = (std::int64_t(in.Byte()) - 128) * 1001;
  thing.colour = std::int16_t(in.Byte() % 8);
  const std::uint8_t notes = in.Byte();
  if (notes > 200) thing.notes.assign(std::size_t(notes - 200) * 40, 'x');
  return thing;
}

// What a record of thing reads back as: the name cut to 31 bytes, the notes to four chunks
// of 255.
Thing Stored(Thing thing) {
  thing.name.resize(std::min<std::size_t>(thing.name.size(), 31));
  thing.notes.resize(std::min<std::size_t>(thing.notes.size(), 4 * 255));
  return thing;
}

// What a run leaves: each live record's address and values in the order of the changes,
// and each key's walk both ways.
struct SOutcome {
  std::vector<std::uint32_t> addresses;
  std::vector<Thing> things;
  std::vector<std::vector<std::uint32_t>> walks;
};

class CRun {
 public:
  explicit CRun(const std::string& path) : mDb(path, 16) {}

  SOutcome Run(const std::uint8_t* data, std::size_t size) {
    if (mDb.Create() != noErr) Fail("the document was not made");
    CInput in(data, size);
    int reopenings = 0;
    for (std::size_t op = 0; op < kMaxOperations && in.More(); ++op) {
      const std::uint8_t choice = in.Byte() % 8;
      if (choice <= 2 || mLive.empty()) {
        Insert(ThingFrom(in));
      } else if (choice <= 4) {
        Update(in.Byte(), ThingFrom(in));
      } else if (choice == 5) {
        Remove(in.Byte());
      } else if (choice == 6) {
        const int count = in.Byte() % 32;
        StKeyBatch batch(4096);
        for (int i = 0; i < count; ++i) Insert(ThingFrom(in));
      } else if (reopenings++ < kMaxReopenings) {
        mDb.Close();
        if (mDb.OpenThroughCopy() != noErr) Fail("the document did not open again");
      }
    }
    SOutcome outcome;
    for (const SLive& live : mLive) {
      if (Read(live.address) != live.thing) Fail("a record reads back other than written");
      outcome.addresses.push_back(live.address);
      outcome.things.push_back(live.thing);
    }
    for (std::int16_t key = 0; key < kThingKeys; ++key) {
      outcome.walks.push_back(WalkKey(Things()->Key(key)));
      outcome.walks.push_back(WalkKey(Things()->Key(key), false));
      if (outcome.walks.back().size() != mLive.size()) Fail("a key walks past another number of records");
    }
    mDb.Discard();
    return outcome;
  }

 private:
  struct SLive {
    std::uint32_t address;
    Thing thing;
  };

  CLFile* Things() { return mDb.Table(test_schema::kThings); }

  void Insert(const Thing& thing) {
    std::vector<unsigned char> data = ThingData(thing);
    Things()->Write(data.data(), kWriteAllocate, false, 0, 0);
    mLive.push_back({Things()->CurrentRecordAddress(), Stored(thing)});
  }

  void Update(std::uint8_t which, const Thing& thing) {
    SLive& live = mLive[which % mLive.size()];
    std::vector<unsigned char> data = ThingData(thing);
    Things()->SetCurrentSlot(live.address);
    Things()->Write(data.data(), which & 1 ? kWriteOrdinary : kWriteWhole, false, 0, 0);
    if (Things()->CurrentRecordAddress() != live.address) Fail("an update moved its record");
    live.thing = Stored(thing);
  }

  void Remove(std::uint8_t which) {
    const std::size_t at = which % mLive.size();
    Things()->SetCurrentSlot(mLive[at].address);
    Things()->Delete();
    mLive.erase(mLive.begin() + std::ptrdiff_t(at));
  }

  Thing Read(std::uint32_t address) {
    std::vector<unsigned char> data(Things()->RecordLength() - kRecordHeaderBytes);
    Things()->SetCurrentSlot(address);
    if (Things()->ReadRecord(data.data()) != 0) Fail("a record could not be read");
    return ThingFromData(data.data());
  }

  TestDatabase mDb;
  std::vector<SLive> mLive;
};

// The documents are scratch: in memory where the machine has a folder there (/dev/shm), so
// that the syncs of their closes cost nothing, unless TMPDIR names another.
std::string ScratchFolder() {
  std::error_code ignored;
  const char* tmp = std::getenv("TMPDIR");
  const std::string root = tmp ? tmp : std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm" : "/tmp";
  std::string pattern = root + "/fast-paths-XXXXXX";
  if (!mkdtemp(pattern.data())) Fail("no scratch folder");
  return pattern;
}

SOutcome RunWith(const SFastPaths& paths, const std::string& path, const std::uint8_t* data, std::size_t size) {
  const StFastPaths switches(paths);
  return CRun(path).Run(data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string folder = ScratchFolder();
  const SOutcome fast = RunWith(SFastPaths{}, folder + "/fast.brantovale", data, size);
  const SOutcome general = RunWith(SFastPaths::General(), folder + "/general.brantovale", data, size);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  if (fast.addresses != general.addresses) Fail("the records lie at other addresses");
  if (fast.things != general.things) Fail("the records differ");
  if (fast.walks != general.walks) Fail("a key walks in another order");
  return 0;
}
