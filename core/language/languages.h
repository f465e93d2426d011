// The languages the program knows: the language table, the character set of a language, the
// choice of a default language for a new user and the help file that goes with a language.
// Language files live in the "Language" folder as <language>.lan, help files beside them.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vl {

struct LanguageRow {
    int id;               // Windows primary language identifier
    const char* code;     // at most 3 characters
    const char* country;  // 2 characters
    const char* name;     // the language name, as the file is named
};
extern const std::array<LanguageRow, 27> kLanguageTable;

inline constexpr size_t kMaxLanguageNameLength = 19;  // as stored in the program settings

// The code of the first row with that primary language id; Chinese ($04) gets "t" for the
// sub-languages 1 and 3 (traditional) and "s" otherwise, Portuguese ($16) "b" for
// sub-language 1 (Brazil). Empty when the id is not in the table.
std::string LanguageCode(int primaryId, int subLanguage);
// The name of the first row with exactly that code, or empty.
std::string LanguageName(std::string_view code);

// Windows character set of a language name (compared without regard to case): 204 Cyrillic,
// 136/134 Chinese, 128 Japanese, 129 Korean, 177 Hebrew, 161 Greek, 162 Turkish, 238 Central
// European, otherwise 1 (the system default).
int CharsetFor(std::string_view language);
// The code page its files are written in (an iconv name, e.g. "CP1251").
const char* CodepageForLanguage(std::string_view language);

// The user's locale as a Windows primary language and sub-language.
struct LocaleLanguage {
    int primaryId = 0;  // 0 = unknown
    int subLanguage = 0;
};
// From a POSIX locale name such as "pt_BR.UTF-8" or "zh_TW".
LocaleLanguage LocaleFromPosix(std::string_view locale);
// From LC_ALL, LC_MESSAGES or LANG, the first that is set.
LocaleLanguage UserLocaleLanguage();

// A file of the folder whose name matches without regard to case (files copied from Windows
// keep their capitals in any mix).
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    std::string_view name);
// The language file of a language in the folder, if there is one.
std::optional<std::filesystem::path> LanguageFilePath(const std::filesystem::path& folder,
                                                      std::string_view language);

// The name (up to the first ".") of the first "*.lan" file of the folder in name order, or
// empty.
std::string FirstLanguageFile(const std::filesystem::path& folder);

// The languages to try for a new user: the locale's language, then English, then the first
// language file of the folder; each once, empty names left out.
std::vector<std::string> LanguageCandidates(const std::filesystem::path& languageFolder,
                                            LocaleLanguage locale);

// The help file of a language in the folder: <language><ext>; for Norsk Dansk<ext> and for
// Catala Espanol<ext>; for a name with "_" the part before it; else English<ext>; else none.
std::optional<std::filesystem::path> HelpFileFor(const std::filesystem::path& languageFolder,
                                                 std::string_view language,
                                                 std::string_view ext = ".chm");

struct DefaultLanguageChoice {
    std::string language;
    std::optional<std::filesystem::path> helpFile;
};
// The first candidate whose language file exists, and its help file. Throws
// std::runtime_error("Error: No language found") when there is none.
DefaultLanguageChoice DefaultLanguage(const std::filesystem::path& languageFolder,
                                      LocaleLanguage locale);

}  // namespace vl
