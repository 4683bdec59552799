// Golden files of the report tests: the expected output kept in reports/testdata.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace golden_file {

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The golden file of that name; with BV_UPDATE_GOLDEN set, actual replaces it first.
inline std::string Golden(const char* name, const std::string& actual) {
  const std::string path = std::string(BV_SOURCE_DIR) + "/reports/testdata/" + name;
  if (std::getenv("BV_UPDATE_GOLDEN")) std::ofstream(path, std::ios::binary) << actual;
  return ReadFile(path);
}

}  // namespace golden_file
