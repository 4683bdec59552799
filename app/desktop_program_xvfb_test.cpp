// The command-line program hands a run that asks for windows to the windowed program beside
// it: on a display, a document named on the command line shows in the windowed program's
// frame, in the same process (the program replaced itself); with the windowed program
// missing or not executable, the command-line program says so and runs the interactive shell.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/desktop_program.h"
#include "shell/shell_test_util.h"

// The display helpers last: they include Xlib, whose macros would break the headers above.
#include "app/program_on_display_test_fixture.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class DesktopProgramOnDisplayTest : public ProgramOnDisplayTest {
 protected:
  // The program run alone with the display and HOME, a document argument, "quit" on its
  // standard input; its exit status, standard output and standard error.
  struct Run {
    int status = -1;
    std::string out, err;
  };
  Run RunAlone(const std::string& program, const std::string& document) {
    const std::string in = home + "/in", out = home + "/out", err = home + "/err";
    WriteText(in, "quit\n");
    std::vector<std::string> env{"DISPLAY=" + CTestDisplay::Name(), "HOME=" + home,
                                 "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CONFIG_HOME=" + home + "/.config",
                                 "PATH=/usr/bin:/bin"};
    const pid_t pid = program_on_display::Spawn(program, std::move(env), {document}, {in, out, err});
    Run run;
    if (pid == 0) return run;
    run.status = program_on_display::WaitFor(pid, std::chrono::seconds(60));
    run.out = shell_test::ReadFile(out);
    run.err = shell_test::ReadFile(err);
    return run;
  }
  // The build's sample document, copied into HOME (once).
  std::string SampleCopy() {
    const std::string path = home + "/Duvi Widgets Zint.brantovale";
    if (!fs::exists(path))
      fs::copy_file(fs::path(program_on_display::ProgramPath()).parent_path().parent_path() / "sample" /
                      "Duvi Widgets Zint.brantovale",
                  path);
    return path;
  }
};

// The frame shows the document, and the process that shows it is the one started, now the
// windowed program's image; File > Exit ends it with status 0.
TEST_F(DesktopProgramOnDisplayTest, ADocumentOnTheCommandLineShowsInTheWindowedProgramOfTheSameProcess) {
  program_on_display::CRunningProgram program;
  const Window frame = StartOn(program, SampleCopy());
  ASSERT_NE(frame, 0u);
  std::error_code error;
  const fs::path image = fs::read_symlink("/proc/" + std::to_string(program.pid) + "/exe", error);
  EXPECT_EQ(image, fs::path(program_on_display::ProgramPath()).parent_path() / kDesktopProgramName) << error.message();
  ASSERT_NO_FATAL_FAILURE(ExitFromMenus(program, frame));
}

// Without a windowed program it can run, the command-line program alone in its folder says
// why and runs the interactive shell, which "quit" ends with status 0.
TEST_F(DesktopProgramOnDisplayTest, WithoutTheWindowedProgramTheShellRunsAndSaysWhy) {
  struct Case {
    const char* what;
    bool present;  // a file of the name there, not executable
    const char* reason;
  };
  for (const Case& c : {Case{"missing", false, "No such file or directory"},
                        Case{"not executable", true, "Permission denied"}}) {
    SCOPED_TRACE(c.what);
    const fs::path folder = fs::path(home) / (c.present ? "present" : "missing");
    fs::create_directories(folder);
    fs::copy_file(program_on_display::ProgramPath(), folder / "brantovale", fs::copy_options::overwrite_existing);
    if (c.present) WriteText((folder / kDesktopProgramName).string(), "not a program\n");
    const std::string desktop = (folder / kDesktopProgramName).string();
    const Run run = RunAlone((folder / "brantovale").string(), SampleCopy());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("brantovale: the windowed program " + desktop + " cannot run (" + c.reason +
                           "); the command-line shell runs (help lists its commands)"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("interactive mode"), std::string::npos) << run.out;
  }
}

}  // namespace
