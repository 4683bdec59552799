// Test support for everything built on the parser: a fixture that makes gParser and
// gNameTable afresh for each test and puts every piece of process-wide parser state back
// (the global value source, the built-ins adder, the current object number) afterwards.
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
