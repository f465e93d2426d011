/*
 * Builds the start menu: training modes on the left, exercise tiles on the right and a board that
 * shows either the scrolling welcome text or a description of the item under the mouse or focus.
 * ApplyTexts fills the captions and the welcome lines, and ShowMenu then reads the program state
 * and starts the scrolling. The chosen mode decides which tiles are shown and enabled, and the
 * pressed tile decides whether Begin is enabled. The outside world is reached through callbacks,
 * which supply the state and receive the choices.
 */
#include "ui/exercise_menu.h"

#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <filesystem>

#include "base/texts.h"
#include "ui/art.h"
#include "ui/exercise_window_qt.h"
#include "ui/panel_widgets.h"
#include "ui/ui_texts.h"

namespace vl {

namespace t = uitxt;

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The texts on the board are wrapped to kBoardW - 40 = 257 pixels, which leaves 20 on each side.
constexpr int kBoardW = 297, kBoardH = 177;
constexpr int kExerciseOrder[] = {3, 2, 1, 5};  // top to bottom
// Indexed by n - 1, so this names exercises 1, 2, 3 and 5. A tile needs true here and a place in
// kExerciseOrder: tiles start hidden, and StackExerciseButtons shows just those that have both.
constexpr bool kExerciseShown[12] = {true,  true,  true,  false, true,  false,
                                     false, false, false, false, false, false};
// Indexed by the exercise number itself, unlike the table above. A 0 means no description; Hover
// then shows an empty one.
constexpr int kDescriptionText[13] = {
    0, t::kDescription1, t::kDescription2, t::kDescription3, 0, t::kDescription5, 0, 0, 0, 0, 0, 0,
    0};

}  // namespace

// PaintBox_InfoBoard.
class ExerciseMenu::Board : public QWidget {
  public:
    explicit Board(ExerciseMenu* menu) : QWidget(menu), menu_(menu) {
        setObjectName("PaintBox_InfoBoard");
        setFixedSize(kBoardW, kBoardH);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // An exception must not travel through Qt's event handling, so a failed drawing ends here
        // with a short note on the board.
        try {
            menu_->PaintBoard(p, size());
        } catch (const std::exception&) {
            p.drawText(rect(), Qt::AlignCenter, "Error drawing hint");
        }
    }

  private:
    ExerciseMenu* menu_;
};

