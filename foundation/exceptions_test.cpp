#include "foundation/exceptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Exceptions, ExceptionKeepsCodeAndOwnsItsMessage) {
  std::string text = "connection to server has broken";
  Exception e(3, text.c_str());
  text.assign("overwritten");
  EXPECT_EQ(e.Code(), 3);
  EXPECT_STREQ(e.what(), "connection to server has broken");

  EXPECT_STREQ(Exception(44, nullptr).what(), "");
  Exception fromText(std::string("Could not open document"));
  EXPECT_EQ(fromText.Code(), 0);
  Exception copy(fromText);
  EXPECT_STREQ(copy.what(), "Could not open document");
}

TEST(Exceptions, LoadFaultIsCaughtAsException) {
  try {
    throw LoadFaultException();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Code(), 0);
    EXPECT_STREQ(e.what(), "load fault");
  }
}

TEST(Exceptions, DieAndShutdownMessages) {
  static const char kLiteral[] = "ReadWithLock failed to get write lock";
  EXPECT_EQ(DieException(kLiteral).what(), kLiteral);
  EXPECT_EQ(DieException(nullptr).what(), nullptr);

  // The notice text comes from a reply that is gone before the handler reads it.
  auto* reply = new std::string("server going down");
  ShutdownException shutdown(reply->c_str());
  delete reply;
  EXPECT_STREQ(shutdown.what(), "server going down");
  EXPECT_EQ(ShutdownException(nullptr).what(), nullptr);
  ShutdownException copy(shutdown);
  EXPECT_STREQ(copy.what(), "server going down");
}

}  // namespace
