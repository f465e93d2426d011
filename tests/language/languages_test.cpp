#include <gtest/gtest.h>

#include "core/language/languages.h"
#include "temp_folder.h"

namespace vl {
namespace {

using vltest::TempFolder;

TEST(LanguageTable, CodesAndNames) {
    struct Case {
        int id, sub;
        const char* code;
        const char* name;
    };
    // The sub-language decides for Chinese and Portuguese: 1 and 3 are traditional Chinese, 2 and
    // 4 simplified. An unknown pair gives an empty code, which in turn gives an empty name, so the
    // two calls can be chained without a check between them.
    const Case cases[] = {
        {0x09, 1, "en", "English"},
        {0x09, 2, "en", "English"},
        {0x04, 1, "zht", "Chinese_trad"},
        {0x04, 3, "zht", "Chinese_trad"},
        {0x04, 2, "zhs", "Chinese_simp"},
        {0x04, 4, "zhs", "Chinese_simp"},
        {0x16, 1, "ptb", "Portugues_Brazil"},
        {0x16, 2, "pt", "Portugues"},
        {0x03, 1, "ca", "Catala"},
        {0x1D, 1, "sv", "Svenska"},
        {0x01, 1, "", ""},
        {0, 0, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageCode(c.id, c.sub), c.code) << c.id << "/" << c.sub;
        EXPECT_EQ(LanguageName(LanguageCode(c.id, c.sub)), c.name) << c.id << "/" << c.sub;
    }
    EXPECT_EQ(LanguageName("zh"), "Chinese");
    EXPECT_EQ(LanguageName("EN"), "");  // codes are compared exactly
    // Goes over the table itself, so a newly added row is held to the same length limits.
    for (const auto& row : kLanguageTable) {
        EXPECT_LE(std::string(row.code).size(), 3u);
        EXPECT_LE(std::string(row.name).size(), kMaxLanguageNameLength);
    }
}

TEST(LanguageTable, CharacterSetsAndCodePages) {
    EXPECT_EQ(CharsetFor("Russian"), 204);
    // Unlike codes, names are compared without regard to case here.
    EXPECT_EQ(CharsetFor("RUSSIAN"), 204);
    // Plain "Chinese" gets the traditional character set, not the simplified one.
    EXPECT_EQ(CharsetFor("Chinese"), 136);
    EXPECT_EQ(CharsetFor("chinese_trad"), 136);
    EXPECT_EQ(CharsetFor("Chinese_simp"), 134);
    EXPECT_EQ(CharsetFor("Japanese"), 128);
    EXPECT_EQ(CharsetFor("Korean"), 129);
    EXPECT_EQ(CharsetFor("Hebrew"), 177);
    EXPECT_EQ(CharsetFor("Greek"), 161);
    EXPECT_EQ(CharsetFor("Turkish"), 162);
    for (const char* ce : {"Magyar", "Slovak", "Srpski", "Polski", "Czech"}) {
        EXPECT_EQ(CharsetFor(ce), 238) << ce;
    }
    // Names without a character set of their own, and the empty name, fall back to 1.
    EXPECT_EQ(CharsetFor("Deutsch"), 1);
    EXPECT_EQ(CharsetFor(""), 1);
    EXPECT_STREQ(CodepageForLanguage("Russian"), "CP1251");
    EXPECT_STREQ(CodepageForLanguage("Polski"), "CP1250");
    EXPECT_STREQ(CodepageForLanguage("English"), "CP1252");
}

TEST(LanguageChoice, LocalesMapToWindowsLanguages) {
    struct Case {
        const char* locale;
        int id, sub;
    };
    // Encoding and modifier, as in ".UTF-8@euro", do not affect the result. Unknown locales give
    // 0/0 just as "C" does. With the table above, "pt_BR.UTF-8" leads to 0x16/1, then "ptb", then
    // "Portugues_Brazil".
    const Case cases[] = {
        {"pt_BR.UTF-8", 0x16, 1}, {"pt_PT", 0x16, 2},
        {"zh_TW.UTF-8", 0x04, 1}, {"zh_CN", 0x04, 2},
        {"zh_HK", 0x04, 3},       {"de_DE.UTF-8@euro", 0x07, 1},
        {"nb_NO", 0x14, 1},       {"C", 0, 0},
        {"POSIX", 0, 0},          {"", 0, 0},
        {"ar_EG", 0, 0},
    };
    for (const auto& c : cases) {
        auto l = LocaleFromPosix(c.locale);
        EXPECT_EQ(l.primaryId, c.id) << c.locale;
        EXPECT_EQ(l.subLanguage, c.sub) << c.locale;
    }
}

TEST(LanguageChoice, CandidatesAndTheDefault) {
    TempFolder folder;
    LocaleLanguage brazil{0x16, 1};
    // Candidates are listed whether or not their files exist; the folder adds a third entry once
    // it holds a language file.
    EXPECT_EQ(LanguageCandidates(folder.path(), brazil),
              (std::vector<std::string>{"Portugues_Brazil", "English"}));
    // No language file at all.
    EXPECT_THROW(
        {
            try {
                // EXPECT_THROW checks just the type. The inner handler compares the message and
                // throws again, so that the outer check still sees the exception.
                DefaultLanguage(folder.path(), brazil);
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Error: No language found");
                throw;
            }
        },
        std::runtime_error);

    folder.Write("Deutsch.lan", "1=x\n");
    EXPECT_EQ(FirstLanguageFile(folder.path()), "Deutsch");
    EXPECT_EQ(LanguageCandidates(folder.path(), brazil),
              (std::vector<std::string>{"Portugues_Brazil", "English", "Deutsch"}));
    // Neither of the preferred files exists, so the choice falls through to the third candidate.
    EXPECT_EQ(DefaultLanguage(folder.path(), brazil).language, "Deutsch");

    folder.Write("English.lan", "1=x\n");
    folder.Write("English.chm", "");
    auto choice = DefaultLanguage(folder.path(), brazil);
    EXPECT_EQ(choice.language, "English");
    // The help file comes with the choice, and an empty file is enough for it to be found.
    EXPECT_EQ(choice.helpFile, folder.path() / "English.chm");

    folder.Write("portugues_brazil.LAN", "1=x\n");  // capitals as a Windows copy left them
    // The choice keeps the table's spelling, while the path below keeps the spelling on disk,
    // which a case-sensitive file system needs to open the file.
    EXPECT_EQ(DefaultLanguage(folder.path(), brazil).language, "Portugues_Brazil");
    EXPECT_EQ(LanguageFilePath(folder.path(), "Portugues_Brazil"),
              folder.path() / "portugues_brazil.LAN");
    // An unknown locale starts with English.
    EXPECT_EQ(LanguageCandidates(folder.path(), {})[0], "English");
    // English leads the candidates, yet the first file in the folder is still Deutsch: the two
    // questions are separate.
    EXPECT_EQ(FirstLanguageFile(folder.path()), "Deutsch");
}

TEST(LanguageChoice, HelpFiles) {
    TempFolder folder;
    EXPECT_EQ(HelpFileFor(folder.path(), "Norsk"), std::nullopt);
    folder.Write("English.chm", "");
    EXPECT_EQ(HelpFileFor(folder.path(), "Norsk"), folder.path() / "English.chm");
    // The related language for Chinese_trad is Chinese, whose help file does not exist yet, so
    // English answers.
    EXPECT_EQ(HelpFileFor(folder.path(), "Chinese_trad"), folder.path() / "English.chm");
    folder.Write("Dansk.chm", "");
    folder.Write("Espanol.chm", "");
    folder.Write("Chinese.chm", "");
    // A related language goes before English, and the capitals in "NORSK" do not hinder the
    // search.
    EXPECT_EQ(HelpFileFor(folder.path(), "NORSK"), folder.path() / "Dansk.chm");
    EXPECT_EQ(HelpFileFor(folder.path(), "Catala"), folder.path() / "Espanol.chm");
    EXPECT_EQ(HelpFileFor(folder.path(), "Chinese_trad"), folder.path() / "Chinese.chm");
    folder.Write("Norsk.chm", "");
    // The language's own help file goes before the related Dansk.chm.
    EXPECT_EQ(HelpFileFor(folder.path(), "Norsk"), folder.path() / "Norsk.chm");
    // The extension applies to the fallbacks too: English.chm exists but does not answer a request
    // for ".html".
    EXPECT_EQ(HelpFileFor(folder.path(), "Deutsch", ".html"), std::nullopt);
}

}  // namespace
}  // namespace vl
