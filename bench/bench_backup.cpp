// Backup and restore against gzip: MB per second of a backup of a document file (the
// archive member writer at the default level) and of its restore (GunzipFile into a new
// file, checked byte for byte), beside `gzip -c` and `gunzip -c` of the same file. The
// file is 100 MB (BV_BENCH_RECORDS / 1000 MB in a short run) of document-like blocks:
// record texts with numbers, runs of zeros and some random bytes. Ratios are printed after
// the runs (ours / gzip; above 1 means faster), then the two archive sizes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "app/composition_root.h"
#include "bench/bench_support.h"
#include "documents/backup_restore.h"
#include "documents/document_backup.h"
#include "storage/data_file.h"
#include "storage/file_spec.h"
#include "storage/x_data_file.h"

namespace {

namespace fs = std::filesystem;
using bench_support::Seconds;
using bench_support::Wrong;

const std::size_t kBytes = std::size_t(bench_support::WorkSize()) * 1000;

bench_support::RatioTable& Results() {
  static bench_support::RatioTable table("archive", "gzip");
  return table;
}

using bench_support::Folder;
std::string DocumentPath() { return Folder() + "/Books.brantovale"; }

void MakeDocument() {
  std::mt19937 random(7);
  std::ofstream out(DocumentPath(), std::ios::binary);
  std::string block;
  for (std::size_t written = 0; written < kBytes; written += block.size()) {
    block.assign(8192, '\0');
    for (std::size_t at = 16; at + 64 < 4096; at += 64) {
      const std::string record = "C" + std::to_string(100000 + random() % 90000) + "\tCustomer " +
                                 std::to_string(random() % 5000) + "\t" + std::to_string(random() % 1000000) + ".00";
      block.replace(at, record.size(), record);
    }
    for (std::size_t at = 4096; at < 4608; ++at) block[at] = char(random());
    out.write(block.data(), std::streamsize(std::min(block.size(), kBytes - written)));
  }
}

using bench_support::RunTool;

double MB(std::size_t bytes) { return double(bytes) / 1e6; }

void BM_Backup(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CDataFile document(DocumentPath().c_str());
    CFileSpec destination;
    destination.SetPath((Folder() + "/Books.bvgz").c_str());
    BackupContents contents;
    const bool made = document.Open(GENERIC_READ) == noErr && BackupDocument(&destination, contents, &document);
    document.Close();
    if (!made) {
      Wrong(state, "the backup failed");
      break;
    }
    Results().NoteOurs("backup MB/s", MB(kBytes) / Seconds(start));
  }
}

void BM_Restore(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CFileSpec archive, destination;
    archive.SetPath((Folder() + "/Books.bvgz").c_str());
    destination.SetPath((Folder() + "/Restored.brantovale").c_str());
    if (GunzipFile(archive, &destination, kCreatorCode, MakeFourCharCode("BVD8"), false) != noErr ||
        fs::file_size(destination.GetPathString()) != kBytes) {
      Wrong(state, "the restore failed");
      break;
    }
    Results().NoteOurs("restore MB/s", MB(kBytes) / Seconds(start));
  }
}

void BM_Gzip(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!RunTool({"gzip", "-c"}, DocumentPath(), Folder() + "/Books.gz")) {
      state.SkipWithError("gzip is not installed");
      break;
    }
    Results().NotePeer("backup MB/s", MB(kBytes) / Seconds(start));
  }
}

void BM_Gunzip(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    if (!RunTool({"gunzip", "-c"}, Folder() + "/Books.gz", Folder() + "/Gunzipped")) {
      state.SkipWithError("gunzip is not installed");
      break;
    }
    Results().NotePeer("restore MB/s", MB(kBytes) / Seconds(start));
  }
}

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Gzip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Gunzip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  bench_support::PrivateFolders folders;
  Folder() = folders.Root();
  InstallProgramServices();
  MakeDocument();
  std::printf("%zu bytes\n", kBytes);
  return bench_support::RunBenchmarks(argc, argv, Results(), "MB per second", [] {
    benchmark::RunSpecifiedBenchmarks();
    std::error_code none;
    std::printf("archive %ju bytes, gzip %ju bytes\n", std::uintmax_t(fs::file_size(Folder() + "/Books.bvgz", none)),
                std::uintmax_t(fs::file_size(Folder() + "/Books.gz", none)));
  });
}
