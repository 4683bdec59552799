// Built-ins over dates and accounting periods: building, formatting and splitting dates,
// and converting between dates, period numbers, names, indexes and quarters through the
// open document's CPeriods. Registered from data/intrinsics/date.tsv.
#pragma once

#include <cstdint>

#include "foundation/dates.h"
#include "script/operand_node.h"

class CParser;
class CPeriods;

void IntrinsicDate(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicDateToText(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicDay(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicDayOfWeek(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicMonth(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicCurrentPeriod(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicFirstUnlockedPeriod(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicDateToPeriod(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicPeriodToDate(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicPeriodName(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicPeriodOffset(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicPeriodToNum(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicNumToPeriod(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicAgeByPeriod(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicQuarter(CParser* parser, ParameterArray* parameters, ScriptValue* result);
// CalcDueDate(date, terms): DueDateForTerms of the date (a date value, else 14) and the
// truncated terms.
void IntrinsicCalcDueDate(CParser* parser, ParameterArray* parameters, ScriptValue* result);

// The argument at index when it is a date (its kind is checked, never converted); otherwise
// error code is raised and the result is false.
bool DateKindArgument(CParser* parser, ParameterArray* args, std::int32_t index, std::int16_t code, Date1904& out);

// The signed distance in periods from r to p; an empty 13th adjustment period (ending on
// the 12th's date) of p's year is not counted when p's year is earlier than r's.
std::int32_t AgeByPeriod(const CPeriods& periods, std::int16_t p, std::int16_t r);
