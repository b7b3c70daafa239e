// The text form of the control files: the reader, the writer and the value syntax they share
// with tools that edit single values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/ControlValues.h"

// Longer lines are refused rather than read. Every value the binary form holds fits, with its
// quotes doubled, at the deepest indentation.
constexpr size_t kMaxTextLineLength = 512u << 10;

// Fill `file` (already in its slot, with an empty root) from the text form. False on malformed
// input; what was read so far stays in the tree.
bool LoadControlText(TControlFile& file, const uint8_t* data, size_t size);
// The whole text form, lines ending in CR LF. Every value is written so that it reads back the
// same; when one cannot be (a line break in it, a string opening with "(", ...), nothing is
// formatted: false, with ControlFileError kControlFileNotText and words on what and why.
bool FormatControlText(const TControlFile& file, std::string& text);

// ---- Value syntax ----
bool ParseControlInteger(const std::string& text, int32_t& value);
bool ParseControlReal(const std::string& text, double& value);
bool ParseControlBoolean(const std::string& text, bool& value);
// Five decimals, trailing zeros dropped, at least one digit after the point.
std::string FormatControlReal(double value);
// A string as one token of a line: in quotes, its quotes doubled, when it is empty, holds a
// space or opens with a quote; as it is otherwise.
std::string FormatControlString(const std::string& value);
// The items of an array written on one line: "(a, b)".
std::string FormatControlArray(const TArrayValue& array);
// The elements of an array's text, "(" and everything before it already removed; `last` tells
// whether a ")" ended it.
void ParseControlArrayLine(std::string text, TArrayValue& array, bool& last);
