/*
 * Builds the settings page for rhythm exercises: toggle buttons with drawn time signatures and
 * note patterns, plus number and check boxes for the remaining options. The values live in rules_,
 * not in the widgets: user input goes into rules_, and ShowRules copies the state of rules_ back
 * into the controls. LoadPage fills rules_ from a setup and must come before SavePage, which does
 * nothing while no rhythm exercise is loaded. ShowRules blocks signals while it sets values, so a
 * refresh can't be mistaken for user input. The icons are painted once while the controls are
 * built, whereas captions and hints are set again on a language change.
 */
#include "ui/rhythm_page.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "base/texts.h"
#include "display/music_glyphs.h"
#include "ui/exercise_window_qt.h"

namespace vl {

namespace {

// Interface texts of the page: "caption|hint".
constexpr int kTextSignatures = 1901;
constexpr int kTextNoteValues = 1902;
constexpr int kTextOptions = 1903;
constexpr int kTextBars = 1904;
constexpr int kTextTempo = 1905;
constexpr int kTextCorrections = 1906;
constexpr int kTextRests = 1907;
constexpr int kTextTies = 1908;
constexpr int kTextSwing = 1909;
constexpr int kTextEntryHint = 1910;  // hint of the note-value buttons

// Text and Hint take the two halves of the same numbered text, so one number such as kTextBars
// serves both the label and the tooltip of a control.
QString Text(int n, const char* fallback) {
    return QString::fromStdString(CaptionPart(InterfaceTextOr(n, fallback)));
}
QString Hint(int n, const char* fallback) {
    return QString::fromStdString(HintPart(InterfaceTextOr(n, fallback)));
}

// The rows of note-value buttons: plain values, dotted values, triplets, note groups.
constexpr int kEntryRows[4][5] = {
    {1, 2, 3, 4, 5},
    {11, 12, 13, 14, 0},
    {7, 8, 9, 10, 0},
    {16, 17, 18, 20, 23},
};
// The offered time signatures in the order of their bars.
constexpr int kSignatureOrder[] = {13, 2, 5, 3, 6, 4, 1, 7, 8};

constexpr QSize kEntryIcon(64, 40);
constexpr QSize kSignatureIcon(28, 40);

// Draws note pattern `entry` into a box of kEntryIcon's size: heads from the music font, stems,
// flags or beams, dots and the triplet figure.
void PaintEntry(QPainter& p, int entry) {
    // Positions below are in units of the 64 by 40 icon. Heads are centred on y 30 and stems run
    // from y 9 to y 29.
    const NoteValueEntry& e = NoteEntryNo(entry);
    const QColor ink(Qt::black);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const double headH = 8.0, headY = 30.0, stemTop = 9.0, gap = 14.0;
    // Notes stand 14 apart, and the last one adds 10 for its head. Two notes give 24, so the first
    // starts at (64 - 24) / 2 = 20 and the group is centred.
    const double width = (e.noteCount - 1) * gap + 10.0;
    const double x0 = (kEntryIcon.width() - width) / 2.0;
    // A beam needs at least two notes, all of them eighths or shorter. One longer note in the
    // group gives every short note its own flags instead.
    bool beamed = e.noteCount > 1;
    for (int i = 0; i < e.noteCount; ++i)
        beamed = beamed && e.notes[i].value >= kEighthNote;
    // Kept for each note because the beams, the dots and the triplet figure are placed from the
    // stems. A pattern may have at most four notes.
    std::array<double, 4> stemX{};
    for (int i = 0; i < e.noteCount; ++i) {
        const PatternNote& n = e.notes[i];
        const double x = x0 + i * gap;
        if (n.value == kWholeNote) {
            DrawSymbol(p, MusicSymbol::kWholeNote, QRectF(x - 1, headY - headH / 2, 13, headH),
                       true);
            // A whole note has no stem. The right edge of its head is stored instead, so that the
            // dot and the triplet figure still have a position to start from.
            stemX[i] = x + 12;
        } else {
            const MusicSymbol head =
                n.value == kHalfNote ? MusicSymbol::kVoidHead : MusicSymbol::kBlackHead;
            const double w = SymbolWidth(head, headH);
            DrawSymbol(p, head, QRectF(x, headY - headH / 2, w, headH));
            // The stem starts one unit inside the right edge of the head, so no gap shows between
            // the two.
            stemX[i] = x + w - 1.0;
            p.fillRect(QRectF(stemX[i], stemTop, 1.2, headY - stemTop - 1), ink);
            if (!beamed && n.value >= kEighthNote) {
                // Note values grow as the notes get shorter, so the distance from kQuarterNote is
                // the number of flags. Flags are stacked downwards from the stem top, 4.5 apart.
                for (int k = 0; k < n.value - kQuarterNote; ++k) {
                    const double fy = stemTop + k * 4.5;
                    QPainterPath flag;
                    flag.moveTo(stemX[i] + 0.6, fy);
                    // The first curve runs from the stem out to the tip 11 units below. The second
                    // returns to the stem 4 units below the start, which makes the flag thick at
                    // the stem and pointed at its end.
                    flag.cubicTo(stemX[i] + 1.5, fy + 4, stemX[i] + 7, fy + 5, stemX[i] + 5,
                                 fy + 11);
                    flag.cubicTo(stemX[i] + 5.5, fy + 6.5, stemX[i] + 3, fy + 5, stemX[i] + 0.6,
                                 fy + 4);
                    flag.closeSubpath();
                    p.fillPath(flag, ink);
                }
            }
        }
        if (n.modifier == kDottedNote)
            p.drawEllipse(QPointF(stemX[i] + (n.value == kWholeNote ? 3.5 : 4.0), headY), 1.5, 1.5);
    }
    if (beamed) {
        // The first note sets the number of beams for the whole group, and each beam runs from the
        // first stem to the last.
        const int beams = e.notes[0].value - kQuarterNote;
        // The 1.2 is the stem width. Without it the beams would stop at the left side of the last
        // stem.
        const double left = stemX[0], right = stemX[e.noteCount - 1] + 1.2;
        for (int k = 0; k < beams; ++k)
            p.fillRect(QRectF(left, stemTop + k * 4.0, right - left, 2.5), ink);
    }
    // The modifier of the first note decides for the whole pattern, so a triplet gets one figure,
    // centred between its outer stems.
    if (e.notes[0].modifier == kTripletNote) {
        QFont f = SerifFont(10);
        f.setItalic(true);
        p.setFont(f);
        p.setPen(ink);
        const double left = stemX[0], right = stemX[e.noteCount - 1] + 1.2;
        const QRectF label((left + right) / 2 - 6, -1, 12, 10);
        if (!beamed) {
            // Unbeamed triplets get a bracket around the figure.
            p.drawLine(QPointF(left, 6), QPointF(label.left() + 2, 6));
            p.drawLine(QPointF(label.right() - 2, 6), QPointF(right, 6));
            p.drawLine(QPointF(left, 6), QPointF(left, 8));
            p.drawLine(QPointF(right, 6), QPointF(right, 8));
        }
        p.drawText(label, Qt::AlignCenter, "3");
    }
}

// Numerator and denominator are centred in two boxes, each 19 high, that together fill nearly the
// whole height of 40.
void PaintSignature(QPainter& p, int signature) {
    const tTimeSignature& t = TimeSignatureNo(signature);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::black);
    p.setFont(SerifFont(17));
    QFont f = p.font();
    f.setBold(true);
    p.setFont(f);
    const int w = kSignatureIcon.width();
    p.drawText(QRectF(0, 1, w, 19), Qt::AlignCenter, QString::number(t.numerator));
    p.drawText(QRectF(0, 19, w, 19), Qt::AlignCenter, QString::number(t.denominator));
}

// An icon drawn at 1x and 2x, so it stays sharp on a screen that scales.
template <typename Paint>
QIcon DrawnIcon(QSize size, Paint paint) {
    QIcon icon;
    for (qreal dpr : {1.0, 2.0}) {
        // The pixmap is sized in device pixels. With the ratio set, the painter still works in
        // icon units, so one paint function serves both sizes: a 64 by 40 icon at 2.0 becomes 128
        // by 80 pixels.
        QPixmap pixmap(size * dpr);
        pixmap.setDevicePixelRatio(dpr);
        // A new pixmap has undefined content, so it has to be cleared before anything is drawn on
        // it.
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(p);
        // Painting must be finished before the icon takes the pixmap.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QToolButton* MakeToggle(QWidget* parent, const QIcon& icon, QSize size) {
    auto* b = new QToolButton(parent);
    b->setCheckable(true);
    b->setIcon(icon);
    b->setIconSize(size);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

}  // namespace

// The controls must exist before ApplyTexts sets their captions. The page stays disabled until
// LoadPage gets a rhythm exercise.
TRytmeOps::TRytmeOps(QWidget* parent) : QWidget(parent) {
    setObjectName("TRytmeOps");
    // A chosen value must stand out from one that can merely be chosen.
    setStyleSheet(
        "QToolButton { border: 1px solid #a8a8a8; border-radius: 3px; background: #fbfbfb;"
        " padding: 2px; }"
        "QToolButton:hover { border-color: #5b8fc7; }"
        "QToolButton:checked { background: #b9d5f2; border: 1px solid #2f6eb0; }"
        "QToolButton:disabled { background: #ececec; border-color: #cfcfcf; }");
    BuildControls();
    ApplyTexts();
    setEnabled(false);
}

void TRytmeOps::BuildControls() {
    auto* outer = new QVBoxLayout(this);

    signaturesCaption_ = new QLabel(this);
    outer->addWidget(signaturesCaption_);
    auto* signatures = new QHBoxLayout;
    signatures->setSpacing(3);
    for (int s : kSignatureOrder) {
        QToolButton* b =
            MakeToggle(this, DrawnIcon(kSignatureIcon, [s](QPainter& p) { PaintSignature(p, s); }),
                       kSignatureIcon);
        const tTimeSignature& t = TimeSignatureNo(s);
        b->setObjectName(QString("TimeSignature%1").arg(s));
        b->setAccessibleName(QString("%1/%2").arg(t.numerator).arg(t.denominator));
        b->setToolTip(b->accessibleName());
        // clicked comes from the user and not from setChecked, so ShowRules can't set this off.
        // The page is shown again because the choice kept in rules_ decides the checked and
        // enabled state of all buttons.
        connect(b, &QToolButton::clicked, this, [this, s](bool on) {
            rules_.SetTimeSignature(s, on);
            ShowRules();
        });
        // The array is indexed by signature number, not by position on the page, so
        // kSignatureOrder can be rearranged freely.
        signatureButtons_[s] = b;
        signatures->addWidget(b);
    }
    signatures->addStretch(1);
    outer->addLayout(signatures);

    valuesCaption_ = new QLabel(this);
    outer->addWidget(valuesCaption_);
    auto* values = new QGridLayout;
    values->setSpacing(3);
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) {
            const int e = kEntryRows[row][col];
            // A 0 leaves its grid cell empty, which keeps the rows aligned in columns.
            if (e == 0) continue;
            QToolButton* b = MakeToggle(
                this, DrawnIcon(kEntryIcon, [e](QPainter& p) { PaintEntry(p, e); }), kEntryIcon);
            b->setObjectName(QString("NoteEntry%1").arg(e));
            connect(b, &QToolButton::clicked, this, [this, e](bool on) {
                rules_.SetNoteEntry(e, on);
                ShowRules();
            });
            entryButtons_[e] = b;
            values->addWidget(b, row, col);
        }
    // The buttons use columns 0 to 4. The empty column 5 takes the spare width, so they stay
    // together at the left.
    values->setColumnStretch(5, 1);
    outer->addLayout(values);

    optionsCaption_ = new QLabel(this);
    outer->addWidget(optionsCaption_);
    auto* options = new QGridLayout;
    barsLabel_ = new QLabel(this);
    bars_ = new QSpinBox(this);
    bars_->setObjectName("Bars");
    tempoLabel_ = new QLabel(this);
    tempo_ = new QSpinBox(this);
    tempo_->setObjectName("Tempo");
    // The ranges are set before the signals are connected, as a limit that moves the initial value
    // would otherwise write it into rules_.
    tempo_->setRange(RhythmOptionsRules::kMinSpeed, RhythmOptionsRules::kMaxSpeed);
    tempo_->setSingleStep(RhythmOptionsRules::kSpeedStep);
    correctionsLabel_ = new QLabel(this);
    corrections_ = new QSpinBox(this);
    corrections_->setObjectName("Corrections");
    corrections_->setRange(tRhythmExSetup::kMinCorrections, tRhythmExSetup::kMaxCorrections);
    // The buddy lets the shortcut letter marked with & in a label move the focus to its spin box.
    barsLabel_->setBuddy(bars_);
    tempoLabel_->setBuddy(tempo_);
    correctionsLabel_->setBuddy(corrections_);
    rests_ = new QCheckBox(this);
    rests_->setObjectName("Rests");
    ties_ = new QCheckBox(this);
    ties_->setObjectName("Ties");
    swing_ = new QCheckBox(this);
    swing_->setObjectName("SwingEighths");
    options->addWidget(barsLabel_, 0, 0);
    options->addWidget(bars_, 0, 1);
    options->addWidget(rests_, 0, 3);
    options->addWidget(tempoLabel_, 1, 0);
    options->addWidget(tempo_, 1, 1);
    options->addWidget(ties_, 1, 3);
    options->addWidget(correctionsLabel_, 2, 0);
    options->addWidget(corrections_, 2, 1);
    options->addWidget(swing_, 2, 3);
    options->setColumnMinimumWidth(2, 24);
    options->setColumnStretch(4, 1);
    outer->addLayout(options);
    outer->addStretch(1);

    // valueChanged also comes from the arrows and the keyboard; ShowRules blocks it.
    connect(bars_, &QSpinBox::valueChanged, this, [this](int v) { rules_.SetBars(v); });
    connect(tempo_, &QSpinBox::valueChanged, this, [this](int v) { rules_.SetSpeed(v); });
    connect(corrections_, &QSpinBox::valueChanged, this,
            [this](int v) { rules_.SetCorrections(v); });
    connect(rests_, &QCheckBox::toggled, this, [this](bool on) { rules_.SetRests(on); });
    connect(ties_, &QCheckBox::toggled, this, [this](bool on) { rules_.SetTies(on); });
    // Swing shows the whole page again after the change, whereas rests and ties just pass their
    // value on.
    connect(swing_, &QCheckBox::clicked, this, [this](bool on) {
        rules_.SetSwingEighths(on);
        ShowRules();
    });
}

void TRytmeOps::ApplyTexts() {
    QFont bold = font();
    bold.setBold(true);
    for (QLabel* caption : {signaturesCaption_, valuesCaption_, optionsCaption_})
        caption->setFont(bold);
    signaturesCaption_->setText(Text(kTextSignatures, "Time signatures"));
    valuesCaption_->setText(Text(kTextNoteValues, "Note values"));
    optionsCaption_->setText(Text(kTextOptions, "Rhythm"));
    barsLabel_->setText(Text(kTextBars, "&Bars:"));
    bars_->setToolTip(Hint(kTextBars, "Number of bars of a rhythm"));
    tempoLabel_->setText(Text(kTextTempo, "&Tempo:"));
    tempo_->setToolTip(Hint(kTextTempo, "Starting tempo in beats per minute"));
    correctionsLabel_->setText(Text(kTextCorrections, "&Corrections:"));
    corrections_->setToolTip(Hint(kTextCorrections, "Number of corrections"));
    rests_->setText(Text(kTextRests, "&Rests"));
    ties_->setText(Text(kTextTies, "T&ies"));
    swing_->setText(Text(kTextSwing, "&Swing eighths"));
    const QString entryHint = Hint(kTextEntryHint, "Note values the rhythms are made of");
    // Entry numbers missing from kEntryRows, such as 6 or 15, have no button and are passed over.
    for (QToolButton* b : entryButtons_)
        if (b) b->setToolTip(entryHint);
}

void TRytmeOps::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) ApplyTexts();
    QWidget::changeEvent(event);
}

