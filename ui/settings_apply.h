// What the windows take from the program settings: the settings views turned into the types
// of the displays and the microphone, the program font, the colour of the forms, the two-state
// pictures of picture buttons, and the news of the devices in the status bar.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include "display/custom_tuning.h"
#include "display/guitar_geometry.h"
#include "display/staff_view.h"
#include "settings/settings_views.h"
#include "sound/mic_config.h"

class QMainWindow;
class QWidget;

namespace vl {

// The settings views as the displays and the microphone take them.
CustomStrings CustomStringsOf(const GuitarSettingsView& v);
// The custom guitar strings as the settings record holds them.
CustomStrings CustomStringsOf(const SettingsRecord& r);
GuitarSettings GuitarSettingsOf(const GuitarSettingsView& v);
StaffSettings StaffSettingsOf(const StaffSettingsView& v);
MicConfig MicConfigOf(const MicSettingsView& v);

// The stored font (name, size in points, style bits: 1 bold, 2 italic, 4 underline, 8 struck
// out) when a name is stored; otherwise the system's font, at most 10 points. (Qt chooses the
// characters by itself, so the stored character set is not needed.)
QFont ProgramFont(const SettingsRecord& record);
// Gives the program font to every window.
void ApplyFont(const SettingsRecord& record);

// The background colour of every open window except dialogs and windows whose "tag" property
// is 1.
void SetFormColours(const QColor& colour);

// The disabled state of a picture: every pixel that is not white (nor transparent) becomes the
// background scaled by a factor from the pixel's luminance; tints 0, 1 and 2 are ever lighter.
// Throws std::invalid_argument for a tint above 2.
QImage TintedGlyph(const QImage& picture, int tint, QColor background = QColor(0xE9, 0xE9, 0xE9));
// Gives every picture button of the form its tinted disabled picture.
void PrepareGlyphs(QWidget* form, int tint = 0);

// The custom-strings dialog on the record's custom strings; on OK they (count, pitches, octave
// flag) go into the record and the result is true; on Cancel nothing changes.
bool EditCustomStrings(QWidget* parent, SettingsRecord& record, const PlayStringsFunction& play);

// A lasting note about the devices in the status bar (it stays while menu hints come and go);
// an empty text removes it.
void ShowDeviceStatus(QMainWindow* main, const QString& text);
QString DeviceStatus(const QMainWindow* main);

}  // namespace vl
