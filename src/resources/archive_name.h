// Archive names are compared after lowering: bytes 'A'..'Z' become 'a'..'z' and every other
// byte stays, including both bytes of a cp932 double-byte character.
#pragma once
#include <string>
#include <string_view>

std::string LowerArchiveName(std::string_view name);
bool ArchiveNamesEqual(std::string_view a, std::string_view b);
