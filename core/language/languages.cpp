/*
 * Maps between locales, language names, character sets and files on disk. For a new user the path
 * runs from the environment to a Windows language id, through LanguageCode and LanguageName to a
 * name, and from there to a language file and its help file. DefaultLanguage walks the candidates
 * in order and takes the first with a file. Names are compared without regard to ASCII case
 * throughout, since they double as file names, while codes must match exactly.
 */
#include "core/language/languages.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "base/codepage.h"

namespace vl {

// The order of the rows matters, as lookups stop at the first match. For 0x04 LanguageCode must
// meet the plain "zh" row first and for 0x16 the plain "pt" row, because it appends a suffix to
// what it finds; with "zht" in front it would build "zhtt", which no row has.
const std::array<LanguageRow, 27> kLanguageTable = {{
    {0x09, "en", "UK", "English"},       {0x04, "zh", "CH", "Chinese"},
    {0x04, "zht", "CH", "Chinese_trad"}, {0x04, "zhs", "CH", "Chinese_simp"},
    {0x05, "cs", "CZ", "Czech"},         {0x06, "da", "DK", "Dansk"},
    {0x13, "nl", "NL", "Nederlands"},    {0x0B, "fi", "FI", "Suomi"},
    {0x0C, "fr", "FR", "Francais"},      {0x07, "de", "DE", "Deutsch"},
    {0x08, "el", "GR", "Greek"},         {0x0D, "he", "IL", "Hebrew"},
    {0x0E, "hu", "HU", "Magyar"},        {0x10, "it", "IT", "Italiano"},
    {0x11, "ja", "JP", "Japanese"},      {0x12, "ko", "KR", "Korean"},
    {0x14, "nb", "NO", "Norsk"},         {0x15, "pl", "PL", "Polski"},
    {0x16, "pt", "PT", "Portugues"},     {0x16, "ptb", "BR", "Portugues_Brazil"},
    {0x19, "ru", "RU", "Russian"},       {0x1A, "sr", "YU", "Srpski"},
    {0x1B, "sk", "SK", "Slovak"},        {0x1F, "tr", "TR", "Turkish"},
    {0x0A, "es", "ES", "Espanol"},       {0x03, "ca", "ES", "Catala"},
    {0x1D, "sv", "SE", "Svenska"},
}};

namespace {

constexpr int kChinese = 0x04;
constexpr int kPortuguese = 0x16;

std::string Lower(std::string_view s) {
    std::string r(s);
    // Changes ASCII letters only, independent of the C locale; the bytes of UTF-8 characters are
    // all above 0x7F and pass unchanged.
    for (auto& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return r;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    return Lower(a) == Lower(b);
}

bool EndsWithNoCase(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && SameNoCase(s.substr(s.size() - tail.size()), tail);
}

}  // namespace

std::string LanguageCode(int primaryId, int subLanguage) {
    for (const auto& row : kLanguageTable) {
        if (row.id != primaryId) continue;
        std::string code = row.code;
        // The result is again a code of the table: sub-language 1 turns "zh" into "zht", which
        // LanguageName resolves to Chinese_trad.
        if (primaryId == kChinese) code += (subLanguage == 1 || subLanguage == 3) ? "t" : "s";
        if (primaryId == kPortuguese && subLanguage == 1) code += "b";
        return code;
    }
    return {};
}

std::string LanguageName(std::string_view code) {
    for (const auto& row : kLanguageTable)
        if (code == row.code) return row.name;
    return {};
}

int CharsetFor(std::string_view language) {
    std::string l = Lower(language);
    if (l == "russian") return 204;
    if (l == "chinese" || l == "chinese_trad") return 136;
    if (l == "chinese_simp") return 134;
    if (l == "japanese") return 128;
    if (l == "korean") return 129;
    if (l == "hebrew") return 177;
    if (l == "greek") return 161;
    if (l == "turkish") return 162;
    if (l == "magyar" || l == "slovak" || l == "srpski" || l == "polski" || l == "czech") {
        return 238;
    }
    return 1;
}

const char* CodepageForLanguage(std::string_view language) {
    return CodepageForCharset(CharsetFor(language));
}

LocaleLanguage LocaleFromPosix(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    std::string_view base = locale.substr(0, locale.find_first_of(".@"));
    std::string lang = Lower(base.substr(0, base.find('_')));
    std::string territory;
    if (auto u = base.find('_'); u != std::string_view::npos) territory = base.substr(u + 1);
    struct Map {
        const char* posix;
        int id;
    };
    // Several codes share an id: "iw" is the older code for Hebrew, "nb", "nn" and "no" all lead
    // to Norwegian, and Windows uses one primary id for Serbian, Croatian and Bosnian.
    static constexpr Map kMap[] = {
        {"en", 0x09}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"nl", 0x13}, {"fi", 0x0B},
        {"fr", 0x0C}, {"de", 0x07}, {"el", 0x08}, {"he", 0x0D}, {"iw", 0x0D}, {"hu", 0x0E},
        {"it", 0x10}, {"ja", 0x11}, {"ko", 0x12}, {"nb", 0x14}, {"nn", 0x14}, {"no", 0x14},
        {"pl", 0x15}, {"pt", 0x16}, {"ru", 0x19}, {"sr", 0x1A}, {"hr", 0x1A}, {"bs", 0x1A},
        {"sk", 0x1B}, {"tr", 0x1F}, {"es", 0x0A}, {"ca", 0x03}, {"sv", 0x1D},
    };
    LocaleLanguage r;
    for (const auto& m : kMap)
        if (lang == m.posix) r.primaryId = m.id;
    // Locales such as "C" or "POSIX" match no row and return with both fields 0.
    if (r.primaryId == 0) return r;
    r.subLanguage = 1;
    if (r.primaryId == kChinese) {
        // Windows: 1 Taiwan (traditional), 2 PRC, 3 Hong Kong, 4 Singapore, 5 Macao.
        r.subLanguage = territory == "TW"   ? 1
                        : territory == "HK" ? 3
                        : territory == "SG" ? 4
                        : territory == "MO" ? 5
                                            : 2;
    } else if (r.primaryId == kPortuguese) {
        r.subLanguage = territory == "BR" ? 1 : 2;  // 1 Brazil, 2 Portugal
    }
    return r;
}

LocaleLanguage UserLocaleLanguage() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(var);
        // An empty variable counts as unset. The first one with a value decides even if its
        // language is unknown: with LC_ALL=C, LANG is not looked at.
        if (v && *v) return LocaleFromPosix(v);
    }
    return {};
}

