// The upgrade's feedback in a headless run: result lines become "[ERROR] " entries of the
// program log, detail lines plain entries, and a check run through it is never cancelled.
#include "admin/diagnostic_feedback.h"

#include <gtest/gtest.h>

#include "foundation/app_flags.h"
#include "records/owned_record.h"
#include "storage/file_test_util.h"

namespace {

TEST(ProgressLogFeedbackTest, HeadlessLinesGoToTheProgramLog) {
  HeadlessFlag = true;
  Owned<CProgressLogFeedback> feedback(new CProgressLogFeedback);
  LogRecorder log;
  feedback->Log("Product.Code = 'X' overflows on UTF8 expansion");
  feedback->LogDetail("Checking keys...");
  feedback->SetProgressMax(10);
  feedback->SetProgress(5);
  EXPECT_FALSE(feedback->IsCancelled());
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"[ERROR] Product.Code = 'X' overflows on UTF8 expansion", "Checking keys..."}));
}

}  // namespace
