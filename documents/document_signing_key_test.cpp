// The document's signing key: made once, kept with the document when it is saved, and a
// damaged one is never silently replaced (that would void every signature).
#include "documents/document_signing_key.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "documents/document_open.h"
#include "documents/document_test_util.h"
#include "foundation/memory.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

class DocumentSigningKeyTest : public document_test::DocumentTest {};

TEST_F(DocumentSigningKeyTest, TheKeyIsMadeOnceAndSavedWithTheDocument) {
  EXPECT_EQ(DocumentSigningKey(false), "") << "no document open";
  ASSERT_NO_FATAL_FAILURE(New());
  EXPECT_EQ(DocumentSigningKey(false), "") << "a new document has none";
  const std::string key = DocumentSigningKey(true);
  ASSERT_EQ(key.size(), kSigningKeySize);
  EXPECT_NE(key, std::string(kSigningKeySize, '\0'));
  EXPECT_EQ(DocumentSigningKey(true), key);
  EXPECT_EQ(DocumentSigningKey(false), key);
  ASSERT_NO_FATAL_FAILURE(Reopen());
  EXPECT_EQ(DocumentSigningKey(true), key);

  // Another document gets a key of its own.
  ASSERT_TRUE(CloseDocument(true));
  path = folder + "/Other.brantovale";
  ASSERT_NO_FATAL_FAILURE(New());
  const std::string other = DocumentSigningKey(true);
  EXPECT_EQ(other.size(), kSigningKeySize);
  EXPECT_NE(other, key);
}

TEST_F(DocumentSigningKeyTest, ADamagedKeyIsNotReplaced) {
  ASSERT_NO_FATAL_FAILURE(New());
  Handle shortKey = NewHandle(5);
  ASSERT_NE(shortKey, nullptr);
  std::memcpy(*shortKey, "short", 5);
  ASSERT_EQ(CurrentDocumentFile->AddResource(kSigningKeyType, 0, shortKey), noErr);
  EXPECT_EQ(DocumentSigningKey(true), "");
  EXPECT_EQ(GetHandleSize(CurrentDocumentFile->GetResourceData(kSigningKeyType, 0)), 5);
}

}  // namespace