std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    std::string_view name) {
    std::error_code ec;
    auto exact = folder / std::string(name);
    if (std::filesystem::is_regular_file(exact, ec)) return exact;
    std::optional<std::filesystem::path> found;
    // With the error code a folder that cannot be opened yields an empty loop and so no file.
    // Directory order is unspecified, so among several matches the smallest name by byte value is
    // taken, which makes the result repeatable.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::string file = e.path().filename().string();
        if (SameNoCase(file, name) && e.is_regular_file(ec) &&
            (!found || file < found->filename().string())) {
            found = e.path();
        }
    }
    return found;
}

std::optional<std::filesystem::path> LanguageFilePath(const std::filesystem::path& folder,
                                                      std::string_view language) {
    // Without this check an empty language would search for a file named just ".lan".
    if (language.empty()) return std::nullopt;
    return FindFileNoCase(folder, std::string(language) + ".lan");
}

std::string FirstLanguageFile(const std::filesystem::path& folder) {
    std::error_code ec;
    std::optional<std::string> first;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
        std::string file = e.path().filename().string();
        if (!EndsWithNoCase(file, ".lan") || !e.is_regular_file(ec)) continue;
        // Byte order puts capitals before small letters, so "Zulu.lan" comes before "english.lan".
        if (!first || file < *first) first = file;
    }
    return first ? first->substr(0, first->find('.')) : std::string();
}

std::vector<std::string> LanguageCandidates(const std::filesystem::path& languageFolder,
                                            LocaleLanguage locale) {
    std::vector<std::string> list;
    auto add = [&](const std::string& name) {
        if (name.empty()) return;
        for (const auto& n : list)
            if (SameNoCase(n, name)) return;
        list.push_back(name);
    };
    // An unknown locale gives an empty code, which names no row, and add drops the empty name. For
    // "pt_BR" the list starts with Portugues_Brazil and English.
    add(LanguageName(LanguageCode(locale.primaryId, locale.subLanguage)));
    add(LanguageName("en"));
    add("English");
    add(FirstLanguageFile(languageFolder));
    return list;
}

std::optional<std::filesystem::path> HelpFileFor(const std::filesystem::path& languageFolder,
                                                 std::string_view language, std::string_view ext) {
    auto help = [&](std::string_view name) {
        return FindFileNoCase(languageFolder, std::string(name) + std::string(ext));
    };
    // Each step is tried only when the one before found no file: Chinese_trad looks for its own
    // help, then for that of Chinese, then for English.
    if (auto p = help(language)) return p;
    if (SameNoCase(language, "norsk")) {
        if (auto p = help("Dansk")) return p;
    } else if (SameNoCase(language, "catala")) {
        if (auto p = help("Espanol")) return p;
    }
    if (auto u = language.find('_'); u != std::string_view::npos) {
        if (auto p = help(language.substr(0, u))) return p;
    }
    return help("English");
}

DefaultLanguageChoice DefaultLanguage(const std::filesystem::path& languageFolder,
                                      LocaleLanguage locale) {
    for (const auto& name : LanguageCandidates(languageFolder, locale)) {
        if (LanguageFilePath(languageFolder, name)) {
            // The name is returned as the candidate spells it, which can differ in case from the
            // file on disk.
            return {name, HelpFileFor(languageFolder, name)};
        }
    }
    throw std::runtime_error("Error: No language found");
}

}  // namespace vl
