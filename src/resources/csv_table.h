// The data tables: loading a table file whole (from the script archive, or from "csv/" under a
// folder of loose data files), and the shared rules of row tables (lines end at LF, a line that
// starts with CR is empty, fields split at "," with no quoting, numbers by the leading-number
// rule, text fields cut to a fixed array and always terminated).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CArchive;

// Reads the table name into out. With a non-empty looseFolder the file is taken from disk,
// looseFolder/csv/name; otherwise from the archive. On failure shows the message box (caption
// "ERROR") with the name and the reason, and returns 0.
int LoadTable(const char* name, CArchive* archive, const std::string& looseFolder, std::vector<uint8_t>& out);

// The lines of a row table: split at LF, one trailing CR removed; lines that are empty or start
// with CR are left out.
std::vector<std::string_view> SplitTableLines(std::string_view text);
// The fields of one line, split at every ",".
std::vector<std::string_view> SplitTableFields(std::string_view line);
// Leading white space, an optional sign, decimal digits; anything after is ignored and text
// that does not start with a number gives 0. Out-of-range numbers saturate.
int32_t ReadLeadingInt(std::string_view text);
// Whether text starts with a number by that rule (used where 0 and "no number" differ).
bool HasLeadingInt(std::string_view text);
// Copies text into a fixed array of capacity bytes, cut to at most capacity - 1 bytes at a cp932
// character boundary, terminated and zero-padded.
void CopyTableField(char* out, size_t capacity, std::string_view text);
