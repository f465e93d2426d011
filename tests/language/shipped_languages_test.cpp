// The language files we ship against English.lan: every line is a text (nothing ignored), no
// file gives a number English does not have, and each translated text keeps the English
// text's format fields in their order and its "|" hint split, so no message is formatted with
// the wrong argument and no menu item loses its hint.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "core/language/language_file.h"

namespace {

const std::filesystem::path kFolder = std::filesystem::path(VL_SOURCE_DIR) / "Language";

std::map<int, std::string> TextsOf(const std::string& name) {
    const vl::LanguageFileContents contents = vl::ReadLanguageFile(kFolder / (name + ".lan"));
    EXPECT_TRUE(contents.ignored.empty()) << name << ".lan line " << contents.ignored.front().line
                                          << ": " << contents.ignored.front().reason;
    std::map<int, std::string> texts;
    for (const auto& e : contents.entries) {
        EXPECT_FALSE(texts.contains(e.number)) << name << ".lan gives " << e.number << " twice";
        texts[e.number] = e.text;
    }
    return texts;
}

std::vector<std::string> FormatFields(const std::string& text) {
    static const std::regex field("%[-+ 0#]*[0-9]*(\\.[0-9]+)?[sdiuxXc%]");
    std::vector<std::string> fields;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), field);
         it != std::sregex_iterator(); ++it)
        fields.push_back(it->str());
    return fields;
}

class ShippedLanguage : public testing::TestWithParam<const char*> {};

TEST_P(ShippedLanguage, KeepsTheFormatFieldsAndHintsOfEnglish) {
    const auto english = TextsOf("English");
    const auto texts = TextsOf(GetParam());
    ASSERT_FALSE(texts.empty());
    for (const auto& [number, text] : texts) {
        const auto en = english.find(number);
        ASSERT_NE(en, english.end()) << GetParam() << " gives " << number << ", English does not";
        EXPECT_EQ(FormatFields(text), FormatFields(en->second))
            << GetParam() << " " << number << ": \"" << text << "\" against \"" << en->second
            << "\"";
        EXPECT_EQ(text.find('|') != std::string::npos, en->second.find('|') != std::string::npos)
            << GetParam() << " " << number << ": the hint after \"|\" differs from English";
        EXPECT_FALSE(text.empty()) << GetParam() << " " << number << " is empty";
    }
}

INSTANTIATE_TEST_SUITE_P(Translations, ShippedLanguage,
                         testing::Values("Deutsch", "Francais", "Espanol"));

}  // namespace