ExerciseMenu::ExerciseMenu(QWidget* parent) : QWidget(parent) {
    setObjectName("TMenuDialog");
    // The art must be ready before the first ArtIcon call below.
    InitArt();
    setFocusPolicy(Qt::NoFocus);
    // The menu also filters its own events. It has no tag property, so entering it counts as
    // hovering over nothing.
    installEventFilter(this);
    setMouseTracking(true);

    modeLabel_ = new QLabel(this);
    modeLabel_->setObjectName("Label_TrainingMode");
    areaLabel_ = new QLabel(this);
    areaLabel_->setObjectName("Label_ExerciseArea");
    for (QLabel* l : {modeLabel_, areaLabel_}) {
        QFont f = l->font();
        f.setPointSize(14);
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet("color: white; background: transparent;");
    }

    modePanel_ = new QWidget(this);
    modePanel_->setObjectName("Panel_TrainingMode");
    const char* modeNames[5] = {"RadioButton_StandardTutor", "RadioButton_JazzTutor",
                                "RadioButton_OtherTutor", "RadioButton_CustomExSetup",
                                "RadioButton_LoadExSetup"};
    for (int i = 0; i < 5; ++i) {
        auto* r = new QRadioButton(modePanel_);
        r->setObjectName(modeNames[i]);
        // Hover and PaintBoard tell the items apart by this tag alone: 0 is nothing and 1 to 12
        // are exercises, so the mode tags must lie outside that range.
        r->setProperty("tag", menu_mode::kStandardCourse + i);
        r->setGeometry(4, i * 32, 300, 28);
        r->installEventFilter(this);
        r->setStyleSheet(
            "QRadioButton { color: #1A2F48; spacing: 8px; }"
            "QRadioButton:disabled { color: #9AA8B6; }");
        const int tag = menu_mode::kStandardCourse + i;
        // The signal is clicked and not toggled, so the setChecked calls in RefreshMenu do not
        // report a choice the user never made.
        connect(r, &QRadioButton::clicked, this, [this, tag] { ModeClicked(tag); });
        modes_[size_t(i)] = r;
    }
    modePanel_->setFixedSize(330, 5 * 32);
    openCourse_ = new QToolButton(modePanel_);
    openCourse_->setObjectName("SpeedButton1");
    openCourse_->setIcon(ArtIcon("act_tutor_open"));
    openCourse_->setAutoRaise(true);
    openCourse_->setGeometry(304, 2 * 32, 26, 26);
    connect(openCourse_, &QToolButton::clicked, this, [this] {
        if (openCourse) openCourse();
    });
    loadSetup_ = new QToolButton(modePanel_);
    loadSetup_->setObjectName("SpeedButton2");
    loadSetup_->setIcon(ArtIcon("act_open"));
    loadSetup_->setAutoRaise(true);
    loadSetup_->setGeometry(304, 4 * 32, 26, 26);
    connect(loadSetup_, &QToolButton::clicked, this, [this] {
        if (loadSetup) loadSetup();
    });

    areaPanel_ = new QWidget(this);
    areaPanel_->setObjectName("Panel_ExerciseArea");
    const char* buttonNames[12] = {"SpeedButton10", "SpeedButton9",  "SpeedButton5",
                                   "SpeedButton8",  "SpeedButton11", "SpeedButton7",
                                   "SpeedButton14", "SpeedButton12", "SpeedButton6",
                                   "SpeedButton13", "SpeedButton3",  "SpeedButton4"};
    for (int n = 1; n <= 12; ++n) {
        auto* b = new QToolButton(areaPanel_);
        b->setObjectName(buttonNames[n - 1]);
        b->setProperty("tag", n);
        // The tiles are checkable but not exclusive among themselves; ExerciseClicked releases the
        // others.
        b->setCheckable(true);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(ArtIcon(ExerciseMenuPicture(n)));
        b->setIconSize(QSize(48, 48));
        b->setFixedSize(230, 88);
        // Keyboard focus is needed for two things in eventFilter: FocusIn shows the description,
        // and Enter begins the exercise.
        b->setFocusPolicy(Qt::StrongFocus);
        b->setCursor(Qt::PointingHandCursor);
        b->installEventFilter(this);
        QFont f = b->font();
        f.setBold(true);
        b->setFont(f);
        b->setStyleSheet(
            "QToolButton { border: 1px solid transparent; border-radius: 10px; color: #1A2F48; "
            "background: transparent; padding-top: 4px; }"
            "QToolButton:hover { border-color: #9FB3C8; background: rgba(255,255,255,0.7); }"
            "QToolButton:checked { border: 2px solid #3A7BD5; background: #E3EEFA; }"
            "QToolButton:focus { border: 1px dotted #3A7BD5; }"
            "QToolButton:checked:focus { border: 2px solid #3A7BD5; }"
            "QToolButton:disabled { color: #9AA8B6; }");
        b->hide();
        connect(b, &QToolButton::clicked, this, [this, n] { ExerciseClicked(n); });
        exerciseButtons_[size_t(n - 1)] = b;
    }

    board_ = new Board(this);
    board_->installEventFilter(this);

    helpLink_ = new QLabel(this);
    helpLink_->setObjectName("Label_WhatExerciseToChoose");
    helpLink_->setTextInteractionFlags(Qt::TextBrowserInteraction);
    helpLink_->setFocusPolicy(Qt::StrongFocus);
    connect(helpLink_, &QLabel::linkActivated, this, [this] {
        if (help) help();
    });
    helpLink_->hide();
    productLink_ = new QLabel(this);
    productLink_->setObjectName("LabelProductSuite");
    productLink_->hide();

    begin_ = new QPushButton(this);
    begin_->setObjectName("Button_Begin");
    begin_->setDefault(true);
    begin_->setAutoDefault(true);
    begin_->setMinimumSize(100, 28);
    begin_->setStyleSheet(
        "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5CC26A, "
        "stop:1 #2E8B3E); color: white; font-weight: bold; border: 1px solid #1F5E2A; "
        "border-radius: 6px; padding: 4px 18px; }"
        "QPushButton:hover { background: #3FA34D; }"
        "QPushButton:focus { border: 2px solid #24476B; }"
        "QPushButton:disabled { background: #C8D0D8; border-color: #A8B4C0; color: #F4F6F8; }");
    // The switching test is repeated at the click because the enabled state of the button dates
    // from the last UpdateBegin and may be out of date.
    connect(begin_, &QPushButton::clicked, this, [this] {
        const int n = PressedExercise();
        if (n > 0 && begin && !(switching && switching())) begin(n);
    });

    scroller_.setInterval(100);
    // Each tick, ten a second, moves the text and checks whether the help link may appear. The
    // timer stops itself when Tick reports that there is nothing more to scroll.
    connect(&scroller_, &QTimer::timeout, this, [this] {
        if (!scroll_.Tick()) scroller_.stop();
        helpLink_->setVisible(scroll_.IntroOver() && hoverTag_ == 0);
        board_->update();
    });
    // The page picture is 674 by 476; the shadow adds 11 pixels on the right and 14 below.
    setMinimumSize(674 + 11, 476 + 14);
}

