// Names of users: the login name compared without regard to case, and the full name that may
// hold a given and a family part joined by "_" (or "§").
#pragma once

#include <string>
#include <string_view>

namespace vl {

// Upper case of Windows-1252 bytes, accented letters included (as the login names are kept).
std::string AnsiUpperCase(std::string_view cp1252);

// The text before the first "_" (else before the first "§"), or the whole text.
std::string GivenNamePart(std::string_view fullName);
// The text after that separator, or empty.
std::string FamilyNamePart(std::string_view fullName);
// Given part, a space, family part (the space is there even without a family part).
std::string DisplayName(std::string_view fullName);
// "Family, Given", or the given part alone.
std::string SortName(std::string_view fullName);

}  // namespace vl
