// The program in each language we ship, under Xvfb with a home folder of its own and the
// language chosen from the locale at the first start: every caption of every window the script
// opens (the exercise menu, the setup window, each exercise, the main window's menus) must be
// a text of that language's file (a format such as "%d of %d correct" counts with any numbers),
// and no button, menu item, tab or group may be without a caption unless it shows a picture.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "core/language/language_file.h"
#include "tests/support/program_run.h"

namespace {

using vltest::HaveXvfb;
using vltest::RunScript;

// A caption as the user reads it: accelerator "&" removed ("&&" is one "&").
QString WithoutAccelerator(QString s) {
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != '&')
                out += s[i];
            else
                out += '&';
            continue;
        }
        out += s[i];
    }
    return out.trimmed();
}

// What a language file lets the program show: each text, its caption and its hint, with the
// format fields matching anything of their kind.
class ShownTexts {
  public:
    explicit ShownTexts(const std::string& language) {
        const auto file = std::filesystem::path(VL_SOURCE_DIR) / "Language" / (language + ".lan");
        literal_.insert("Virandole Lumen");
        for (const auto& e : vl::ReadLanguageFile(file).entries) {
            const QString text = QString::fromStdString(e.text);
            if ((e.number >= 3400 && e.number <= 3406) || e.number == 3416) toneNames_ << text;
            const qsizetype bar = text.indexOf('|');
            for (const QString& part :
                 {text, text.left(bar), bar < 0 ? QString() : text.mid(bar + 1)})
                if (!part.isEmpty()) Add(WithoutAccelerator(part));
        }
    }

    // A text, or a caption put together from texts and data: around " - ", ": ", "(" and ")" (the
    // window title "Virandole Lumen - Exercise menu", a tuning "Guitar 6 string (Standard -
    // EBGDAE)"), a text followed by another at a blank ("Guitar" and "6 string"), a text with
    // "..." for a dialog.
    bool Shows(const QString& caption) const {
        if (ShowsJoined(caption)) return true;
        static const QRegularExpression joints(" - |: |\\(|\\)");
        const QStringList parts = caption.split(joints, Qt::SkipEmptyParts);
        if (parts.size() < 2) return false;
        for (const QString& part : parts)
            if (!ShowsJoined(part.trimmed()) && !IsToneNames(part.trimmed())) return false;
        return true;
    }

  private:
    bool ShowsJoined(const QString& caption) const {
        if (ShowsWhole(caption)) return true;
        if (caption.endsWith("...") && ShowsWhole(caption.chopped(3))) return true;
        auto piece = [this](const QString& p) { return ShowsWhole(p) || IsToneNames(p); };
        for (qsizetype blank = caption.indexOf(' '); blank > 0;
             blank = caption.indexOf(' ', blank + 1))
            if (piece(caption.left(blank)) && piece(caption.mid(blank + 1))) return true;
        return false;
    }

    // The tone names of the language one after another, as the open strings of a tuning
    // ("EBGDAE", "MiSiSolRéLaMi"), each with any accidentals.
    bool IsToneNames(QString s) const {
        if (s.isEmpty()) return false;
        while (!s.isEmpty()) {
            qsizetype longest = 0;
            for (const QString& name : toneNames_)
                if (s.startsWith(name)) longest = std::max(longest, name.size());
            if (longest == 0) return false;
            s.remove(0, longest);
            while (s.startsWith('#') || s.startsWith('b'))
                s.remove(0, 1);
        }
        return true;
    }

    bool ShowsWhole(const QString& caption) const {
        if (literal_.contains(caption)) return true;
        for (const auto& re : formats_)
            if (re.match(caption).hasMatch()) return true;
        // A caption cut to fit ends in "…": its start must begin a text.
        if (caption.endsWith(QChar(0x2026))) {
            const QString start = caption.chopped(1).trimmed();
            for (const auto& text : literal_)
                if (text.startsWith(start)) return true;
            for (const auto& text : formatTexts_)
                if (text.startsWith(start) ||
                    (text.indexOf('%') >= 3 && start.startsWith(text.left(text.indexOf('%')))))
                    return true;
        }
        return false;
    }

    void Add(const QString& text) {
        // A tool button shows its action's text without the "..." of a dialog.
        if (text.endsWith("...")) Add(text.chopped(3));
        if (!text.contains('%')) {
            literal_.insert(text);
            return;
        }
        QString re = "^";
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 1 < text.size()) {
                const QChar f = text[i + 1];
                ++i;
                if (f == 's')
                    re += ".*";
                else if (f == 'd')
                    re += "-?[0-9]+";
                else if (f == '%')
                    re += "%";
                else
                    re += QRegularExpression::escape(QString("%") + f);
                continue;
            }
            re += QRegularExpression::escape(QString(text[i]));
        }
        // A text that is little more than its fields ("%s") would let anything through.
        if (QString(text).remove(QRegularExpression("%[sd%]")).trimmed().size() < 2) return;
        formats_.emplace_back(re + "$");
        formatTexts_.push_back(text);
        literal_.insert(QString(text).replace("%%", "%"));
    }

    QStringList toneNames_;
    QSet<QString> literal_;
    std::vector<QRegularExpression> formats_;
    std::vector<QString> formatTexts_;
};

// Captions that are data, not interface texts: numbers, times, tempo, the user's name, the
// titles of the built-in courses (they come from the course files).
bool IsData(const QString& caption, const QString& userName, const QStringList& courseTitles) {
    static const QRegularExpression numbers("^[-+0-9 .,:/%♩=()s]*$");
    return numbers.match(caption).hasMatch() || caption.contains(userName) ||
           courseTitles.contains(caption);
}

