// The results report laid out on pages: the title band, the user, per exercise its runs with
// the totals and its two plots. Printing, the preview and the PDF file share this painter.
#pragma once

#include <QFontMetrics>
#include <QString>
#include <string>

#include "store/result_report.h"

class QPagedPaintDevice;
class QPainter;

namespace vl {

// The texts of the title band and the column captions, from the interface texts.
ReportNaming InterfaceReportNaming();

// The lesson of a tutor run in `width` pixels: the course shortened to two fifths of it, the
// lesson number and the title shortened word by word with "...".
QString FitLessonText(const QFontMetrics& fm, int width, const std::string& format,
                      const QString& course, int lesson, const QString& title);

// Paints the report onto the device's pages (the device is at 96 dots per inch, so fonts and
// charts keep their screen sizes). Returns the number of pages.
int PaintReport(QPagedPaintDevice& device, QPainter& painter, const ReportContent& content);

// Writes the report as a PDF file; false when the file could not be written.
bool WriteReportPdf(const QString& file, const ReportContent& content);

}  // namespace vl
