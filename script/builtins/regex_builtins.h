// The regular-expression built-ins: Regex_Match, Regex_SearchStr, Regex_Replace and
// Regex_Search (every expression) and Regex_GetMatches (scripts). Patterns are ECMAScript,
// matched over the UTF-8 bytes of the text by foundation/regex_helpers.h, whose engine ends
// runaway patterns with an error instead of exhausting the stack. Positions are byte
// positions counted from 1. A pattern that does not compile, or a match that exceeds the
// engine's limits, logs the engine's description and raises error 59. Registered from
// data/intrinsics/regex.tsv.
#pragma once

#include "script/operand_node.h"

class CParser;
struct ScriptValue;

// Regex_Match(text, regex): 1 when the whole text matches (a leading "(?i)" ignores case).
void IntrinsicRegexMatch(CParser* parser, ParameterArray* args, ScriptValue* result);
// Regex_SearchStr(text, regex): the first match, "" when none; "(?i)" is not recognised.
void IntrinsicRegexSearchStr(CParser* parser, ParameterArray* args, ScriptValue* result);
// Regex_Replace(text, regex, replacementex): every match replaced ($&, $1, $$, $`, $').
void IntrinsicRegexReplace(CParser* parser, ParameterArray* args, ScriptValue* result);
// Regex_Search(text, regex, [startOffset1]): the 1-based position of the first match at or
// after the start offset (read only when it is a number), 0 when none; an offset outside 1
// to the text's length raises 23.
void IntrinsicRegexSearch(CParser* parser, ParameterArray* args, ScriptValue* result);
// Regex_GetMatches(text, regex): an array of the first match keyed "%014d" by sub-match
// number (0 the whole match); an empty array when none, also after an error.
void IntrinsicRegexGetMatches(CParser* parser, ParameterArray* args, ScriptValue* result);