const char* kScript = R"(wait-modal TConfigWizard
log-captions wizard-sound
modal-click next
log-captions wizard-instrument
modal-click next
wait-no-modal
wait-menu
log-captions menu
action Action_LoginUserInfo
wait-modal TUserProperties
log-captions user
modal-close
wait-no-modal
action Action_LoadExSetup
wait-modal TVLfileChooser
log-captions chooser
modal-close
wait-no-modal
action Action_Highscore
wait-modal THighscore
log-captions ranking
modal-close
wait-no-modal
action Menub_ExportAdvanced
wait-modal TExportImport
log-captions export
modal-close
wait-no-modal
menu-mode 103
menu-exercise 1
begin
wait-setup
log-captions setup
setup-cancel
wait-no-modal
wait-exercise 1
action Action_AnswerInput_Buttons
new-question
wait-answerable
answer-button right
log-captions chords
action Action_Overview
wait-menu
menu-exercise 2
begin
wait-setup
setup-cancel
wait-no-modal
wait-exercise 2
action Action_AnswerInput_Buttons
new-question
wait-answerable
answer-button wrong
log-captions intervals
message-answer no
action Action_Overview
wait-menu
menu-exercise 3
begin
wait-setup
setup-cancel
wait-no-modal
wait-exercise 3
new-question
wait-answerable
answer-ab right
log-captions comparison
message-answer no
close
)";

class Captions : public testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(Captions, EveryCaptionComesFromTheLanguageFile) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto [language, locale] = GetParam();
    vltest::TempDir home("vl_captions");
    // This home wants the first start's wizard, which test homes otherwise switch off.
    std::filesystem::create_directories(home / ".config" / "Halvaro");
    std::ofstream(home / ".config" / "Halvaro" / "Virandole Lumen.ini")
        << "[5.0]\nConfigWizard=TRUE\n";
    const vltest::ToolRun program = RunScript(
        home, kScript, 240, std::string("LANG=") + locale + " LC_ALL=" + locale + " USER=Tester");
    std::ifstream log(home / "log.jsonl");
    ASSERT_TRUE(log) << program.err;
    const ShownTexts texts(language);
    QStringList courseTitles;
    for (const char* course : {"Stdtut_", "Jzztut_"}) {
        const vltest::ToolRun shown = vltest::RunTool(
            "course show " +
            vltest::ShellQuote(std::string(VL_BIN_DIR) + "/../share/virandole/Language/" + course +
                               language + ".tut") +
            " --json");
        courseTitles << QJsonDocument::fromJson(QByteArray::fromStdString(shown.out))
                            .object()["title"]
                            .toString();
    }
    std::map<QString, int> windows;
    std::string line;
    int missing = 0;
    while (std::getline(log, line)) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        ASSERT_FALSE(o.contains("error")) << line << "\n" << program.err;
        if (!o.contains("captions")) continue;
        const QString window = o["captions"].toString();
        for (const auto& v : o["shown"].toArray()) {
            const QJsonObject c = v.toObject();
            const QString kind = c["kind"].toString();
            const QString caption = WithoutAccelerator(c["text"].toString());
            ++windows[window];
            if (caption.isEmpty()) {
                const bool mayBeEmpty = kind == "label" || kind == "item" || c["icon"].toBool();
                EXPECT_TRUE(mayBeEmpty)
                    << language << ", " << window.toStdString() << ": the " << kind.toStdString()
                    << " " << c["where"].toString().toStdString() << " is empty";
                continue;
            }
            if (IsData(caption, "Tester", courseTitles) || texts.Shows(caption)) continue;
            ++missing;
            ADD_FAILURE() << language << ", " << window.toStdString() << ": \""
                          << caption.toStdString() << "\" (" << kind.toStdString() << " "
                          << c["where"].toString().toStdString() << ") is not in " << language
                          << ".lan";
        }
    }
    // Each window of the script was walked and had captions.
    for (const char* w : {"wizard-sound", "wizard-instrument", "menu", "user", "chooser", "ranking",
                          "export", "setup", "chords", "intervals", "comparison"})
        EXPECT_GT(windows[w], 10) << language << ": " << w;
    EXPECT_EQ(missing, 0);
}

INSTANTIATE_TEST_SUITE_P(Languages, Captions,
                         testing::Values(std::pair{"English", "en_GB.UTF-8"},
                                         std::pair{"Deutsch", "de_DE.UTF-8"},
                                         std::pair{"Francais", "fr_FR.UTF-8"},
                                         std::pair{"Espanol", "es_ES.UTF-8"}),
                         [](const auto& param) { return std::string(param.param.first); });

}  // namespace

namespace {

// The matcher itself: composed captions pass, foreign words do not.
TEST(CaptionMatching, ComposedCaptionsPassAndForeignWordsDoNot) {
    const ShownTexts german("Deutsch");
    for (const char* shown :
         {"Richtig: F# Dur", "Richtig: Ab Moll", "Gitarre 6-saitig (Standard - EHGDAE)",
          "Virandole Lumen - Übungsmenü", "3 von 5 richtig", "Eigene..."})
        EXPECT_TRUE(german.Shows(QString::fromUtf8(shown))) << shown;
    for (const char* foreign : {"Correct: F# major", "Keys and roots", "OK Cancel", "Richtig: Foo"})
        EXPECT_FALSE(german.Shows(QString::fromUtf8(foreign))) << foreign;
}

}  // namespace
