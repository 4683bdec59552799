// Installing scripts and forms from an XML import file into a real document: what a
// trusted signature lets in (stored in the document, counted), and each refusal (no or an
// untrusted signature, a wrong form checksum, no Scripting privilege) with nothing stored.
#include "import/xml_install.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/base64.h"
#include "foundation/checksum.h"
#include "foundation/memory.h"
#include "import/table_import_test_util.h"
#include "import/xml_import.h"
#include "records/privileges.h"
#include "script/compiler/stored_script.h"
#include "script/compiler/native_script.h"
#include "scriptide/packages/signing_test_util.h"
#include "storage/working_copy.h"
#include "storage/x_data_file.h"

namespace {

using table_import::TableImportTest;

class XMLInstallTest : public TableImportTest {
 protected:
  // Makes two signing identities and trusts one, so a signature by the stranger is well formed and
  // fails for want of trust.
  void SetUp() override {
    TableImportTest::SetUp();
    const signing_test::KeyPair trusted = stores.MakeIdentity("Trusted Maker");
    stores.Trust("Trusted Maker", trusted.publicKey);
    trustedKey = PrivateKeyFromBase64(trusted.privateKey);
    strangerKey = PrivateKeyFromBase64(stores.MakeIdentity("Stranger").privateKey);
  }
  void TearDown() override {
    // The hook is set for the whole process, so one left in place would reach later tests.
    SetCheckPrivilegeHook(nullptr);
    TableImportTest::TearDown();
  }

  bool Install(const std::string& elements, bool check = false) {
    table_import::gMessages.clear();
    result = ImportResult();
    result.importAfterCheck = check ? 0 : 1;
    CMemTextFile* source = MemTextFileWith("<?xml version=\"1.0\"?>\n<brantovale><install>\n" + elements +
                                           "</install></brantovale>\n");
    const bool read = ImportXMLFile(*source, result);
    source->Dispose();
    return read;
  }
  // A script's text as the document stores it, which its signature signs.
  static std::string AsStored(const std::string& source) { return ConvertLineEnds(source); }
  std::string Sig(const std::string& bytes, bool trusted = true) {
    return MakeSignatureText(bytes, trusted ? "Trusted Maker" : "Stranger", trusted ? trustedKey.get() : strangerKey.get());
  }
  // The document's stored resources of the type, in id order.
  static std::vector<StoredScript> Stored(const char (&type)[5]) {
    std::vector<StoredScript> all;
    // Ids are read from 0 up to the first one without data, so a resource after a gap would not be
    // returned.
    for (std::int16_t id = 0;; ++id) {
      Handle data = CurrentDocumentFile->GetResourceData(MakeFourCharCode(type), id);
      if (!data) return all;
      StoredScript script;
      ReadStoredScript(reinterpret_cast<const unsigned char*>(*data), std::size_t(GetHandleSize(data)), script);
      all.push_back(script);
    }
  }
  // The checksum is passed in, not computed here, so a test can put a wrong one beside the right
  // bytes and signature.
  static std::string FormElement(const std::string& name, const std::string& bytes, std::uint32_t checksum,
                                 const std::string& sig) {
    return "<form name=\"" + name + "\" checksum=\"" + std::to_string(checksum) + "\" sig=\"" + sig + "\">" +
           HexEncodeBytes(bytes.data(), bytes.size()) + "</form>\n";
  }
  std::string AllMessages() const {
    std::string all;
    for (const std::string& text : table_import::gMessages) all += text + "\n";
    return all;
  }

  signing_test::SigningStores stores;
  SigningKey trustedKey;
  SigningKey strangerKey;
};

// Both scripts ask to be active, the second through the enable value it inherits, yet come in
// inactive because no window can ask the user. The element named Empty has no text, so it is
// skipped before its signature "x" is looked at.
TEST_F(XMLInstallTest, SignedScriptsAreStoredInactiveWithoutWindows) {
  const std::string first = "on Load\r  return 1\rend";
  const std::string second = "on Load\r  return 2\rend";
  // The second element has no name: it takes the first's and replaces its script.
  ASSERT_TRUE(Install("<script name=\"Greeting\" enable=\"true\" sig=\"" + Sig(AsStored(first)) + "\">" + first +
                      "</script>\n" + "<script sig=\"" + Sig(AsStored(second)) + "\">" + second + "</script>\n" +
                      "<script name=\"Empty\" sig=\"x\"></script>\n"));
  EXPECT_EQ(result.errors, 0) << AllMessages();
  // Counts installs, not stored scripts: two elements went in under one name and leave a single
  // resource.
  EXPECT_EQ(result.installed, 2);
  const std::vector<StoredScript> scripts = Stored("scpt");
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].name, "Greeting");
  EXPECT_EQ(scripts[0].text, "on Load\n  return 2\nend\n");
  EXPECT_FALSE(scripts[0].Enabled());
}