ExerciseMenu::~ExerciseMenu() {
    scroller_.stop();
}

// ---- texts and the welcome board ---------------------------------------------------------

void ExerciseMenu::ApplyTexts() {
    // Set greeting before this runs, since the welcome text is built from it here. The call can be
    // repeated when the interface texts change.
    modeLabel_->setText(Q(InterfaceText(t::kTrainingMode)));
    areaLabel_->setText(Q(InterfaceText(t::kExerciseArea)));
    // The widths are kept for paintEvent, which lengthens the tabs behind the labels to fit them.
    w1_ = QFontMetrics(modeLabel_->font()).horizontalAdvance(modeLabel_->text());
    w2_ = QFontMetrics(areaLabel_->font()).horizontalAdvance(areaLabel_->text());
    for (QLabel* l : {modeLabel_, areaLabel_})
        l->adjustSize();
    begin_->setText(Q(InterfaceText(t::kBegin)));
    begin_->setAccessibleName(Q(InterfaceText(t::kBegin)).remove('&'));
    // The address is a mere placeholder that makes the text a link; activating it calls help.
    // Escaping keeps a '<' or '&' in the text from being read as markup.
    helpLink_->setText(QString("<a href=\"help\" style=\"color:#2F6DB5\">%1</a>")
                           .arg(Q(InterfaceText(t::kWhatToChoose)).toHtmlEscaped()));
    helpLink_->setAccessibleName(Q(InterfaceText(t::kWhatToChoose)));
    helpLink_->adjustSize();
    productLink_->setText(Q(InterfaceText(t::kProductSuite)));
    openCourse_->setToolTip(Q(InterfaceText(t::kOpenOtherCourse)));
    openCourse_->setAccessibleName(Q(InterfaceText(t::kOpenOtherCourse)));
    loadSetup_->setToolTip(Q(InterfaceText(t::kLoadOtherSetup)));
    loadSetup_->setAccessibleName(Q(InterfaceText(t::kLoadOtherSetup)));
    static constexpr int kExerciseText[13] = {0,        t::kEx1,  t::kEx2, t::kEx3, t::kEx4,
                                              t::kEx5,  t::kEx6,  t::kEx7, t::kEx8, t::kEx9,
                                              t::kEx10, t::kEx11, t::kEx12};
    for (int n = 1; n <= 12; ++n) {
        QToolButton* b = exerciseButtons_[size_t(n - 1)];
        const QString caption = Q(CaptionPart(InterfaceText(kExerciseText[n])));
        // The button keeps the '&' for its access key, while the accessible name goes without it.
        b->setText(caption);
        b->setAccessibleName(QString(caption).remove('&'));
    }
    BuildWelcomeText();
    // This comes last because the texts of the modes depend on the program state and are set
    // there.
    RefreshMenu();
}

