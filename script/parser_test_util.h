// Test support for everything built on the parser: a fixture that makes gParser and
// gNameTable afresh for each test and puts every piece of process-wide parser state back
// (the global value source, the built-ins adder, the current object number) afterwards, and
// a scope for tests of code that needs the parser the program makes at its start.
#pragma once

#include <gtest/gtest.h>

#include "script/global_value_source.h"
#include "script/parser.h"

class ParserStateTest : public testing::Test {
 protected:
  void SetUp() override { MakeParser(); }
  void TearDown() override {
    DisposeParser();
    SetAddBuiltinsHook(nullptr);
    SetGlobalValueSource(nullptr);
  }
};

// The program's parser for a test's scope: gParser and gNameTable made afresh (the table fills
// at its first use, with the built-ins installed by then) and disposed at the scope's end. A
// table left behind keeps whatever built-ins were installed when it filled, and a later test
// of another file that meets it lacks the functions it expects (Unknown identifier "Length").
// As a fixture's member it outlives the fixture's TearDown, which closes what used the parser.
class StTestParser {
 public:
  StTestParser() { MakeParser(); }
  ~StTestParser() { DisposeParser(); }
  StTestParser(const StTestParser&) = delete;
  StTestParser& operator=(const StTestParser&) = delete;
};