TEST_F(XMLInstallTest, ScriptsWithoutATrustedSignatureAreRefused) {
  const std::string text = "on Load\rend";
  const std::string stored = AsStored(text);
  struct Case {
    const char* what;
    std::string sig;
  };
  // The last case keeps only what follows the last colon of a good signature, so
  // "sig:IDENTITY:BASE64" becomes "sig:BASE64" and names no signer.
  const Case cases[] = {{"unsigned", ""},
                        {"signed by a stranger", Sig(stored, false)},
                        {"signed for another text", Sig(stored + " ")},
                        {"a signature without its identity", "sig:" + Sig(stored).substr(Sig(stored).rfind(':') + 1)}};
  for (const Case& c : cases) {
    ASSERT_TRUE(Install("<script name=\"Evil\" sig=\"" + c.sig + "\">" + text + "</script>\n")) << c.what;
    EXPECT_EQ(result.errors, 1) << c.what;
    EXPECT_EQ(result.installed, 0) << c.what;
    EXPECT_EQ(AllMessages(), "Line 3: Could not import script Evil. It is not signed by a trusted signer\n") << c.what;
  }
  EXPECT_TRUE(Stored("scpt").empty());
}

TEST_F(XMLInstallTest, FormsNeedTheirChecksumAndSignature) {
  // The length is given because the bytes hold a zero, at which a plain C string would end after 4
  // of the 11.
  const std::string bytes = std::string("MooM\0form\x01\xFE", 11);
  const std::uint32_t check = SignedAdler32(0, bytes.data(), std::uint32_t(bytes.size())) & 0x7FFFFFFF;
  // Each form gets one gate further. The first has bit 31 set in its checksum, which the
  // installer's masked value never has, so it fails despite a good signature. The second has only
  // the stranger's signature, and the third passes.
  ASSERT_TRUE(Install(FormElement("Entry", bytes, check | 0x80000000u, Sig(bytes)) +
                      FormElement("Entry", bytes, check, Sig(bytes, false)) +
                      FormElement("Entry", bytes, check, Sig(bytes))));
  // The first refusal logs two lines but counts once, hence three lines for two errors.
  EXPECT_EQ(AllMessages(),
            "bad form checksum\n"
            "Line 3: Could not import form Entry. The checksum was incorrect\n"
            "Line 4: Could not import form Entry. It is not signed by a trusted signer\n");
  EXPECT_EQ(result.errors, 2);
  EXPECT_EQ(result.installed, 1);
  const std::vector<StoredScript> forms = Stored("form");
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].name, "Entry");
  EXPECT_EQ(forms[0].text, bytes);
}

// A check refuses what an install would refuse and installs nothing.
TEST_F(XMLInstallTest, ACheckInstallsNothing) {
  const std::string text = "on Load\rend";
  const std::string bytes = "form bytes";
  const std::uint32_t check = SignedAdler32(0, bytes.data(), std::uint32_t(bytes.size())) & 0x7FFFFFFF;
  ASSERT_TRUE(Install("<script name=\"Greeting\" sig=\"" + Sig(AsStored(text)) + "\">" + text + "</script>\n" +
                          FormElement("Entry", bytes, check, Sig(bytes)) + "<script name=\"Evil\">" + text +
                          "</script>\n",
                      true));
  EXPECT_EQ(result.installed, 0);
  EXPECT_EQ(result.errors, 1);
  EXPECT_EQ(AllMessages(), "Line 6: Could not import script Evil. It is not signed by a trusted signer\n");
  EXPECT_TRUE(Stored("scpt").empty());
  EXPECT_TRUE(Stored("form").empty());
}

TEST_F(XMLInstallTest, TheScriptingPrivilegeIsNeeded) {
  // Denies one privilege and grants the others. The script is correctly signed, so the single
  // error comes from the privilege check.
  SetCheckPrivilegeHook([](std::int16_t privilege, bool) { return privilege != 43; });
  const std::string text = "on Load\rend";
  ASSERT_TRUE(Install("<script name=\"Greeting\" sig=\"" + Sig(AsStored(text)) + "\">" + text + "</script>\n"));
  EXPECT_EQ(result.errors, 1);
  EXPECT_EQ(result.installed, 0);
  EXPECT_TRUE(Stored("scpt").empty());
}

}  // namespace
