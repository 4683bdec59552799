// The short form of a fuzz target, for compilers without libFuzzer: runs the target over
// its seed corpus and then over a fixed number of inputs mutated from the seeds with a
// fixed random seed, so `make test` replays the same inputs every time and on every machine
// (a folder's seeds are taken in the order of their names, not the file system's). Any crash or
// sanitizer report fails the run; `make fuzz` builds the same target with libFuzzer.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

using Bytes = std::vector<std::uint8_t>;

void AddFile(const std::filesystem::path& path, std::vector<Bytes>& seeds) {
  std::ifstream in(path, std::ios::binary);
  seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes Mutate(const std::vector<Bytes>& seeds, std::mt19937& random) {
  Bytes out = seeds[random() % seeds.size()];
  const int edits = 1 + int(random() % 4);
  for (int i = 0; i < edits; ++i) {
    const std::size_t at = out.empty() ? 0 : random() % (out.size() + 1);
    switch (random() % 4) {
      case 0:  // replace a byte
        if (!out.empty()) out[at % out.size()] = std::uint8_t(random());
        break;
      case 1:  // insert a byte
        out.insert(out.begin() + std::ptrdiff_t(at), std::uint8_t(random()));
        break;
      case 2:  // delete a run
        if (!out.empty()) {
          const std::size_t from = at % out.size();
          const std::size_t n = std::min<std::size_t>(1 + random() % 8, out.size() - from);
          out.erase(out.begin() + std::ptrdiff_t(from), out.begin() + std::ptrdiff_t(from + n));
        }
        break;
      default: {  // splice in a piece of another seed
        const Bytes& other = seeds[random() % seeds.size()];
        if (other.empty()) break;
        const std::size_t from = random() % other.size();
        const std::size_t n = std::min<std::size_t>(1 + random() % 16, other.size() - from);
        out.insert(out.begin() + std::ptrdiff_t(at), other.begin() + std::ptrdiff_t(from),
                   other.begin() + std::ptrdiff_t(from + n));
      }
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<Bytes> seeds;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      for (const std::filesystem::path& file : files) AddFile(file, seeds);
    } else if (std::filesystem::is_regular_file(path)) {
      AddFile(path, seeds);
    }
  }
  if (seeds.empty()) seeds.emplace_back();
  for (const Bytes& seed : seeds) LLVMFuzzerTestOneInput(seed.data(), seed.size());

  const char* runs = std::getenv("BV_FUZZ_RUNS");
  const long count = runs != nullptr ? std::atol(runs) : 2000;
  std::mt19937 random(20261213);
  for (long i = 0; i < count; ++i) {
    const Bytes input = Mutate(seeds, random);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%zu seeds and %ld mutated inputs ran clean\n", seeds.size(), count);
  return 0;
}
