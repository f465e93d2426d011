// Interface texts: the table of numbered texts (0..6099) a language file sets, in UTF-8.
// Every layer reads its texts by number; the language loader fills the table.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vl {

constexpr int kMaxTextNumber = 6099;

// The text of number n, or an empty text when none was set (or n is out of range).
const std::string& InterfaceText(int n);
// The text of number n, or `fallback` when the loaded files did not set it.
std::string InterfaceTextOr(int n, std::string_view fallback);
bool HasInterfaceText(int n);
// Sets text n; numbers outside 0..6099 are ignored. Returns whether it was stored.
bool SetInterfaceText(int n, std::string text);
void ClearInterfaceTexts();

// A format argument: a whole number, a floating-point number or a text.
using FormatArg = std::variant<long long, double, std::string>;

// Fills a format taken from a language file: %s, %d, %u, %x, %f, %.Nf, %g, %%, with optional
// index ("%1:s"), width and precision. It never reads past its arguments: a specifier without a
// matching argument, or of the wrong kind, is replaced as far as it can be and never crashes.
std::string FormatText(std::string_view format, const std::vector<FormatArg>& args);

}  // namespace vl
