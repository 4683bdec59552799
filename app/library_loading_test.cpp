// The program reaches the libraries of drawing, printing, PDF, the web client, XML, TLS,
// hashing and the scripts' databases through stubs that load each on its first call
// (cmake/LazyLibrary.cmake): a run that needs none of them (an expression, making and
// opening a document, a text report) maps none, and a built-in that needs one loads it when
// it is called and answers as before. Linked with its run time static
// (cmake/StaticRuntime.cmake), the program maps no shared C++ run time, ICU, Boost.Regex,
// expat or zlib either. The command-line program holds none of the window toolkit's libraries,
// not even their stubs: only the windowed program (brantovale-desktop) reaches them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/run_tool.h"
#include "shell/shell_test_util.h"

namespace {

namespace fs = std::filesystem;

// The start of the SONAMEs of the libraries loaded on first use.
constexpr const char* kLazyLibraries[] = {
    "libcairo.", "libpangocairo-", "libpango-", "libgobject-", "libglib-", "libharfbuzz.", "libfontconfig.",
    "libfreetype.", "libX11.", "libpng", "libhpdf", "libcups.", "libcurl.", "libxml2.", "libsqlite3.",
    "libssl.", "libcrypto.", "libuemf."};

// The start of the SONAMEs of the libraries the program links from their static archives.
constexpr const char* kStaticLibraries[] = {"libstdc++.", "libgcc_s.", "libicu", "libboost_", "libexpat.", "libz."};

struct ProgramRun {
  std::string output;
  std::vector<std::string> atStart;  // the libraries the loader mapped before main
  std::vector<std::string> later;    // those loaded by the program as it ran
};

// The start of the SONAMEs of the window toolkit's libraries, which the windowed program loads
// on first use.
constexpr const char* kToolkitLibraries[] = {"libgtk-3.", "libgdk-3.", "libX11."};

// The command-line program, or the windowed one, beside this test (build/app).
fs::path ProgramPath(const char* name = "brantovale") {
  std::error_code ignored;
  return fs::read_symlink("/proc/self/exe", ignored).parent_path() / name;
}

// Runs the program with the loader reporting the files it loads.
ProgramRun RunProgram(const std::vector<std::string>& arguments, const char* name = "brantovale") {
  std::error_code ignored;
  const fs::path program = ProgramPath(name);
  const fs::path reports = fs::path(std::getenv("TMPDIR")) / "loader";
  fs::remove_all(reports, ignored);
  fs::create_directories(reports);
  std::vector<std::string> argv = {program.string(), "-q"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  setenv("LD_DEBUG", "files", 1);
  setenv("LD_DEBUG_OUTPUT", (reports / "files").c_str(), 1);
  ProgramRun run;
  run.output = RunOracle(argv).value_or("(the program failed)");
  unsetenv("LD_DEBUG");
  unsetenv("LD_DEBUG_OUTPUT");
  for (const fs::directory_entry& report : fs::directory_iterator(reports)) {
    std::ifstream in(report.path());
    for (std::string line; std::getline(in, line);) {
      const std::size_t name = line.find("file=");
      if (name == std::string::npos || line.find("generating link map") != std::string::npos) continue;
      const std::string soname = line.substr(name + 5, line.find(' ', name) - name - 5);
      (line.find("dynamically loaded") != std::string::npos ? run.later : run.atStart).push_back(soname);
    }
  }
  return run;
}

template <std::size_t N>
bool StartsWithAny(const std::string& soname, const char* const (&starts)[N]) {
  for (const char* start : starts)
    if (soname.rfind(start, 0) == 0) return true;
  return false;
}

bool IsLazy(const std::string& soname) { return StartsWithAny(soname, kLazyLibraries); }

class LibraryLoadingTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"brantovale", "brantovale-desktop"})
      if (!fs::exists(ProgramPath(name))) GTEST_SKIP() << "the program is not built: " << ProgramPath(name);
  }
};