void ExerciseMenu::BuildWelcomeText() {
    std::vector<std::string> paragraphs;
    // The ten texts that follow the heading's number are the paragraphs, in order.
    for (int n = t::kWelcomeHeading + 1; n <= t::kWelcomeHeading + 10; ++n)
        paragraphs.push_back(InterfaceText(n));
    QFont f = font();
    QFontMetrics fm(f);
    std::string heading = InterfaceText(t::kWelcomeHeading);
    if (!greeting.empty()) heading += " " + greeting;
    // The vl:: is needed: inside this method the plain name would find the method itself and not
    // the free function.
    welcome_ = vl::BuildWelcomeText(heading, paragraphs, kBoardW - 40, [&fm](const std::string& s) {
        return fm.horizontalAdvance(Q(s));
    });
    // A negative value means that no end of the introduction was found. The last line with text
    // then serves: for the lines "A", "", "B", "" that is index 2. If all are empty it stays 0.
    if (welcome_.lastIntroLine < 0) {
        welcome_.lastIntroLine = 0;
        for (int i = int(welcome_.lines.size()) - 1; i >= 0; --i)
            if (!welcome_.lines[size_t(i)].empty()) {
                welcome_.lastIntroLine = i;
                break;
            }
    }
}

void ExerciseMenu::StartWelcome() {
    QFont bold = font();
    bold.setBold(true);
    // The first two lines are painted bold and the rest normal, so the taller of the two fonts
    // sets the spacing for both.
    const int h = std::max(QFontMetrics(font()).height(), QFontMetrics(bold).height());
    scroll_.Start(kBoardH, welcome_.lastIntroLine, h);
    scroller_.setProperty("tag", 1);
    if (scroll_.running) scroller_.start();
    helpLink_->setVisible(scroll_.IntroOver() && hoverTag_ == 0);
    board_->update();
}

// The position in scroll_ is kept, so Hover can resume the text where it stopped.
void ExerciseMenu::StopScrolling() {
    scroller_.stop();
    scroll_.running = false;
}

void ExerciseMenu::PaintBoard(QPainter& p, const QSize& size) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    PaintArt(p, "board", QRectF(0, 0, size.width(), size.height()));
    // The clip keeps lines that scroll in or out from being drawn over the edge of the board
    // picture.
    p.setClipRect(QRect(1, 8, size.width() - 2, size.height() - 9));
    QFont normal = font();
    QFont bold = normal;
    bold.setBold(true);
    p.setPen(QColor(0x1A, 0x2F, 0x48));
    const int lh = scroll_.lineHeight;
    if (hoverTag_ != 0) {
        const bool exercise = hoverTag_ >= 1 && hoverTag_ <= 12;
        const char* picture = exercise                             ? ExerciseMenuPicture(hoverTag_)
                              : hoverTag_ <= menu_mode::kOwnCourse ? "menu_tutor"
                                                                   : "menu_setup";
        PaintArt(p, picture, QRectF(20, hoverTag_ == 7 ? 6 : 10, 55, 55));
        p.setFont(bold);
        QString name = exercise ? exerciseButtons_[size_t(hoverTag_ - 1)]->text()
                                : modes_[size_t(hoverTag_ - menu_mode::kStandardCourse)]->text();
        // drawText expects the baseline, so the ascent is added to turn the top of a line into it.
        // The name is taken from the button and may therefore be shortened as it is there.
        p.drawText(20, 68 + QFontMetrics(bold).ascent() - 4, name.remove('&'));
        p.setFont(normal);
        int y = 84;
        for (const std::string& line : hoverLines_) {
            p.drawText(20, y + QFontMetrics(normal).ascent(), Q(line));
            y += lh;
        }
        return;
    }
    // A text that was halted before the introduction ended is not drawn; after the introduction it
    // stays on the board even when it stands still.
    if (!scroll_.running && !scroll_.IntroOver()) return;
    int y = scroll_.lineOffset;
    // Lines before firstLine have scrolled out. The first one drawn stands at lineOffset and the
    // others follow: with an offset of 4 and a line height of 16 they start from 4, 20 and 36.
    for (size_t i = size_t(scroll_.firstLine); i < welcome_.lines.size(); ++i) {
        if (y > size.height()) break;
        p.setFont(i < 2 ? bold : normal);
        p.drawText(20, y + QFontMetrics(p.font()).ascent() + 10, Q(welcome_.lines[i]));
        y += lh;
    }
}

