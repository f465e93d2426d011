/*
 * Lays a ReportContent out on pages and can write them to a PDF. WriteReportPdf sets up the page
 * and hands its painter to PaintReport, which draws from top to bottom through one Pages object
 * holding the running y position and the page number. Within a section a block first asks for room
 * with Need, which may start a new page, then draws at y() and moves y() on by its own height; the
 * order matters, as Need can reset y(). InterfaceReportNaming collects the names and formats from
 * the interface texts.
 */
#include "results_ui/report_render.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QLocale>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <memory>

#include "base/texts.h"
#include "music/catalog.h"
#include "results_ui/result_charts.h"
#include "results_ui/result_texts.h"
#include "store/csv_export.h"
#include "store/result_view.h"

namespace vl {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The running position on the pages. y() is handed out by reference and moves only when a caller
// adds to it or a page starts, so a block that does not advance it is painted over by the next
// one.
class Pages {
  public:
    // The first page exists as soon as painting begins, so its footer is drawn here without
    // newPage(). Footer reads the size, so that is set first.
    Pages(QPagedPaintDevice& device, QPainter& painter) : device_(device), p_(painter) {
        width_ = device.width();
        height_ = device.height();
        Footer();
    }
    // Room for `h` more pixels on this page, else the next page.
    void Need(int h) {
        // With a height of 1000 the limit is 976: at y 950 a block of 30 would end at 980 and goes
        // to the next page, while one of 26 stays. The block moves whole, it is not split.
        if (y_ + h > height_ - kFooter) NewPage();
    }
    void NewPage() {
        device_.newPage();
        // Counted up before Footer, which prints this number.
        ++page_;
        y_ = 0;
        Footer();
    }
    int& y() { return y_; }
    int width() const { return width_; }
    int page() const { return page_; }
    QPainter& painter() { return p_; }

  private:
    static constexpr int kFooter = 24;
    // Runs in the middle of other drawing: the font is put back, but the pen is left black. A
    // caller that wants another pen must set it after Need.
    void Footer() {
        QFont f = p_.font();
        QFont small = f;
        small.setPointSizeF(8);
        p_.setFont(small);
        p_.setPen(Qt::darkGray);
        p_.drawText(QRect(0, height_ - 16, width_, 16), Qt::AlignRight,
                    Q(FormatText(rtxt::Text(rtxt::kPage), {static_cast<long long>(page_)})));
        p_.setPen(Qt::black);
        p_.setFont(f);
    }
    QPagedPaintDevice& device_;
    QPainter& p_;
    int width_ = 0, height_ = 0, y_ = 0, page_ = 1;
};

struct Column {
    QString caption;
    int width;
    Qt::Alignment align;
};

}  // namespace

// The strings are read now, while the two functions look their text up each time they are called.
// The catalog is built on the first call and kept for later ones.
ReportNaming InterfaceReportNaming() {
    ReportNaming n;
    n.exerciseName = [](int e) { return rtxt::ExerciseName(e).toStdString(); };
    static const tChordData catalog = BuiltInCatalog();
    const CsvNaming csv = CatalogCsvNaming(catalog);
    n.answerTypes = csv.builtinAnswerTypes;
    n.allResultsText = rtxt::Text(rtxt::kAllResults);
    n.sinceFormat = rtxt::Text(rtxt::kResultsFromTo);
    n.attemptsCaption = rtxt::Text(rtxt::kShowAllAttempts);
    n.lessonFormat = rtxt::Text(rtxt::kLessonFormat);
    n.shortDate = [](TDateTime t) {
        return rtxt::ShortDateText(rtxt::QtDateTime(t).date()).toStdString();
    };
    return n;
}

QString FitLessonText(const QFontMetrics& fm, int width, const std::string& format,
                      const QString& course, int lesson, const QString& title) {
    // The course takes at most two fifths of the room; the title loses words from its end,
    // marked with "...", until the whole fits.
    const QString shortCourse = fm.elidedText(course, Qt::ElideRight, width * 2 / 5);
    auto compose = [&](const QString& t) {
        return Q(FormatText(
            format, {shortCourse.toStdString(), static_cast<long long>(lesson), t.toStdString()}));
    };
    QStringList words = title.split(' ', Qt::SkipEmptyParts);
    QString text = compose(title);
    // "Major and minor triads" is first cut to "Major and minor...". The last word stays in any
    // case, so the text can still be wider than `width`; drawRow then elides it to its cell.
    while (fm.horizontalAdvance(text) > width && words.size() > 1) {
        words.removeLast();
        text = compose(words.join(' ') + "...");
    }
    return text;
}