// Any other exercise disables the page and clears loaded_, which also keeps SavePage from writing
// the values of the exercise loaded before.
void TRytmeOps::LoadPage(const tExSetupV5& setup, int exercise) {
    // The range is tested first, so RecordKindOf is asked only about numbers from 1 to 12.
    loaded_ =
        exercise >= 1 && exercise <= 12 && RecordKindOf(exercise) == ExerciseRecordKind::Rhythm;
    setEnabled(loaded_);
    if (!loaded_) return;
    rules_.Load(setup.RhythmEx(exercise), exercise);
    const RhythmPageLayout& layout = rules_.Layout();
    // A smaller maximum can cut the value still shown from the previous exercise. If 8 bars were
    // shown and the new limit were 4, valueChanged would put 4 over the bars just loaded.
    // ShowRules sets the right value afterwards.
    const QSignalBlocker block(bars_);
    bars_->setRange(tRhythmExSetup::kMinBars, layout.maxBars);
    ties_->setVisible(layout.ties);
    correctionsLabel_->setVisible(layout.corrections);
    corrections_->setVisible(layout.corrections);
    ShowRules();
}

// Writes into the record of the exercise that rules_ was loaded with, so the caller need not name
// it.
void TRytmeOps::SavePage(tExSetupV5& setup) const {
    if (!loaded_) return;
    rules_.Save(setup.RhythmEx(rules_.Exercise()));
}

