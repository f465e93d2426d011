// The program in each language we ship, under Xvfb with a home folder of its own and the
// language chosen from the locale at the first start: every caption of every window the script
// opens (the exercise menu, the setup window, each exercise, the main window's menus) must be
// a text of that language's file (a format such as "%d of %d correct" counts with any numbers),
// and no button, menu item, tab or group may be without a caption unless it shows a picture.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "core/language/language_file.h"
#include "tests/support/program_run.h"
#include "ui/gm_names.h"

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
            if (e.number >= 3417 && e.number <= 3420) accidentals_ << text;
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
        // A text of several lines: each line by itself.
        if (caption.contains('\n')) {
            for (const QString& line : caption.split('\n', Qt::SkipEmptyParts))
                if (!Shows(line.trimmed())) return false;
            return true;
        }
        // A label before its value: "Recent results - 1 week :".
        if (caption.endsWith(':') && !ShowsJoined(caption))
            return Shows(caption.chopped(1).trimmed());
        if (ShowsJoined(caption)) return true;
        // A transposition: "+2 (D) B-flat piccolo trumpet", the key's name, then a text.
        static const QRegularExpression shift("^[-+]?[0-9]+ \\(([^)]+)\\)(?: (.*))?$");
        if (const auto m = shift.match(caption); m.hasMatch())
            return IsToneNames(m.captured(1)) &&
                   (m.captured(2).isEmpty() || ShowsJoined(m.captured(2)));
        static const QRegularExpression joints(" - |: | = |\\(|\\)");
        const QStringList parts = caption.split(joints, Qt::SkipEmptyParts);
        if (parts.size() < 2 && parts.value(0) == caption) return false;
        static const QRegularExpression number("^[-+]?[0-9]+$");
        for (const QString& part : parts) {
            const QString p = part.trimmed();
            if (!ShowsJoined(p) && !IsToneNames(p) && !number.match(p).hasMatch()) return false;
        }
        return true;
    }

    // Data shown as it is: the titles of the courses, the names of the devices.
    void AddData(const QString& text) { literal_.insert(text); }

  private:
    bool ShowsJoined(QString caption) const {
        if (ShowsWhole(caption)) return true;
        // A wizard's buttons: "Next >", "< Back".
        if (caption.endsWith(" >")) caption.chop(2);
        if (caption.startsWith("< ")) caption.remove(0, 2);
        if (ShowsWhole(caption)) return true;
        if (caption.endsWith("...") && ShowsWhole(caption.chopped(3))) return true;
        auto piece = [this](const QString& p) {
            static const QRegularExpression number("^[-+]?[0-9]+$");
            return ShowsWhole(p) || IsToneNames(p) || number.match(p).hasMatch() ||
                   (p.size() > 2 && p.startsWith('"') && p.endsWith('"') &&
                    ShowsWhole(p.mid(1, p.size() - 2)));
        };
        for (qsizetype blank = caption.indexOf(' '); blank > 0;
             blank = caption.indexOf(' ', blank + 1))
            if (piece(caption.left(blank)) && piece(caption.mid(blank + 1))) return true;
        return false;
    }

    // The tone names of the language one after another, as the open strings of a tuning
    // ("EBGDAE", "MiSiSolRéLaMi"), each with any accidentals: "#", "b" or the language's
    // suffix texts, whose "e" a name ending in a vowel drops ("Es", "As").
    bool IsToneNames(QString s) const {
        if (s.isEmpty()) return false;
        while (!s.isEmpty()) {
            QString tone;
            for (const QString& name : toneNames_)
                if (s.startsWith(name) && name.size() > tone.size()) tone = name;
            if (tone.isEmpty()) return false;
            s.remove(0, tone.size());
            const bool vowel = QStringLiteral("AEIOUaeiou").contains(tone.back());
            for (qsizetype cut = 1; cut > 0;) {
                cut = s.startsWith('#') || s.startsWith('b') ? 1 : 0;
                for (const QString& a : accidentals_) {
                    const QString joined = vowel && a.startsWith('e') ? a.mid(1) : a;
                    if (!joined.isEmpty() && s.startsWith(joined))
                        cut = std::max(cut, joined.size());
                }
                s.remove(0, cut);
            }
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
        // A text that is only its fields ("%s") would let anything through.
        if (QString(text).remove(QRegularExpression("%[sd%]")).trimmed().isEmpty()) return;
        formats_.emplace_back(re + "$");
        formatTexts_.push_back(text);
        literal_.insert(QString(text).replace("%%", "%"));
    }

    QStringList toneNames_;
    QStringList accidentals_;
    QSet<QString> literal_;
    std::vector<QRegularExpression> formats_;
    std::vector<QString> formatTexts_;
};

