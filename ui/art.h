// The program's pictures: vector drawings in the resource file (ui/art/*.svg, ":/art/<name>.svg"),
// drawn at the device pixel ratio of the target so they stay crisp at any scaling.
#pragma once

#include <functional>

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QRectF>
#include <QString>

namespace vl {

// Makes the pictures of the static library available (call once before the first use).
void InitArt();

QString ArtPath(const char* name);
// An icon of the picture, sharp at every size it is asked for.
QIcon ArtIcon(const char* name);

// An icon whose pictures are made by `make` when it is first drawn or measured; `key` names the
// kind of icon for Qt.
QIcon LazyIcon(std::function<QIcon()> make, const QString& key);
// Draws the picture into the rectangle (a renderer per picture is kept).
void PaintArt(QPainter& painter, const char* name, const QRectF& target);
// The picture as a pixmap of `size` logical pixels at the ratio `dpr`.
QPixmap ArtPixmap(const char* name, QSize size, qreal dpr);
// The picture's own size in logical pixels.
QSize ArtSize(const char* name);

// The control-button picture table (0 new question .. 10 play changed).
const char* ControlPictureName(int index);
// The verdict and information icons 1..6 (nullptr for 0 and others).
const char* InfoIconName(int icon);
// Pictures of the exercise menu's exercise buttons and of the toolbar by exercise number.
const char* ExerciseMenuPicture(int exercise);
const char* ExerciseActionPicture(int exercise);

}  // namespace vl
