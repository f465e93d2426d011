// What the windows take from the settings: the program font, the tinted pictures of disabled
// buttons, the device note of the status bar, and the course choices of the exercise menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QRadioButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

#include "base/texts.h"
#include "core/language/language_loader.h"
#include "settings/settings_record.h"
#include "tests/support/qt_app.h"
#include "ui/exercise_menu.h"
#include "ui/settings_apply.h"

namespace vl {
namespace {

// Drives the settings-dependent parts of the interface through real Qt widgets and checks what
// ends up on them: fonts, pixels, label text, button states. Each test calls this first, because
// Qt needs its application object before a widget or pixmap can exist. That object outlives a
// single test, so a test that changes application-wide state has to put it back. Expected colours
// are computed with the same integer divisions as the tint rule, so they match exactly, without a
// tolerance.
QApplication& App() {
    return vltest::TestApp();
}

TEST(ProgramFont, TheStoredFontAppliesElseTheSystemsAtMostTenPoints) {
    App();
    SettingsRecord r = DefaultSettingsBlock();
    QFont f = ProgramFont(r);
    EXPECT_LE(f.pointSizeF(), 10.0);
    EXPECT_FALSE(f.bold());

    r.Set(setting::kFontName, "DejaVu Serif");
    r.Set(setting::kFontSize, int32_t{14});
    r.Set(setting::kFontStyle, uint8_t{1 | 2});  // bold, italic
    f = ProgramFont(r);
    EXPECT_EQ(f.family(), "DejaVu Serif");
    EXPECT_EQ(f.pointSize(), 14);
    EXPECT_TRUE(f.bold());
    EXPECT_TRUE(f.italic());
    EXPECT_FALSE(f.underline());

    // The font reaches widgets through the application, so a parentless widget created afterwards
    // picks it up without being touched itself.
    ApplyFont(r);
    QWidget w;
    EXPECT_EQ(w.font().pointSize(), 14);
    // Puts the default record's font back in force; otherwise 14-point bold italic would leak into
    // later tests of the same process.
    ApplyFont(DefaultSettingsBlock());
}

TEST(Glyphs, DisabledPicturesAreTheBackgroundScaledByTheLuminance) {
    App();
    QImage picture(3, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(0, 0, 0, 255));        // black
    picture.setPixel(1, 0, qRgba(255, 255, 255, 255));  // white stays
    picture.setPixel(2, 0, qRgba(100, 200, 50, 128));   // half transparent green
    // e = ((29 R + 150 G + 76 B) div 256) div D + O, each channel of 0xE9 x e div 256.
    const struct {
        // Worked for tint 0: the green pixel's luminance is 36700 div 256 = 143, e = 143 div 3 +
        // 170 = 217, and 233 x 217 div 256 = 197. Black has luminance 0, so e is just the offset:
        // 233 x 170 div 256 = 154.
        int tint, black, green;
    } cases[] = {
        {0, 0xE9 * 170 / 256, 0xE9 * (((29 * 100 + 150 * 200 + 76 * 50) / 256) / 3 + 170) / 256},
        {1, 0xE9 * 224 / 256, 0xE9 * (((29 * 100 + 150 * 200 + 76 * 50) / 256) / 8 + 224) / 256},
        {2, 0xE9 * 243 / 256, 0xE9 * (((29 * 100 + 150 * 200 + 76 * 50) / 256) / 20 + 243) / 256},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tint);
        const QImage t = TintedGlyph(picture, c.tint);
        EXPECT_EQ(t.pixel(0, 0), qRgba(c.black, c.black, c.black, 255));
        // White is exempt from the formula, which at tint 0 would give 231 instead of 255.
        EXPECT_EQ(t.pixel(1, 0), qRgba(255, 255, 255, 255));
        EXPECT_EQ(qRed(t.pixel(2, 0)), c.green);
        // Alpha passes through unchanged; only the colour is replaced.
        EXPECT_EQ(qAlpha(t.pixel(2, 0)), 128);
    }
    // Tints run from 0 to 2; a number beyond them throws rather than falling back to one of them.
    EXPECT_THROW(TintedGlyph(picture, 3), std::invalid_argument);
}

TEST(Glyphs, PreparedButtonsShowTheTintedPictureWhenDisabled) {
    App();
    QWidget form;
    auto* b = new QToolButton(&form);
    QPixmap black(16, 16);
    black.fill(Qt::black);
    b->setIcon(QIcon(black));
    b->setIconSize(QSize(16, 16));
    // Works on the icons already set on the form's child buttons, so it has to come after setIcon.
    PrepareGlyphs(&form);
    const QImage disabled = b->icon().pixmap(QSize(16, 16), 1.0, QIcon::Disabled).toImage();
    // The disabled picture uses tint 0, giving 154 per channel for black. QColor built from a
    // pixel ignores alpha, so only the colour is compared.
    EXPECT_EQ(QColor(disabled.pixel(8, 8)),
              QColor(0xE9 * 170 / 256, 0xE9 * 170 / 256, 0xE9 * 170 / 256));
    const QImage normal = b->icon().pixmap(QSize(16, 16), 1.0, QIcon::Normal).toImage();
    EXPECT_EQ(QColor(normal.pixel(8, 8)), QColor(Qt::black));
}

TEST(DeviceStatus, TheNoteStaysWhileHintsComeAndGo) {
    App();
    QMainWindow main;
    main.statusBar();  // there before the window shows, as in the program
    main.show();
    ShowDeviceStatus(&main, "No audio output was found.");
    EXPECT_EQ(DeviceStatus(&main), "No audio output was found.");
    // A temporary message makes QStatusBar hide its ordinary widgets until it is cleared; the note
    // must be visible again after that.
    main.statusBar()->showMessage("a menu hint");
    main.statusBar()->clearMessage();
    auto* label = main.statusBar()->findChild<QLabel*>("DeviceStatus");
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), "No audio output was found.");
    // An empty note hides the label but keeps the object alive, as the pointer is used again
    // below.
    ShowDeviceStatus(&main, "");
    EXPECT_FALSE(label->isVisible());
}