// The name the program greets a new user with: the login's.
QString LoginName() {
    const passwd* pw = getpwuid(getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString("Tester");
}

// The General MIDI instrument names, shown as the standard names them.
const QSet<QString>& GeneralMidiNames() {
    static const QSet<QString> names = [] {
        QSet<QString> n;
        for (int p = 0; p < 128; ++p) {
            const std::string_view name = vl::GeneralMidiName(p);
            n.insert(QString::fromUtf8(name.data(), qsizetype(name.size())));
        }
        return n;
    }();
    return names;
}

// Captions that are data, not interface texts: numbers, times, tempo, the user's name, the
// titles of the built-in courses (they come from the course files), file, font and language
// names, the General MIDI instruments.
bool IsData(const QString& caption, const QString& userName, const QStringList& courseTitles) {
    static const QRegularExpression numbers("^[-+0-9 .,:/%♩=()s]*$");
    // The names of the sound files of Media/, a font as "family, size".
    static const QRegularExpression file("^[A-Za-z0-9_-]+\\.wav$");
    static const QRegularExpression font("^[A-Za-z ]+, [0-9]+$");
    static const QStringList languages = {"English", "Deutsch", "Francais", "Espanol"};
    return numbers.match(caption).hasMatch() || caption.contains(userName) ||
           courseTitles.contains(caption) || file.match(caption).hasMatch() ||
           font.match(caption).hasMatch() || languages.contains(caption) ||
           GeneralMidiNames().contains(caption);
}

const char* kScript = R"(wait-modal TConfigWizard
log-captions wizard-sound
modal-click next
log-captions wizard-instrument
modal-click piano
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
action Menub_Programsettings
wait-modal TProgramSettings
log-captions settings-environment
modal-screenshot {shots}/settings-environment-{language}.png
modal-page 1
log-captions settings-devices
modal-page 2
log-captions settings-instruments
modal-page 3
log-captions settings-remote
modal-page 4
log-captions settings-microphone
modal-close
wait-no-modal
action Menub_TapLatency
wait-modal TapLatencyDialog
log-captions tap-latency
modal-close
wait-no-modal
action Menub_ShowGuitarTuner
wait-modal TGuitarTuner
log-captions tuner
modal-key Escape
wait-no-modal
key F1
log-captions help
close-help
menu-mode 103
menu-exercise 1
begin
wait-setup
log-captions setup
setup-cancel
wait-no-modal
wait-exercise 1
new-question
wait-answerable
answer-button right
log-captions chords
screenshot {shots}/chord-identification-{language}.png
action Action_Overview
wait-menu
menu-exercise 2
begin
wait-setup
setup-cancel
wait-no-modal
wait-exercise 2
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
action Action_Overview
wait-menu
menu-mode 103
menu-exercise 5
begin
wait-setup
log-captions setup-rhythm
setup-cancel
wait-no-modal
wait-exercise 5
log-captions rhythm
action Action_Results
wait-window TUserResult
log-captions results
action Action_Overview
wait-menu
menu-mode 100
menu-exercise 1
begin-later
wait-dialog TTutorLessonIntro
log-captions lesson-intro
dialog-click Button_Start
wait-no-modal
wait-exercise 1
log-captions lesson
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
    // The screenshots of each language go to $VL_SCREENSHOT_DIR when it is set.
    std::string shots = (home / "shots").string();
    if (const char* dir = std::getenv("VL_SCREENSHOT_DIR")) shots = dir;
    std::filesystem::create_directories(shots);
    std::string script = kScript;
    for (const auto& [field, value] :
         {std::pair<std::string, std::string>{"{shots}", shots}, {"{language}", language}})
        for (size_t at; (at = script.find(field)) != std::string::npos;)
            script.replace(at, field.size(), value);
    const vltest::ToolRun program = RunScript(
        home, script, 240, std::string("LANG=") + locale + " LC_ALL=" + locale + " USER=Tester");
    std::ifstream log(home / "log.jsonl");
    ASSERT_TRUE(log) << program.err;
    ShownTexts texts(language);
    // The built-in synthesizer is a device, stored and shown by its name.
    texts.AddData("Built-in synthesizer");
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
        texts.AddData(courseTitles.back());
        // The lessons' titles, also in quotes as the status bar shows them.
        for (const auto& e : QJsonDocument::fromJson(QByteArray::fromStdString(shown.out))
                                 .object()["exercises"]
                                 .toArray())
            for (const auto& l : e.toObject()["lessons"].toArray()) {
                texts.AddData(l.toObject()["title"].toString());
                texts.AddData("\"" + l.toObject()["title"].toString() + "\"");
                for (const QString& line :
                     l.toObject()["text"].toString().split(QRegularExpression("\r?\n")))
                    texts.AddData(line.trimmed());
            }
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
            QString caption = WithoutAccelerator(c["text"].toString());
            // The help pages are content of their own: their titles in the contents and in the
            // window's title are the pages', the rest of the window is the program's.
            if (c["where"].toString().contains("HelpWindow")) {
                if (kind == "item") continue;
                if (kind == "title") caption = caption.section(" - ", 0, 0);
            }
            ++windows[window];
            if (caption.isEmpty()) {
                const bool mayBeEmpty = kind == "label" || kind == "item" || c["icon"].toBool();
                EXPECT_TRUE(mayBeEmpty)
                    << language << ", " << window.toStdString() << ": the " << kind.toStdString()
                    << " " << c["where"].toString().toStdString() << " is empty";
                continue;
            }
            if (IsData(caption, LoginName(), courseTitles) || texts.Shows(caption)) continue;
            ++missing;
            ADD_FAILURE() << language << ", " << window.toStdString() << ": \""
                          << caption.toStdString() << "\" (" << kind.toStdString() << " "
                          << c["where"].toString().toStdString() << ") is not in " << language
                          << ".lan";
        }
    }
    // Each window of the script was walked and had captions.
    for (const char* w : {"wizard-sound",
                          "wizard-instrument",
                          "menu",
                          "user",
                          "chooser",
                          "ranking",
                          "export",
                          "settings-environment",
                          "settings-devices",
                          "settings-instruments",
                          "settings-remote",
                          "settings-microphone",
                          "tap-latency",
                          "tuner",
                          "help",
                          "setup",
                          "chords",
                          "intervals",
                          "comparison",
                          "setup-rhythm",
                          "rhythm",
                          "results",
                          "lesson-intro",
                          "lesson"})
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
          "Virandole Lumen - Übungsmenü", "3 von 5 richtig", "Eigene...", "Richtig: Fis Dur",
          "Richtig: As Moll", "+3 (Es)", "-1 (H)"})
        EXPECT_TRUE(german.Shows(QString::fromUtf8(shown))) << shown;
    for (const char* foreign :
         {"Correct: F# major", "Keys and roots", "OK Cancel", "Richtig: Foo", "Richtig: Fas Dur"})
        EXPECT_FALSE(german.Shows(QString::fromUtf8(foreign))) << foreign;
}

}  // namespace