void ExerciseMenu::Hover(int tag) {
    // Mouse and focus can report the same item one after the other; the text is not wrapped again
    // for that.
    if (tag == hoverTag_) return;
    try {
        hoverTag_ = tag;
        hoverLines_.clear();
        if (tag != 0) {
            // The description takes the place of the welcome text, which pauses meanwhile.
            StopScrolling();
            int text = 0;
            if (tag >= 1 && tag <= 12)
                text = kDescriptionText[tag];
            else if (tag <= menu_mode::kOwnCourse)
                text = t::kTutorDescription;
            else
                text =
                    tag == menu_mode::kCustomSetup ? t::kCustomDescription : t::kSavedDescription;
            QFontMetrics fm(font());
            hoverLines_ =
                WrapParagraph(text ? InterfaceText(text) : std::string(), kBoardW - 40,
                              [&fm](const std::string& s) { return fm.horizontalAdvance(Q(s)); });
        } else if (!scroll_.IntroOver() && !scroller_.isActive() && isVisible()) {
            // Back on nothing, the text goes on from where it paused, but just while the
            // introduction is unfinished and the menu is visible. After that it stays still.
            scroll_.running = true;
            scroller_.start();
        }
        helpLink_->setVisible(scroll_.IntroOver() && hoverTag_ == 0);
        board_->update();
    } catch (const std::exception&) {
        // A failed hover leaves the board as it was.
    }
}

