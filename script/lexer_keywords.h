// The lexer's vocabularies, kept as data: the three keyword lists of the script language
// (script/data/keywords.tsv) and the record methods that a foreach loop variable can name
// with a dot (script/data/object_functions.tsv). The compiler turns the keyword lists into
// reserved words of its name tables; the lexer reads only the record methods.
#pragma once

#include <cstdint>

#include "foundation/types.h"

class CNameTable;

// Each list: interned words (PStrConstant) ended by a null entry, and their token numbers
// in the same order. Built on first use (any thread); never freed.
const ConstStr255Param* StatementWords();
const std::int32_t* StatementWordTokens();
const ConstStr255Param* DeclarationWords();
const std::int32_t* DeclarationWordTokens();
const ConstStr255Param* LoopTypeWords();
const std::int32_t* LoopTypeWordTokens();

// Inserts each word of a list into table as a reserved word: an identifier whose value is
// kind 4 with the word's token number. Name lookup ignores letter case, so "LET" and "let"
// are the same keyword.
void AddKeywordsToNameTable(CNameTable* table, const ConstStr255Param* words, const std::int32_t* tokens);

// The record method of a table whose name equals method (ASCII letters without case):
// its name as the method list spells it, or null when the table has no such method.
const char* FindObjectFunction(std::int16_t table, ConstStr255Param method);