void TRytmeOps::ShowRules() {
    // Numbers without a button, such as 9 to 12, are skipped.
    for (int s = 1; s <= kTimeSignatureCount; ++s)
        if (QToolButton* b = signatureButtons_[s]) {
            const QSignalBlocker block(b);
            b->setChecked(rules_.TimeSignatureChosen(s));
            b->setEnabled(rules_.TimeSignatureEnabled(s));
        }
    for (int e = 1; e <= kNoteEntryCount; ++e)
        if (QToolButton* b = entryButtons_[e]) {
            const QSignalBlocker block(b);
            b->setChecked(rules_.NoteEntryChosen(e));
            b->setEnabled(rules_.NoteEntryEnabled(e));
        }
    // These blockers hold until the method returns. Without them each changed value would be
    // written back into rules_ while other controls still show old ones.
    const QSignalBlocker b1(bars_), b2(tempo_), b3(corrections_), b4(rests_), b5(ties_), b6(swing_);
    bars_->setValue(rules_.Bars());
    tempo_->setValue(rules_.Speed());
    corrections_->setValue(rules_.Corrections());
    rests_->setChecked(rules_.Rests());
    ties_->setChecked(rules_.Ties());
    swing_->setChecked(rules_.SwingEighths());
}

// Returns null both for a number out of range and for a signature the page doesn't offer, so
// callers must test the result.
QToolButton* TRytmeOps::TimeSignatureButton(int signature) const {
    return signature >= 1 && signature <= kTimeSignatureCount ? signatureButtons_[signature]
                                                              : nullptr;
}

QToolButton* TRytmeOps::NoteEntryButton(int entry) const {
    return entry >= 1 && entry <= kNoteEntryCount ? entryButtons_[entry] : nullptr;
}

}  // namespace vl