bool ExerciseMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter || event->type() == QEvent::FocusIn) {
        const QVariant tag = watched->property("tag");
        // Tiles and modes carry a tag; the board and the menu do not and so clear the description.
        Hover(tag.isValid() ? tag.toInt() : 0);
    } else if (event->type() == QEvent::Leave && watched != this) {
        // Leaving the menu itself is ignored, so the board keeps what it shows when the mouse
        // moves out of it.
        Hover(0);
    } else if (event->type() == QEvent::KeyPress) {
        // Enter on an exercise tile chooses it and begins.
        auto* k = static_cast<QKeyEvent*>(event);
        auto* tile = qobject_cast<QToolButton*>(watched);
        // Both Enter keys count. Radio buttons pass through this filter too, but the cast gives
        // null for them and their keys go on as usual. A held key is ignored, so it cannot begin
        // twice.
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (tile && enter && watched->property("tag").isValid() && !k->isAutoRepeat() &&
            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
            // A click on a checked tile would release it, hence the test. The click runs
            // ExerciseClicked at once, so the state of Begin is already up to date in the next
            // line.
            if (tile->isEnabled() && !tile->isChecked()) tile->click();
            if (tile->isChecked() && begin_->isEnabled()) begin_->click();
            // The key is used up here, even if nothing could begin, so that it does not reach the
            // default button as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ExerciseMenu::hideEvent(QHideEvent* event) {
    // Leaving the menu stops the scrolling; past the end it starts again from the top.
    scroller_.stop();
    // Just the timer is stopped here; the position stays unless the text has run past its last
    // line.
    if (scroll_.firstLine >= int(welcome_.lines.size())) scroll_.firstLine = 0;
    QWidget::hideEvent(event);
}

// ---- training modes and exercises ---------------------------------------------------------

void ExerciseMenu::RefreshMenu() {
    // Without a state callback the menu works with the default values of MenuState.
    const MenuState s = state ? state() : MenuState{};
    // The lesson counts are kept because CourseCovers needs them after later clicks, when the
    // state is not read again.
    courseLessons_ = s.courseLessons;
    auto elided = [](QRadioButton* r, const QString& text) {
        // The 20 pixels are kept free for the round mark, so of the 300 pixels of a mode 280
        // remain for its text.
        return QFontMetrics(r->font()).elidedText(text, Qt::ElideRight, r->width() - 20);
    };
    // The order must match modes 0 to 2, since currentCourse is compared with the same index.
    const std::optional<std::string>* courses[3] = {&s.standardCourse, &s.jazzCourse, &s.ownCourse};
    for (int i = 0; i < 3; ++i) {
        QRadioButton* r = modes_[size_t(i)];
        // A user who may not open courses can still choose the current one, if it is present.
        const bool usable = s.tutorAvailable && courses[i]->has_value() &&
                            (s.mayOpenCourses || s.currentCourse == i);
        r->setEnabled(usable);
        // "Not installed" only when the course file is missing; an installed course that
        // cannot be chosen now keeps its title.
        if (i < 2)
            r->setText(elided(r, courses[i]->has_value()
                                     ? Q(**courses[i])
                                     : Q(InterfaceText(i == 0 ? t::kStandardCourseMissing
                                                              : t::kJazzCourseMissing))));
        else
            r->setText(elided(r, Q(FormatText(InterfaceText(t::kOwnCourse),
                                              {"\"" + courses[i]->value_or("") + "\""}))));
    }
    modes_[2]->setVisible(s.ownCourse.has_value());
    // isVisibleTo is used and not isVisible, because the menu may be refreshed while it is hidden,
    // when isVisible would be false for all of its children.
    openCourse_->setVisible(s.mayOpenCourses && s.tutorAvailable && modes_[2]->isVisibleTo(this));
    modes_[3]->setText(elided(modes_[3], Q(InterfaceText(t::kCustomSetup))));
    modes_[3]->setEnabled(s.mayEditSetups);
    // Just the file name is shown, without its folders.
    const QString setupName = Q(std::filesystem::path(s.lastSetup).filename().string());
    modes_[4]->setText(elided(modes_[4], Q(FormatText(InterfaceText(t::kSavedSetup),
                                                      {"\"" + setupName.toStdString() + "\""}))));
    modes_[4]->setVisible(s.lastSetupNamed && s.lastSetupExists);
    modes_[4]->setEnabled(s.mayEditSetups);
    loadSetup_->setVisible(s.mayEditSetups);

    // Visible modes stacked without gaps.
    int row = 0;
    for (int i = 0; i < 5; ++i)
        if (modes_[size_t(i)]->isVisibleTo(modePanel_)) {
            // Without an own course, modes 0, 1, 3 and 4 stand at 0, 32, 64 and 96. The course
            // button moves with mode 2; the setup button sits beside mode 4, or beside mode 3
            // while mode 4 is hidden.
            modes_[size_t(i)]->move(4, row * 32);
            if (i == 2) openCourse_->move(304, row * 32);
            if (i == 4 || (i == 3 && !modes_[4]->isVisibleTo(modePanel_)))
                loadSetup_->move(304, row * 32);
            ++row;
        }

    // The mode to preselect.
    modeIndex_ = -1;
    // The first match wins: the course last in use, the named setup, a customized setup, then the
    // first mode that is enabled and visible. If none fits, the index stays -1 and no exercise is
    // offered. With tutorWasOn set, currentCourse must be a valid index into modes_.
    if (s.tutorWasOn && modes_[size_t(s.currentCourse)]->isEnabled())
        modeIndex_ = s.currentCourse;
    else if (s.lastSetupNamed && modes_[4]->isVisibleTo(modePanel_) && modes_[4]->isEnabled())
        modeIndex_ = 4;
    else if (modes_[3]->isEnabled())
        modeIndex_ = 3;
    else
        for (int i = 0; i < 5; ++i)
            if (modes_[size_t(i)]->isEnabled() && modes_[size_t(i)]->isVisibleTo(modePanel_)) {
                modeIndex_ = i;
                break;
            }
    for (int i = 0; i < 5; ++i)
        modes_[size_t(i)]->setChecked(i == modeIndex_);

    // This needs modeIndex_ from above, and the visibility test for the last exercise below needs
    // its result.
    StackExerciseButtons();
    for (int n = 1; n <= 12; ++n)
        exerciseButtons_[size_t(n - 1)]->setChecked(false);
    if (s.lastExercise >= 1 && s.lastExercise <= 12 &&
        exerciseButtons_[size_t(s.lastExercise - 1)]->isVisibleTo(areaPanel_))
        exerciseButtons_[size_t(s.lastExercise - 1)]->setChecked(true);
    // The last exercise may be one that the preselected mode does not offer; this call then picks
    // another.
    SetCourseLessons();
}

// False for setups and when no mode is chosen, so callers must test those modes themselves. n must
// be 1 to 12, as it is used as an index unchecked.
bool ExerciseMenu::CourseCovers(int n) const {
    return modeIndex_ >= 0 && modeIndex_ < 3 &&
           courseLessons_[size_t(modeIndex_)][size_t(n - 1)] > 0;
}

void ExerciseMenu::StackExerciseButtons() {
    // The visible buttons stacked in their order, without gaps. An exercise the window cannot
    // run yet is shown only when the chosen course has lessons for it (they cannot be begun).
    int y = 0;
    for (int n : kExerciseOrder) {
        QToolButton* b = exerciseButtons_[size_t(n - 1)];
        // With no exerciseAvailable callback, each exercise counts as runnable.
        const bool runnable = !exerciseAvailable || exerciseAvailable(n);
        const bool shown = kExerciseShown[n - 1] && (runnable || CourseCovers(n));
        b->setVisible(shown);
        if (shown) {
            // Hidden tiles take no space: with 3, 2 and 1 shown they stand at 0, 88 and 176, and
            // without 2 the tile of 1 moves up to 88.
            b->move(0, y);
            y += 88;
        }
    }
    // The panel keeps the height of one tile even when none is shown.
    areaPanel_->setFixedSize(230, std::max(88, y));
}

void ExerciseMenu::SetCourseLessons() {
    // The mode may have changed since the last call, and with it the tiles that a course brings
    // in.
    StackExerciseButtons();
    for (int n = 1; n <= 12; ++n) {
        QToolButton* b = exerciseButtons_[size_t(n - 1)];
        const bool runnable = !exerciseAvailable || exerciseAvailable(n);
        // A course offers the exercises it has lessons for; customized and saved setups allow
        // every exercise; nothing chosen, none.
        const bool course = modeIndex_ >= 0 && modeIndex_ < 3;
        const bool covered = CourseCovers(n);
        b->setEnabled((modeIndex_ >= 3 || covered) && runnable);
        // The missing lesson is named first, even if the exercise cannot be run either.
        b->setToolTip(course && !covered ? Q(InterfaceText(t::kNotInCourse))
                      : !runnable        ? Q(InterfaceText(t::kNotYetPlayable))
                                         : QString());
    }
    // A pressed tile that the new mode does not allow is released, and the first allowed one from
    // the top is pressed. If there is none, all stay released and Begin is disabled.
    if (PressedExercise() == 0 || !exerciseButtons_[size_t(PressedExercise() - 1)]->isEnabled()) {
        for (QToolButton* b : exerciseButtons_)
            b->setChecked(false);
        for (int n : kExerciseOrder)
            if (exerciseButtons_[size_t(n - 1)]->isEnabled() &&
                exerciseButtons_[size_t(n - 1)]->isVisibleTo(areaPanel_)) {
                exerciseButtons_[size_t(n - 1)]->setChecked(true);
                break;
            }
    }
    UpdateBegin();
}

void ExerciseMenu::ModeClicked(int tag) {
    // The index is set before the callback, so whatever the callback asks of the menu already sees
    // the new mode. The tiles follow afterwards, using the lesson counts in courseLessons_.
    modeIndex_ = tag - menu_mode::kStandardCourse;
    if (modeChosen) modeChosen(tag);
    SetCourseLessons();
}

// The clicked tile itself is left as the click set it: a second click releases it, and Begin is
// disabled.
void ExerciseMenu::ExerciseClicked(int n) {
    // One group that allows none pressed.
    for (int k = 1; k <= 12; ++k)
        if (k != n) exerciseButtons_[size_t(k - 1)]->setChecked(false);
    UpdateBegin();
}

void ExerciseMenu::UpdateBegin() {
    const int n = PressedExercise();
    // This is a snapshot: nothing here notices when switching ends, so the method must be called
    // again afterwards.
    begin_->setEnabled(n > 0 && exerciseButtons_[size_t(n - 1)]->isEnabled() &&
                       !(switching && switching()));
}

// Returns the tag of the checked mode, not its index, and 0 if none is checked.
int ExerciseMenu::ChosenMode() const {
    for (int i = 0; i < 5; ++i)
        if (modes_[size_t(i)]->isChecked()) return menu_mode::kStandardCourse + i;
    return 0;
}

// Returns 0 when no tile is pressed, which is why exercise numbers start at 1.
int ExerciseMenu::PressedExercise() const {
    for (int n = 1; n <= 12; ++n)
        if (exerciseButtons_[size_t(n - 1)]->isChecked()) return n;
    return 0;
}

void ExerciseMenu::PressExercise(int n) {
    if (n < 1 || n > 12) return;
    // setChecked sends no clicked signal, so the work of a click is called by hand.
    exerciseButtons_[size_t(n - 1)]->setChecked(true);
    ExerciseClicked(n);
}

void ExerciseMenu::ShowMenu() {
    // The tiles must be up to date before the focus below is given to the pressed one.
    RefreshMenu();
    // The menu is shown while the kernel is still switching; Begin follows once it is done.
    QTimer::singleShot(0, this, [this] { UpdateBegin(); });
    StartWelcome();
    if (QToolButton* b =
            PressedExercise() ? exerciseButtons_[size_t(PressedExercise() - 1)] : nullptr)
        b->setFocus(Qt::OtherFocusReason);
}

// ---- layout and painting ------------------------------------------------------------------

void ExerciseMenu::Layout() {
    // The page with its shadow is centred, and in a smaller window it stays at the top left
    // corner. A width of 885 gives (885 - 685) / 2 = 100. All positions below are offsets within
    // the page picture, so they must change together with it.
    x0_ = std::max(0, (width() - 674 - 11) / 2);
    y0_ = std::max(0, (height() - 476 - 14) / 2);
    modeLabel_->move(x0_ + 47, y0_ + 24);
    areaLabel_->move(x0_ + 409, y0_ + 24);
    modePanel_->move(x0_ + 45, y0_ + 51);
    areaPanel_->move(x0_ + 405, y0_ + 54);
    board_->move(x0_ + 34, y0_ + 250);
    helpLink_->move(x0_ + 54, y0_ + 403);
    begin_->move(x0_ + 547, y0_ + 438);
    productLink_->move(x0_ + 31, y0_ + 445);
}

void ExerciseMenu::resizeEvent(QResizeEvent*) {
    Layout();
}

void ExerciseMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Painted from back to front: background, shadows, page picture, then the tab pieces. The page
    // has to cover the inner ends of the shadows, which start 8 pixels in from its corner.
    TileBackground(p, this, "bg_main");
    p.setRenderHint(QPainter::Antialiasing);
    // Shadows to the right and below.
    QLinearGradient right(x0_ + 674, 0, x0_ + 685, 0);
    right.setColorAt(0, QColor(0, 0, 0, 60));
    right.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRect(x0_ + 674, y0_ + 8, 11, 476), right);
    QLinearGradient below(0, y0_ + 476, 0, y0_ + 490);
    below.setColorAt(0, QColor(0, 0, 0, 60));
    below.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRect(x0_ + 8, y0_ + 476, 674, 14), below);
    PaintArt(p, "welcome", QRectF(x0_, y0_, 674, 476));
    // The tabs behind the panel labels grow with long labels: an extension piece ends 12
    // pixels after the label.
    if (47 + w1_ + 12 > 185)
        PaintArt(p, "tab_extension", QRectF(x0_ + 47 + w1_ + 12 - 100, y0_ + 23, 100, 26));
    // The tab in the picture ends at 547, enough for labels up to 126 pixels wide. A label of 150
    // needs 409 + 150 + 12 = 571, so the piece of 100 pixels covers 471 to 571.
    if (409 + w2_ + 12 > 547)
        PaintArt(p, "tab_extension", QRectF(x0_ + 409 + w2_ + 12 - 100, y0_ + 23, 100, 26));
}

}  // namespace vl
