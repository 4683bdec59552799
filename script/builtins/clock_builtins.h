// Built-ins that read the clock and take dates apart: Time, TimeStamp, TimeAdd, TimeDiff,
// Today, WeekOfYear and Year. Registered from data/intrinsics/clock.tsv.
#pragma once

#include <string>

#include "foundation/dates.h"
#include "script/operand_node.h"

class CParser;

void IntrinsicTime(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicTimeStamp(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicTimeAdd(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicTimeDiff(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicToday(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicWeekOfYear(CParser* parser, ParameterArray* parameters, ScriptValue* result);
void IntrinsicYear(CParser* parser, ParameterArray* parameters, ScriptValue* result);

// Week number of a date: weeks start on Monday and week 1 holds 4 January of the date's own
// year; a date before week 1 is week 53 (the year of the date is always the one used).
int WeekOfYear(Date1904 date);

// TimeStamp formats of a number argument.
constexpr int kTimeStampDefault = 0;
constexpr int kTimeStampISO8601 = 1;
constexpr int kTimeStampUnix = 2;
constexpr int kTimeStampUnixMs = 3;
constexpr int kTimeStampUnixUs = 4;

// The text of a precise time (seconds since 1970 and microseconds) in a numbered format,
// broken down as UTC or local time. Any number not listed above is the default format;
// the Unix formats print plain epoch seconds in either zone.
std::string FormatTimeStamp(const PreciseTime& time, bool utc, int format);
// The time through a strftime pattern (at most 255 bytes); the empty text when the
// pattern is empty, invalid or its output does not fit.
std::string FormatTimeStampPattern(const PreciseTime& time, bool utc, const std::string& pattern);
