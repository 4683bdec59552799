// Chart-of-accounts templates by kind of business: tab-separated text with line-feed line
// ends and 21 fields on every line. The header's first field is "!" and 13 letters, one per
// tax-code column ("-" where the template serves no country); account lines hold code,
// description, type, department group, default tax code, category, P&L account, heading
// flag and then one tax code per column ("-": the account is not in that country's chart;
// empty: the default). Comments ("/"), headings ("#") and directives (">") are as in the
// plain chart text the accounts importer reads.
#pragma once

#include <string>
#include <string_view>

constexpr int kChartTemplateColumns = 13;

// The letter that picks a template's column: the country letter, except that Canada ("C")
// in Quebec gives "q" and in an HST province (PE, NB, NL, NS, ON) gives "c".
char EffectiveChartLetter(char country, std::string_view province);
// The tax-code column of an effective letter: A 0, N 1, X 2, G 3, S 4, U 5, C 6, c 7, E 8,
// V 9, F 10, q 11, M 12; a letter not listed has New Zealand's.
int ChartTemplateColumn(char effectiveLetter);
// Whether a chart text is a template (it begins with "!").
bool IsChartTemplate(std::string_view text);
// Whether the template's header lists the letter among its 13.
bool ChartTemplateServes(std::string_view text, char effectiveLetter);
// The text with every "GST" (any letter case) made the first three characters of the tax
// name; unchanged when the name is "GST" or shorter than three characters.
std::string ChartTextWithTaxName(std::string_view text, std::string_view taxName);
// The template as the plain chart text of one country (carriage-return line ends): the
// header left out, an account line whose value in the letter's column is "-" left out, every
// other account line with that value (or the default when it is empty) as its tax code and
// the heading flag in the plain text's heading column.
std::string ChartTemplateAsPlainChart(std::string_view text, char effectiveLetter);
// The name a template resource shows as: "0" as "-", "_" as a blank, the first letter and
// every letter after a blank in upper case, the others in lower case ("FARM0ORCHARD" ->
// "Farm-orchard", "TRADES_" -> "Trades ").
std::string ChartTemplateDisplayName(std::string_view resourceName);