// Of either image: the windowed program runs the shell as the command-line program does.
TEST_F(LibraryLoadingTest, RunsThatNeedNoneOfTheLibrariesMapNone) {
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    const char* program = "brantovale";
  };
  // -N makes the first-use document on the first run and opens it on the second.
  const std::string current = shell_test::NewDocumentCurrentPeriod() + "\n";
  const Case cases[] = {{{"-e", "=1+1"}, "2\n"},
                        {{"-N", "-e", "=CurrentPer"}, current},
                        {{"-N", "-e", "=CurrentPer"}, current},
                        {{"-e", "=1+1"}, "2\n", "brantovale-desktop"},
                        {{"-N", "-e", "=CurrentPer"}, current, "brantovale-desktop"}};
  for (const Case& c : cases) {
    const ProgramRun run = RunProgram(c.arguments, c.program);
    EXPECT_EQ(run.output, c.output) << c.program << " " << c.arguments.back();
    ASSERT_FALSE(run.atStart.empty()) << "the loader wrote no report";
    for (const std::string& soname : run.atStart) EXPECT_FALSE(IsLazy(soname)) << soname << " is mapped at start";
    EXPECT_TRUE(run.later.empty()) << run.later.front() << " was loaded";
  }
}

// A text report's cells are characters: a run that writes one, to a file or as the
// command's answer, loads no drawing library (nor any other); nor does an HTML report whose
// rows hold no pictures.
TEST_F(LibraryLoadingTest, ATextReportLoadsNoDrawingLibrary) {
  const fs::path text = fs::path(std::getenv("TMPDIR")) / "pl.txt";
  const fs::path html = fs::path(std::getenv("TMPDIR")) / "bs.html";
  const ProgramRun run = RunProgram(
      {"-W", "-e", "doreport report=\"Duvi Profit and Loss\" format=\"text\" output=\"" + text.string() + "\"",
       "-e", "doreport report=\"Trial Balance\"", "-e",
       "doreport report=\"Balance Sheet\" format=\"html\" output=\"" + html.string() + "\""});
  EXPECT_NE(run.output.find(text.string()), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(html.string()), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Trial Balance"), std::string::npos) << run.output;
  std::ifstream in(text);
  std::string title;
  std::getline(in, title);
  EXPECT_EQ(title, "Profit and Loss, year to date\r");
  for (const std::string& soname : run.atStart) EXPECT_FALSE(IsLazy(soname)) << soname << " is mapped at start";
  for (const std::string& soname : run.later) ADD_FAILURE() << soname << " was loaded";
}

TEST_F(LibraryLoadingTest, TheStaticRunTimeLeavesOnlyTheCLibraryToMap) {
  if (!BV_STATIC_RUNTIME) GTEST_SKIP() << "the program links its run time as shared libraries";
  // The upper case of letters beyond ASCII comes from ICU, now inside the program.
  const ProgramRun run = RunProgram({"-e", "=Upper(\"ärger ŝ\")"});
  EXPECT_EQ(run.output, "ÄRGER Ŝ\n");
  ASSERT_FALSE(run.atStart.empty()) << "the loader wrote no report";
  for (const std::string& soname : run.atStart)
    EXPECT_FALSE(StartsWithAny(soname, kStaticLibraries)) << soname << " is mapped at start";
  EXPECT_TRUE(run.later.empty()) << run.later.front() << " was loaded";
}

// The toolkit's libraries are named (for their stubs) in the windowed program's image only.
TEST_F(LibraryLoadingTest, OnlyTheWindowedProgramHoldsTheToolkitsLibraries) {
  const auto named = [](const char* program) {
    std::ifstream in(ProgramPath(program), std::ios::binary);
    const std::string image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> found;
    for (const char* soname : kToolkitLibraries)
      if (image.find(std::string(soname) + "so") != std::string::npos) found.push_back(soname);
    return found;
  };
  EXPECT_EQ(named("brantovale"), std::vector<std::string>{});
  EXPECT_EQ(named("brantovale-desktop").size(), std::size(kToolkitLibraries));
}

TEST_F(LibraryLoadingTest, ABuiltInLoadsTheLibraryItCallsAndAnswers) {
  const ProgramRun run = RunProgram({"-e", "=Checksum(\"abc\", \"sha256\")"});
  EXPECT_EQ(run.output, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n");
  ASSERT_EQ(run.later.size(), 1u);
  EXPECT_EQ(run.later[0].rfind("libcrypto.", 0), 0u) << run.later[0];
  for (const std::string& soname : run.atStart) EXPECT_FALSE(IsLazy(soname)) << soname << " is mapped at start";
}

}  // namespace