TEST(ExerciseMenu, CoursesSayNotInstalledOnlyWhenTheirFileIsMissing) {
    App();
    // The texts must be loaded before ApplyTexts, since the checks below look for English wording.
    ASSERT_TRUE(LoadLanguageFile(std::filesystem::path(VL_SOURCE_DIR) / "Language" / "English.lan",
                                 kAllTextGroups));
    ExerciseMenu menu;
    MenuState s;
    s.standardCourse = "Standard course";  // installed, but the lessons cannot run yet
    s.tutorAvailable = false;
    s.mayOpenCourses = true;
    s.mayEditSetups = true;
    // The menu asks for its state through this callback, so it has to be set before the menu is
    // filled and shown.
    menu.state = [&s] { return s; };
    menu.switching = [] { return false; };
    menu.exerciseAvailable = [](int n) { return n <= 3; };
    menu.resize(800, 600);
    menu.ApplyTexts();
    menu.show();
    menu.ShowMenu();
    EXPECT_EQ(menu.ModeButton(100)->text(), "Standard course");
    EXPECT_FALSE(menu.ModeButton(100)->isEnabled());
    // indexOf gives -1 when the text is absent, so this demands the remark. Only the standard
    // course was given a name above, hence button 101 carries it and button 100 does not.
    EXPECT_NE(menu.ModeButton(101)->text().indexOf("not installed"), -1)
        << menu.ModeButton(101)->text().toStdString();
    EXPECT_EQ(menu.ModeButton(100)->text().indexOf("not installed"), -1);
}

// "Guitar tuning > Custom..." opens the custom-strings dialog: OK takes its strings into the
// record, Cancel leaves the record as it was.
TEST(CustomStrings, TheDialogOpensAndOnlyOkChangesTheRecord) {
    App();
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        SettingsRecord r = DefaultSettingsBlock();
        const SettingsRecord before = r;
        bool shown = false;
        // The dialog blocks inside EditCustomStrings, so the click is queued beforehand and runs
        // in the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = dynamic_cast<CustomTuningDialog*>(QApplication::activeModalWidget());
            shown = dialog != nullptr;
            if (!dialog) return;
            // Both rounds make the same edit, so the Cancel round proves that a changed count is
            // dropped.
            dialog->CountBox()->setValue(4);
            ok ? dialog->accept() : dialog->reject();
        });
        EXPECT_EQ(EditCustomStrings(nullptr, r, [](const std::vector<int>&, int) {}), ok);
        EXPECT_TRUE(shown);
        if (ok) {
            // Element 0 of the custom tuning holds the string count.
            EXPECT_EQ(r.Get(setting::kCustomTuning[0]), 4);
        } else {
            EXPECT_TRUE(r.b == before.b);
        }
    }
}

}  // namespace
}  // namespace vl
