// The application object: what an exception that escapes the main loop shows, and the
// end of the session that a signal asks for.
#include "app/quoms_app.h"

#include <gtest/gtest.h>

#include <csignal>
#include <stdexcept>

#include "foundation/exceptions.h"
#include "foundation/process_state.h"
#include "platform/ui_port.h"

namespace {

// The two "Network unreachable" cases differ only in their code: 0 gives "Network error", -36
// gives "Unrecoverable Error". The thrown int 42 matches no exception class, so it reaches the
// catch-all, whose detail is fixed text.
TEST(QuomsAppTest, AnEscapingExceptionShowsItsAlert) {
  const struct {
    std::exception_ptr failure;
    std::string message, detail;
  } cases[] = {
      {std::make_exception_ptr(ShutdownException("bye")), "Server has closed the connection", "bye"},
      {std::make_exception_ptr(DieException("broken")), "Unexpected Fatal Error", "broken"},
      {std::make_exception_ptr(Exception(0, "Network unreachable")), "Network error", "Network unreachable (0)"},
      {std::make_exception_ptr(Exception(-36, "Network unreachable")), "Unrecoverable Error",
       "Network unreachable (-36)"},
      {std::make_exception_ptr(std::runtime_error("odd")), "Unrecoverable Error", "odd"},
      {std::make_exception_ptr(42), "Unexpected Exception", "Brantovale has to quit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message + ": " + c.detail);
    // Each case starts with no alerts recorded, so the count of one below belongs to this case
    // alone.
    ResetProcessState();
    ShowFatalFailure(c.failure);
    ASSERT_EQ(TheHeadlessUIPort().Alerts().size(), 1u);
    EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].message, c.message);
    EXPECT_EQ(TheHeadlessUIPort().Alerts()[0].detail, c.detail);
  }
  ResetProcessState();
}

TEST(QuomsAppTest, SIGTERMAndSIGHUPAskForTheEndOfTheSession) {
  InstallEndOfSessionSignals();
  for (int signal : {SIGTERM, SIGHUP}) {
    // Clears the flag the previous signal set; otherwise the SIGHUP round would fail its first
    // check.
    ResetProcessState();
    EXPECT_FALSE(EndOfSessionRequested());
    // raise returns only after the handler has run, so the flag can be read at once without
    // waiting.
    std::raise(signal);
    EXPECT_TRUE(EndOfSessionRequested()) << signal;
  }
  ResetProcessState();
  // Signal handlers belong to the whole process, so the defaults are put back for whatever runs
  // after this test.
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
}

}  // namespace
