/*
 * Builds the two tutor dialogs from view structures and runs them modally for the lesson flow.
 * QtTutorDialogs creates a dialog on the stack, waits in exec and returns the choice that the
 * dialog left in a member. The end dialog settles its result when Continue or Exit is clicked. The
 * introduction routes slider moves and course changes through ShowLesson, which fills the labels,
 * records the lesson number and refits the window height.
 */
#include "ui/tutor_dialogs.h"

#include <QButtonGroup>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/art.h"

namespace vl {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* Picture(const char* art, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFixedSize(64, 64);
    // The pixmap is requested for the parent's pixel ratio, so the parent must not be null.
    l->setPixmap(ArtPixmap(art, QSize(64, 64), parent->devicePixelRatioF()));
    return l;
}

}  // namespace

// ---- the end of a lesson ----

TEndTutorLesson::TEndTutorLesson(const LessonEndView& view, QWidget* parent) : QDialog(parent) {
    setObjectName("TEndTutorLesson");
    setWindowTitle(QString::fromUtf8("Virandole Lumen"));
    setModal(true);
    auto* top = new QHBoxLayout;
    top->addWidget(Picture(view.passed ? "tutor_face" : "info_partly", this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    auto* header = new QLabel(Q(view.header), this);
    header->setObjectName("Label_Header");
    QFont big = header->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.25);
    header->setFont(big);
    header->setWordWrap(true);
    texts->addWidget(header);
    auto* advice = new QLabel(Q(view.advice), this);
    advice->setObjectName("Label_Advice");
    advice->setWordWrap(true);
    texts->addWidget(advice);
    if (view.finished) {
        auto* note = new QLabel(Q(view.finishedNote), this);
        note->setObjectName("Label_Finished");
        note->setWordWrap(true);
        texts->addWidget(note);
        auto* more = new QPushButton(Q(view.readMore), this);
        more->setObjectName("Button_ReadMore");
        // The callback is looked up at the click, not here, so it can be assigned after
        // construction, as ShowLessonEnd does. An empty one makes the button do nothing.
        connect(more, &QPushButton::clicked, this, [this] {
            if (readMore) readMore();
        });
        texts->addWidget(more, 0, Qt::AlignLeft);
    }
    top->addLayout(texts, 1);

    auto* group = new QGroupBox(Q(view.group), this);
    auto* g = new QVBoxLayout(group);
    next_ = new QRadioButton(Q(view.next), group);
    repeat_ = new QRadioButton(Q(view.repeat), group);
    previous_ = new QRadioButton(Q(view.previous), group);
    next_->setObjectName("RadioButton_Next");
    repeat_->setObjectName("RadioButton_Repeat");
    previous_->setObjectName("RadioButton_Previous");
    auto* choices = new QButtonGroup(this);
    for (QRadioButton* r : {next_, repeat_, previous_}) {
        g->addWidget(r);
        choices->addButton(r);
    }
    next_->setVisible(view.nextVisible);
    next_->setEnabled(view.nextEnabled);
    previous_->setVisible(view.previousVisible);
    previous_->setEnabled(view.previousEnabled);
    // Choice reads the three button pointers, so this has to come after they are created. With no
    // matching button, or a disabled one, nothing is checked here and Continue keeps the dialog
    // open until the user picks a lesson.
    QRadioButton* pre = Choice(view.preselected);
    if (pre && pre->isEnabled()) pre->setChecked(true);

    continue_ = new QPushButton(Q(view.continueText), this);
    continue_->setObjectName("Button_Continue");
    continue_->setDefault(true);
    exit_ = new QPushButton(Q(view.exit), this);
    exit_->setObjectName("Button_Exit");
    connect(continue_, &QPushButton::clicked, this, [this] {
        // Next and previous count only while enabled; repeat needs only to be checked. The
        // kLessonExit at the end of the chain stands for "no choice" here, and the test below
        // keeps the dialog open for it.
        result_ = next_->isChecked() && next_->isEnabled()           ? kLessonNext
                  : previous_->isChecked() && previous_->isEnabled() ? kLessonPrevious
                  : repeat_->isChecked()                             ? kLessonRepeat
                                                                     : kLessonExit;
        if (result_ == kLessonExit) return;  // nothing chosen yet
        accept();
    });
    // Closing the dialog by Escape or its title bar gives the same answer without this handler,
    // because result_ starts as kLessonExit.
    connect(exit_, &QPushButton::clicked, this, [this] {
        result_ = kLessonExit;
        reject();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exit_);
    buttons->addWidget(continue_);

    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addSpacing(8);
    all->addWidget(group);
    all->addStretch(1);
    all->addLayout(buttons);
    setFixedSize(460, view.finished ? 340 : 320);
    if (pre && pre->isEnabled() && pre->isVisible())
        pre->setFocus(Qt::OtherFocusReason);
    else
        continue_->setFocus(Qt::OtherFocusReason);
}

// Maps a result code to its radio button, or to null for any other code such as kLessonExit. The
// button may be hidden or disabled, so callers have to check that themselves.
QRadioButton* TEndTutorLesson::Choice(int result) const {
    switch (result) {
        case kLessonNext:
            return next_;
        case kLessonRepeat:
            return repeat_;
        case kLessonPrevious:
            return previous_;
        default:
            return nullptr;
    }
}

// ---- the lesson introduction ----

TTutorLessonIntro::TTutorLessonIntro(LessonIntroView view,
                                     std::function<std::optional<LessonIntroView>()> changeCourse,
                                     QWidget* parent)
    : QDialog(parent), view_(std::move(view)), changeCourse_(std::move(changeCourse)) {
    setObjectName("TTutorLessonIntro");
    setModal(true);
    auto* all = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(Picture("tutor_face", this), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    header_ = new QLabel(this);
    header_->setObjectName("Label_Header");
    title_ = new QLabel(this);
    title_->setObjectName("Label_Title");
    QFont big = title_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    title_->setFont(big);
    title_->setWordWrap(true);
    description_ = new QLabel(this);
    description_->setObjectName("Label_Description");
    description_->setTextFormat(Qt::RichText);
    description_->setWordWrap(true);
    // With this on, QLabel would open links itself and not emit linkActivated, so the check in the
    // handler below would be bypassed.
    description_->setOpenExternalLinks(false);
    description_->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                          Qt::LinksAccessibleByKeyboard);
    description_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    connect(description_, &QLabel::linkActivated, this, [this](const QString& link) {
        // Only web and mail addresses are opened, whatever the lesson text holds.
        if (auto url = SafeLinkTarget(link.toStdString())) {
            // A callback set by the owner takes the link; otherwise the desktop's default program
            // opens it.
            if (openLink)
                openLink(*url);
            else
                QDesktopServices::openUrl(QUrl(Q(*url)));
        }
    });
    texts->addWidget(header_);
    texts->addWidget(title_);
    texts->addWidget(description_, 1);
    top->addLayout(texts, 1);
    all->addLayout(top, 1);

    bottom_ = new QWidget(this);
    auto* b = new QHBoxLayout(bottom_);
    b->setContentsMargins(0, 0, 0, 0);
    number_ = new QLabel(bottom_);
    number_->setObjectName("Label_Number");
    // A fixed minimum keeps the slider from shifting when the number goes from one digit to two.
    number_->setMinimumWidth(28);
    number_->setAlignment(Qt::AlignCenter);
    QFont bold = number_->font();
    bold.setBold(true);
    number_->setFont(bold);
    slider_ = new QSlider(Qt::Horizontal, bottom_);
    slider_->setObjectName("TrackBar_Lesson");
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setPageStep(1);
    change_ = new QPushButton(Q(view_.changeCourse), bottom_);
    change_->setObjectName("Button_ChangeTutor");
    start_ = new QPushButton(Q(view_.close), bottom_);
    start_->setObjectName("Button_Start");
    start_->setDefault(true);
    b->addWidget(number_);
    b->addWidget(slider_, 1);
    b->addWidget(change_);
    b->addWidget(start_);
    all->addWidget(bottom_);

    // Connected before the range and value are set further down, so those calls may already run
    // ShowLesson. All the labels and bottom_ must therefore exist by this point.
    connect(slider_, &QSlider::valueChanged, this, [this](int k) { ShowLesson(k); });
    connect(start_, &QPushButton::clicked, this, &QDialog::accept);
    connect(change_, &QPushButton::clicked, this, [this] {
        if (!changeCourse_) return;
        // An empty result means that no new course was taken, and the current view stays as it is.
        if (auto v = changeCourse_()) {
            view_ = std::move(*v);
            // Without the block, a shorter course would first show a wrong page: with the slider
            // at 9 and a new course of 5 pages, setRange moves the value to 5 and would signal it
            // before the wanted lesson is set. The explicit ShowLesson afterwards updates the
            // labels once.
            slider_->blockSignals(true);
            slider_->setRange(1, std::max<int>(1, int(view_.pages.size())));
            slider_->setValue(view_.lesson);
            slider_->blockSignals(false);
            ShowLesson(view_.lesson);
        }
    });
    setWindowTitle(Q(view_.caption));
    // A view without pages still gets the valid range 1 to 1.
    slider_->setRange(1, std::max<int>(1, int(view_.pages.size())));
    slider_->setValue(view_.lesson);
    slider_->setEnabled(view_.choice && view_.pages.size() > 1);
    change_->setEnabled(view_.choice && bool(changeCourse_));
    setMinimumWidth(520);
    resize(520, 200);
    // Called explicitly because setValue emits nothing when the value is unchanged. It follows the
    // resize so that the height is fitted to the final width.
    ShowLesson(view_.lesson);
    start_->setFocus(Qt::OtherFocusReason);
}

// Lesson numbers count from 1 and are clamped to the pages: with 5 pages, 0 shows the first and 7
// shows pages[4]. Without pages it returns early, leaving the labels and lesson_ untouched.
void TTutorLessonIntro::ShowLesson(int k) {
    if (view_.pages.empty()) return;
    k = std::clamp(k, 1, int(view_.pages.size()));
    lesson_ = k;
    const LessonPage& p = view_.pages[size_t(k - 1)];
    header_->setText(Q(p.header));
    title_->setText(Q(p.title));
    description_->setText(Q(p.html));
    number_->setText(QString::number(k));
    FitHeight();
}

// Wrapped labels have no fixed height, so they are asked for the height at an estimated column
// width: a dialog 520 wide gives 520 - 64 - 40 = 416. The width stays as it is and the height
// never goes below 200. Since this runs for every lesson shown, the window can also shrink again.
void TTutorLessonIntro::FitHeight() {
    // Grows to the text: title, description and the bottom row, with a margin.
    const int w = std::max(200, width() - 64 - 40);
    const int h = title_->heightForWidth(w) + header_->sizeHint().height() +
                  description_->heightForWidth(w) + bottom_->sizeHint().height() + 15 + 30;
    resize(width(), std::max(200, h));
}

// ---- the flow's dialogs ----

int QtTutorDialogs::ShowLessonEnd(const LessonEndView& view) {
    TEndTutorLesson d(view, parent);
    // Has to be set before exec, which returns only once the dialog is closed.
    d.readMore = readMore;
    d.exec();
    return d.Result();
}

int QtTutorDialogs::ShowLessonIntro(const LessonIntroView& view,
                                    const std::function<std::optional<LessonIntroView>()>& change) {
    TTutorLessonIntro d(view, change, parent);
    d.exec();
    // The lesson last shown is returned however the dialog was closed; accept and reject are not
    // told apart.
    return d.Lesson();
}

}  // namespace vl