// The painter must already be active on `device`. Its font and pen are changed and not put back.
int PaintReport(QPagedPaintDevice& device, QPainter& painter, const ReportContent& c) {
    const std::string lessonFormat = rtxt::Text(rtxt::kLessonFormat);
    QFont base("DejaVu Sans");
    base.setPointSizeF(9);
    // Set before Pages is made, because the first footer derives its font from the painter's.
    painter.setFont(base);
    Pages pages(device, painter);
    QPainter& p = painter;
    const int W = pages.width();
    const QLocale locale;

    // ---- title band ----
    QFont title = base;
    title.setPointSizeF(16);
    title.setBold(true);
    p.setFont(title);
    const int titleH = QFontMetrics(title).height();
    p.drawText(QRect(0, pages.y(), W, titleH), Qt::AlignLeft, rtxt::QText(rtxt::kReportCaption));
    pages.y() += titleH + 4;
    p.setFont(base);
    const int lineH = QFontMetrics(base).height() + 2;
    p.drawText(QRect(0, pages.y(), W, lineH), Qt::AlignLeft,
               rtxt::QText(rtxt::kSingleUser) + "    " + rtxt::QText(rtxt::kUserCount) + ": 1");
    pages.y() += lineH;
    p.drawText(QRect(0, pages.y(), W, lineH), Qt::AlignLeft, Q(c.selectionText));
    pages.y() += lineH + 8;

    // ---- the user ----
    QFont bold = base;
    bold.setBold(true);
    QFont heading = base;
    heading.setPointSizeF(12);
    heading.setBold(true);
    p.setFont(heading);
    QString user = Q(c.userName);
    if (!c.className.empty()) user += "    " + rtxt::QText(rtxt::kClass) + " " + Q(c.className);
    p.drawText(QRect(0, pages.y(), W, lineH + 6), Qt::AlignLeft, user);
    pages.y() += lineH + 10;

    // A width of 0 marks the column that takes what the others leave. The order here is also the
    // order of the cells in each row below.
    std::vector<Column> cols = {
        {rtxt::QText(rtxt::kColumnDate), 90, Qt::AlignLeft},
        {rtxt::QText(rtxt::kColumnTime), 70, Qt::AlignLeft},
        {rtxt::QText(rtxt::kColumnLesson), 0, Qt::AlignLeft},
        {rtxt::QText(rtxt::kColumnAttempts), 70, Qt::AlignRight},
        {rtxt::QText(rtxt::kColumnDuration), 70, Qt::AlignRight},
        {rtxt::QText(rtxt::kQuestions), 80, Qt::AlignRight},
        {rtxt::QText(rtxt::kCorrect), 90, Qt::AlignRight},
    };
    // The attempts are not printed with all attempts; the lesson takes their room.
    if (c.allAttempts) cols.erase(cols.begin() + 3);
    // The fixed widths add up to 470 with the attempts and to 400 without them, so on a page 680
    // wide the lesson gets 210 or 280. Hence the sum comes after the erase.
    int fixed = 0;
    for (const Column& col : cols)
        fixed += col.width;
    for (Column& col : cols)
        if (col.width == 0) col.width = W - fixed;

    // Draws one line of cells at y() and moves down by lineH. It does not check for room, so
    // callers use Need first, and it leaves its font set.
    auto drawRow = [&](const std::vector<QString>& cells, const QFont& font) {
        p.setFont(font);
        const QFontMetrics fm(font);
        int x = 0;
        for (size_t i = 0; i < cols.size() && i < cells.size(); ++i) {
            const QRect r(x + 2, pages.y(), cols[i].width - 4, lineH);
            p.drawText(r, static_cast<int>(cols[i].align | Qt::AlignVCenter),
                       fm.elidedText(cells[i], Qt::ElideRight, r.width()));
            x += cols[i].width;
        }
        pages.y() += lineH;
    };

    for (const ReportSection& s : c.sections) {
        // Keeps the title, the captions and the first run together: they take lineH + 6, lineH and
        // lineH, which is 6 less than asked for.
        pages.Need(3 * lineH + 12);
        p.setFont(heading);
        p.drawText(QRect(0, pages.y(), W, lineH + 6), Qt::AlignLeft, Q(s.title));
        pages.y() += lineH + 6;
        std::vector<QString> head;
        for (const Column& col : cols)
            head.push_back(col.caption);
        drawRow(head, bold);
        p.setPen(Qt::gray);
        p.drawLine(0, pages.y(), W, pages.y());
        p.setPen(Qt::black);
        for (const ReportRow& r : s.rows) {
            pages.Need(lineH);
            const QDateTime dt = rtxt::QtDateTime(r.start);
            // A lesson number marks a tutor run, whose text is shortened by words to the same
            // inner width drawRow uses. Column 2 lies before the attempts, so removing those does
            // not shift it.
            const QString lesson =
                r.lessonNumber != 0
                    ? FitLessonText(QFontMetrics(base), cols[2].width - 4, lessonFormat,
                                    Q(r.courseTitle), r.lessonNumber, Q(r.lessonTitle))
                    : Q(r.lesson);
            std::vector<QString> cells = {rtxt::ShortDateText(dt.date()),
                                          locale.toString(dt.time(), QLocale::ShortFormat), lesson};
            if (!c.allAttempts) cells.push_back(QString::number(r.attempts));
            cells.push_back(Q(FormatDuration(r.duration, false, false)));
            cells.push_back(QString::number(r.questions));
            // In percent form the score is printed with its share of the questions; otherwise the
            // score is itself the percentage.
            cells.push_back(
                s.percentForm
                    ? QString("%1 /  %2%").arg(r.score).arg(ReportPercent(r.score, r.questions))
                    : QString("%1%").arg(r.score));
            drawRow(cells, base);
        }
        if (s.totalQuestions > 0) {
            pages.Need(lineH + 4);
            p.setPen(Qt::gray);
            p.drawLine(0, pages.y(), W, pages.y());
            p.setPen(Qt::black);
            // Needs one cell per column, so the empty one for the attempts is added only when that
            // column is there.
            std::vector<QString> foot = {rtxt::QText(rtxt::kTotal), {}, {}};
            if (!c.allAttempts) foot.push_back({});
            foot.push_back(Q(FormatDuration(s.totalDuration, false, false)));
            foot.push_back(QString::number(s.totalQuestions));
            // Without the percent form the total is the mean of the runs' scores: 240 over 3 runs
            // gives 80%.
            const long long runs = static_cast<long long>(s.rows.size());
            foot.push_back(s.percentForm ? QString("%1 /  %2%")
                                               .arg(s.totalScore)
                                               .arg(ReportPercent(s.totalScore, s.totalQuestions))
                                         : QString("%1%").arg(runs > 0 ? s.totalScore / runs : 0));
            drawRow(foot, bold);
        }
        pages.y() += 8;
        // ---- the plots of the exercise, one under the other at the page's width ----
        const int plotH = 230;
        if (!s.scores.empty()) {
            pages.Need(plotH + 8);
            // Still owned here after painting, since PaintChart takes the chart out of its scene
            // again.
            std::unique_ptr<QChart> chart(MakeScoreChart(s.scores, s.percentForm));
            PaintChart(p, QRectF(0, pages.y(), W, plotH), chart.get());
            pages.y() += plotH + 8;
        }
        if (!s.items.empty()) {
            // Room for every bar shown, at least the height of the score plot.
            const int shown = static_cast<int>(std::min<size_t>(s.items.size(), 12));
            // Up to 6 bars fit the 230 of the score plot; 7 need 244 and 12 need 354. The 12 must
            // match the limit given to MakeItemChart.
            const int itemsH = std::max(plotH, 90 + 22 * shown);
            pages.Need(itemsH + 8);
            std::unique_ptr<QChart> chart(MakeItemChart(s.items, 12));
            PaintChart(p, QRectF(0, pages.y(), W, itemsH), chart.get());
            pages.y() += itemsH + 12;
        }
        // Footer keeps the weight of the painter's font, so the plain font is set again before the
        // next section can start a page.
        p.setFont(base);
    }
    return pages.page();
}

bool WriteReportPdf(const QString& file, const ReportContent& content) {
    QPdfWriter writer(file);
    // Resolution, page size and margins are set before begin(), so the first page already has
    // them. A4 less 15 mm on each side is about 680 by 1009 pixels at 96 dots per inch.
    writer.setResolution(96);
    writer.setTitle(rtxt::QText(rtxt::kReportCaption));
    writer.setCreator("Virandole Lumen");
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    PaintReport(writer, painter, content);
    // Finishes the document, so the size checked next is that of the written file.
    painter.end();
    return QFile::exists(file) && QFile(file).size() > 0;
}

}  // namespace vl
