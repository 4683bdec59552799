// Parameter documents: the attributes of the last element when it is "args", names in any
// case and flags only when exactly "true"; anything else yields no options.
#include "import/params_xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ParamsXMLTest, ArgsElementGivesItsAttributes) {
  AssociativeList args;
  ASSERT_TRUE(ReadParameterDocument("<?xml version=\"1.0\"?><args update=\"true\" seqnum=\"42\" map=\"Sales\"/>", args));
  EXPECT_TRUE(ParameterFlag(args, "update"));
  EXPECT_EQ(args.Lookup("seqnum"), "42");
  EXPECT_EQ(args.Lookup("MAP"), "Sales");
  EXPECT_FALSE(ParameterFlag(args, "post"));

  ASSERT_TRUE(ReadParameterDocument("<?xml version=\"1.0\"?><args UPDATE=\"TRUE\" post=\"true\"></args>", args));
  EXPECT_FALSE(ParameterFlag(args, "update"));  // values keep their case
  EXPECT_TRUE(ParameterFlag(args, "Post"));
  EXPECT_TRUE(ReadParameterDocument("<args/>", args));
  EXPECT_EQ(args.Count(), 0u);
}

TEST(ParamsXMLTest, AnythingElseGivesNoOptions) {
  const std::string cut = "<?xml version=\"1.0\"?><args map=\"" + std::string(300, 'm') + "\"/>";
  const char* refused[] = {
      "<?xml version=\"1.0\"?><args update=\"true\"/><other/>",  // the last element wins
      "<?xml version=\"1.0\"?><Args update=\"true\"/>",
      "<?xml version=\"1.0\"?><args update=\"true\">",  // not closed
      "Sales",
      "",
  };
  AssociativeList args;
  for (const char* text : refused) EXPECT_FALSE(ReadParameterDocument(text, args)) << text;
  EXPECT_FALSE(ReadParameterDocument(std::string_view(cut).substr(0, 255), args));
  // An entity from outside is never read.
  EXPECT_FALSE(ReadParameterDocument("<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e SYSTEM \"/etc/passwd\">]>"
                                     "<args map=\"&e;\"/>",
                                     args));
}

}  // namespace
