/*
 * Turns the stored program settings into what the windows use: display and microphone types, the
 * font, the form colour and the pictures of disabled buttons. The conversions are plain copies
 * without state. SetFormColours and PrepareGlyphs reach just the widgets that exist when they are
 * called, so they have to run after the windows are built. The device status lives in a status bar
 * label that is found again by its object name.
 */
#include "ui/settings_apply.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QStatusBar>
#include <stdexcept>
#include <utility>

#include "settings/settings_record.h"
#include "ui/art.h"
#include "ui/main_window.h"

namespace vl {

// The stored sizes and the program's own are separate constants; a mismatch stops the build here.
static_assert(kStoredTuningCount == kTuningCount);
static_assert(kStoredCustomStringCount == kMaxStrings);
static_assert(kStoredInstrumentKindCount == kInstrumentKindCount);

CustomStrings CustomStringsOf(const GuitarSettingsView& v) {
    // The values go in by position, so their order must follow CustomStrings: count, pitches,
    // octave flag.
    return {uint8_t(v.stringCount), v.stringPitches, v.stringsOctaveLower};
}

CustomStrings CustomStringsOf(const SettingsRecord& r) {
    return CustomStringsOf(ReadGuitarView(r));
}

GuitarSettings GuitarSettingsOf(const GuitarSettingsView& v) {
    return {v.tuning, CustomStringsOf(v), v.leftHanded, v.showDots};
}

StaffSettings StaffSettingsOf(const StaffSettingsView& v) {
    return {v.mouseAccidentals, v.showKeySignature, v.showKeyName};
}

MicConfig MicConfigOf(const MicSettingsView& v) {
    // Whatever MicConfig holds beyond the five settings copied here keeps its default.
    MicConfig c;
    c.clapSensitivity = v.clapSensitivity;
    c.pitchSensitivity = v.pitchSensitivity;
    c.largeWindow = v.largeWindow;
    c.harmonicChoice = v.harmonicChoice;
    c.referencePitchTenths = v.referencePitchTenths;
    return c;
}

QFont ProgramFont(const SettingsRecord& r) {
    const std::string name = r.FontName();
    if (name.empty()) {
        QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        if (f.pointSizeF() > 10) f.setPointSize(10);
        return f;
    }
    QFont f(QString::fromStdString(name));
    // A size of 0 or less leaves Qt's default size.
    const int32_t size = r.Get(setting::kFontSize);
    if (size > 0) f.setPointSize(size);
    // Style 5, for example, is bold (1) with underline (4).
    const uint8_t style = r.Get(setting::kFontStyle);
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    return f;
}

void ApplyFont(const SettingsRecord& record) {
    QApplication::setFont(ProgramFont(record));
}

void SetFormColours(const QColor& colour) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QDialog*>(w) || w->property("tag").toInt() == 1) continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Window, colour);
        w->setPalette(p);
    }
}

QImage TintedGlyph(const QImage& picture, int tint, QColor background) {
    static constexpr int kDivisor[] = {3, 8, 20};
    static constexpr int kOffset[] = {170, 224, 243};
    if (tint < 0 || tint > 2) throw std::invalid_argument("tint index above 2");
    // In this format a pixel is one QRgb, which the cast of the scan line below relies on.
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            const int r = qRed(p), g = qGreen(p), b = qBlue(p);
            if (qAlpha(p) == 0 || (r == 255 && g == 255 && b == 255)) continue;
            // Black with tint 0 gives 0 / 3 + 170 = 170, so a background of 233 becomes 154. Grey
            // 128 gives 127 / 3 + 170 = 212, and 192. The factor stays below 256, so the result is
            // never lighter than the background.
            const int e = ((29 * r + 150 * g + 76 * b) / 256) / kDivisor[tint] + kOffset[tint];
            line[x] = qRgba(background.red() * e / 256, background.green() * e / 256,
                            background.blue() * e / 256, qAlpha(p));
        }
    }
    return out;
}

namespace {

// The two glyphs of a button (its picture and the tinted one for the disabled state), made when
// the button is first drawn: a form has many buttons, and the hidden ones are not drawn at start.
QIcon GlyphPair(const QIcon& source, QSize size, qreal dpr, int tint) {
    // The lambda holds copies of icon, size and ratio, because it runs after this function has
    // returned.
    return LazyIcon(
        [=] {
            const QPixmap normal = source.pixmap(size, dpr);
            QIcon pair;
            pair.addPixmap(normal, QIcon::Normal);
            pair.addPixmap(QPixmap::fromImage(TintedGlyph(normal.toImage(), tint)),
                           QIcon::Disabled);
            return pair;
        },
        QStringLiteral("vl_glyph_pair"));
}

}  // namespace

void PrepareGlyphs(QWidget* form, int tint) {
    if (!form) return;
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
        const QIcon icon = b->icon();
        if (icon.isNull()) continue;
        // Icon, size and pixel ratio are taken at this moment, so the buttons need them set before
        // the call.
        b->setIcon(GlyphPair(icon, b->iconSize(), b->devicePixelRatioF(), tint));
    }
}

bool EditCustomStrings(QWidget* parent, SettingsRecord& r, const PlayStringsFunction& play) {
    GuitarSettingsView guitar = ReadGuitarView(r);
    CustomStrings strings = CustomStringsOf(guitar);
    // Only local copies are edited; the record is written after OK, and the view's other guitar
    // settings go back as they were read.
    if (!EditCustomTuning(parent, strings, play)) return false;
    guitar.stringCount = strings.count;
    guitar.stringPitches = strings.pitches;
    guitar.stringsOctaveLower = strings.octaveLower;
    WriteGuitarView(r, guitar);
    return true;
}

namespace {
constexpr const char* kStatusLabel = "DeviceStatus";
}

void ShowDeviceStatus(QMainWindow* main, const QString& text) {
    if (!main) return;
    QStatusBar* bar = main->statusBar();
    auto* label = bar->findChild<QLabel*>(kStatusLabel);
    if (!label) {
        label = new QLabel(bar);
        label->setObjectName(kStatusLabel);
        bar->addWidget(label, 1);
    }
    label->setText(text);
    label->setToolTip(text);
    label->setVisible(!text.isEmpty());
}

QString DeviceStatus(const QMainWindow* main) {
    if (!main) return {};
    const auto* label = main->statusBar()->findChild<QLabel*>(kStatusLabel);
    return label ? label->text() : QString();
}

}  // namespace vl
