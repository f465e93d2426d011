/*
 * Creates the child widgets of the exercise panel once and from then on only shows, hides and
 * places them. ShowViews turns a set of view flags into visibility, while ApplyLayout collects the
 * present sizes, tags and exercise state, has LayoutExercisePanel compute the rectangles and moves
 * the widgets into them. Answer buttons are added later, one at a time, and are numbered from 1.
 * Two things carry over between calls: the gap of the control buttons, which each new layout uses
 * again, and the tag on a mark shape, which tells the layout which answer button is marked.
 */
#include "ui/exercise_panel.h"

#include <QPainter>
#include <QResizeEvent>

#include "ui/art.h"

namespace vl {

namespace {

// Stands in for a display until the display widgets are embedded.
class PlaceholderDisplay : public QWidget {
  public:
    PlaceholderDisplay(const char* name, QWidget* parent) : QWidget(parent) {
        setObjectName(name);
        setAccessibleName(name);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x9F, 0xB3, 0xC8));
        p.setBrush(QColor(0xFF, 0xFF, 0xFF));
        // The pen is centred on the outline, so half a pixel is taken off each side to keep the
        // line inside the widget: a width of 100 gives an outline from 0.5 to 99.5.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
};

// The size and font set here are only a start: ApplyLayout gives the button its rectangle and
// SetButtonAB of the exercise window changes the caption and font size. The button stays hidden
// until ShowViews gets kButtonsAB.
QPushButton* MakeABButton(const char* name, const char* caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAccessibleName(caption);
    b->resize(183, 70);
    QFont f = b->font();
    f.setPixelSize(48);
    f.setBold(true);
    b->setFont(f);
    b->setFocusPolicy(Qt::StrongFocus);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        "QPushButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFFFFF, "
        "stop:1 #DCE6F0); border: 1px solid #8A9CB0; border-radius: 10px; color: #24476B; }"
        "QPushButton:hover { border-color: #3A7BD5; }"
        "QPushButton:pressed { background: #CADAEA; }"
        "QPushButton:focus { border: 2px solid #3A7BD5; }");
    b->hide();
    return b;
}

}  // namespace

// The widget pointers have no initial value in the class, so each must be set here. The children
// belong to the panel through Qt's parent link, and siblings created later lie above earlier ones,
// so the order of creation also decides what covers what.
ExercisePanel::ExercisePanel(QWidget* parent) : QWidget(parent) {
    setObjectName("Panel1");
    // The width set here is read below for the information line. Qt holds back the resize event of
    // a widget that has not been shown, so resizeEvent does not run before info_ exists.
    resize(693, 493);

    // The clap pad comes before the buttons (it is created first on the panel).
    clapPad_ = new tClapControl(this);
    clapPad_->setGeometry(8, 0, 50, 49);
    clapPad_->hide();

    info_ = new InfoPanel(this);
    info_->setGeometry(0, 0, width(), 49);
    // The pad lies on the information band, left of the icon.
    clapPad_->raise();

    for (int i = 0; i < 5; ++i) {
        auto* b = new ControlButton(i, this);
        b->setObjectName(QString("ControlButton%1").arg(i));
        // A provisional place at a fixed step (4, 162, 320 and so on); LayoutControls later goes
        // by the real button widths.
        b->move(4 + 158 * i, 50);
        controls_[size_t(i)] = b;
    }

    info2_ = new QLabel(this);
    info2_->setObjectName("Label_info2");
    info2_->hide();

    tip_ = new QToolButton(this);
    tip_->setObjectName("SpeedButton_tip");
    tip_->setIcon(ArtIcon("info_other"));
    tip_->setAutoRaise(true);
    tip_->hide();

    bars_ = new PlaceholderDisplay("PaintBox_Bars", this);
    bars_->hide();

    // A ShapeId is used directly as the index into this array, so the ids must stay in the range 0
    // to kShapeCount - 1.
    for (int i = 0; i < kShapeCount; ++i)
        shapes_[size_t(i)] = new HighlightShape(this);
    shapes_[size_t(ShapeId::Shape_correct)]->setObjectName("Shape_correct");
    shapes_[size_t(ShapeId::Shape_correct)]->SetColour(QColor(0x7C, 0xD3, 0x7C));
    shapes_[size_t(ShapeId::Shape_wrong)]->setObjectName("Shape_wrong");
    shapes_[size_t(ShapeId::Shape_wrong)]->SetColour(QColor(0xD6, 0x85, 0x85));
    shapes_[size_t(ShapeId::ShapeA)]->setObjectName("ShapeA");
    shapes_[size_t(ShapeId::ShapeA)]->SetColour(QColor(0x7C, 0xD3, 0x7C));
    shapes_[size_t(ShapeId::ShapeB)]->setObjectName("ShapeB");
    shapes_[size_t(ShapeId::ShapeB)]->SetColour(QColor(0xF4, 0xF4, 0x8A));

    buttonA_ = MakeABButton("ButtonA", "A", this);
    buttonB_ = MakeABButton("ButtonB", "B", this);

    staff_ = new SheetView(this);
    staff_->setObjectName("PaintBox_Staff");
    rhythm_ = new RhythmStaff(this);
    rhythm_->hide();
    staff2_ = new StaffFrameView(this);
    staff2_->setObjectName("PaintBox_Staff2");
    chordQuality_ = new ChordQualityPanel(this);
    guitar_ = new GuitarView(this);
    guitar_->setObjectName("Paintbox_Guitar");
    piano_ = new PianoView(this);
    piano_->setObjectName("PaintBox_Piano");
    // The accessible name is copied from the object name, so the object names have to be set
    // before this loop.
    for (QWidget* w :
         std::initializer_list<QWidget*>{staff_, staff2_, chordQuality_, guitar_, piano_}) {
        w->setAccessibleName(w->objectName());
        w->hide();
    }
    guitar_->setCursor(Qt::PointingHandCursor);
    piano_->setCursor(Qt::PointingHandCursor);
}

// Tags start at 1 and the vector at 0: with 12 buttons, tag 12 gives answers_[11], while 0 and 13
// give null. Callers use the null to ignore a tag without a button.
AnswerButton* ExercisePanel::Answer(int tag) const {
    return tag >= 1 && tag <= AnswerCount() ? answers_[size_t(tag - 1)] : nullptr;
}

// The tag is taken from the count before the button is stored, which keeps the rule that tag t
// sits at index t - 1. The new button stays hidden until ShowViews includes it in its count.
AnswerButton* ExercisePanel::AddAnswer() {
    auto* b = new AnswerButton(AnswerCount() + 1, this);
    b->setObjectName(QString("AnswerButton%1").arg(b->Tag()));
    b->hide();
    answers_.push_back(b);
    return b;
}

// Asks whether the widget would show if the panel did. With isVisible, every part would count as
// hidden while the panel itself is hidden, a request to hide one would be skipped, and the part
// would appear along with the panel.
void ExercisePanel::SetVisible(QWidget* w, bool on) {
    if (w->isVisibleTo(this) != on) w->setVisible(on);
}

void ExercisePanel::ShowViews(uint32_t f, int count) {
    // The exercises answered by clapping show their rhythm rows in the staff's place.
    rhythmMode_ = f & view::kClapPad;
    SetVisible(clapPad_, f & view::kClapPad);
    SetVisible(tip_, f & view::kTipButton);
    SetVisible(bars_, f & view::kBars);
    SetVisible(staff_, (f & view::kStaff) && !rhythmMode_);
    SetVisible(rhythm_, (f & view::kStaff) && rhythmMode_);
    SetVisible(staff2_, f & view::kStaff2);
    SetVisible(guitar_, f & view::kGuitar);
    SetVisible(piano_, f & view::kPiano);
    // The index starts at 0, so a count of 5 shows tags 1 to 5 and hides the rest. A count above
    // the number of existing buttons just shows them all.
    for (int i = 0; i < AnswerCount(); ++i)
        SetVisible(answers_[size_t(i)], (f & view::kAnswerButtons) && i < count);
    SetVisible(Shape(ShapeId::Shape_correct), f & view::kShapeCorrect);
    SetVisible(Shape(ShapeId::Shape_wrong), f & view::kShapeWrong);
    SetVisible(buttonA_, f & view::kButtonsAB);
    SetVisible(buttonB_, f & view::kButtonsAB);
    SetVisible(Shape(ShapeId::ShapeA), (f & view::kButtonsAB) && (f & view::kShapeA));
    SetVisible(Shape(ShapeId::ShapeB), (f & view::kButtonsAB) && (f & view::kShapeB));
    SetVisible(chordQuality_, f & view::kChordQuality);
    SetVisible(info2_, f & view::kInfo2);
    // Kept for the exercise window, which reads it to steer the keyboard focus and to work out the
    // key range.
    shown_ = f;
}

PanelLayoutResult ExercisePanel::ApplyLayout(const tExWinState& state) {
    PanelLayoutInput in;
    in.panelWidth = width();
    in.panelHeight = height();
    in.viewFlags = state.ViewFlags;
    // The loop further down indexes answers_ by the rectangles returned, so no more buttons may be
    // asked for than have been created.
    in.answerButtonCount = std::min(state.AnswerButtonCount, AnswerCount());
    in.answerButtonWidth = state.AnswerButtonWidth;
    in.clapPadShown = state.ViewFlags & view::kClapPad;
    in.clapPadWidth = clapPad_->width();
    in.infoIconShown = info_->Icon() != 0;
    in.staffTall = staff_->Sheet().IsGrand();
    in.guitarStrings = guitar_->Geometry().Tuning().StringCount;
    in.guitarBottomBorder = guitar_->Geometry().BottomEdgeBox.h;
    in.correctMarkButton = Shape(ShapeId::Shape_correct)->tag;
    in.wrongMarkButton = Shape(ShapeId::Shape_wrong)->tag;
    PanelLayoutResult r = LayoutExercisePanel(in);

    auto put = [](QWidget* w, const PanelRect& rect) {
        // A rectangle with neither width nor height means the part has no place in this layout;
        // the widget then keeps its old geometry.
        if (rect.w > 0 || rect.h > 0) w->setGeometry(rect.x, rect.y, rect.w, rect.h);
    };
    info_->setGeometry(0, 0, width(), 49);
    info_->Place(r.infoIconLeft, r.infoLabelLeft);
    put(info2_, r.info2);
    put(tip_, r.tipButton);
    put(bars_, r.bars);
    put(buttonA_, r.buttonA);
    put(buttonB_, r.buttonB);
    put(Shape(ShapeId::ShapeA), r.shapeA);
    put(Shape(ShapeId::ShapeB), r.shapeB);
    put(staff_, r.staff);
    // The rhythm rows share the staff's rectangle, since ShowViews shows at most one of the two.
    put(rhythm_, r.staff);
    put(staff2_, r.staff2);
    put(chordQuality_, r.chordQuality);
    put(guitar_, r.guitar);
    put(piano_, r.piano);
    for (size_t i = 0; i < r.answerButtons.size(); ++i)
        put(answers_[i], r.answerButtons[i]);
    if (r.shapeCorrect.w > 0) put(Shape(ShapeId::Shape_correct), r.shapeCorrect);
    if (r.shapeWrong.w > 0) put(Shape(ShapeId::Shape_wrong), r.shapeWrong);
    // The shapes lie behind what they mark.
    for (ShapeId s :
         {ShapeId::Shape_correct, ShapeId::Shape_wrong, ShapeId::ShapeA, ShapeId::ShapeB})
        Shape(s)->lower();
    LayoutControls(controlGap_);
    return r;
}

// The tag is stored even when no button has it, because ApplyLayout passes it on as the marked
// button; only the geometry is then left alone.
void ExercisePanel::PlaceShapeAround(ShapeId id, int tag) {
    HighlightShape* s = Shape(id);
    s->tag = tag;
    if (AnswerButton* b = Answer(tag)) {
        QRect g = b->geometry();
        PanelRect r = HighlightAround({g.x(), g.y(), g.width(), g.height()});
        s->setGeometry(r.x, r.y, r.w, r.h);
        s->lower();
    }
}

// Each button starts where the one before it ends plus the gap: with widths of 150 and a gap of 4
// the left edges are 4, 158, 312, 466 and 620. The gap is remembered so that ApplyLayout can
// repeat the row.
void ExercisePanel::LayoutControls(int gap) {
    controlGap_ = gap;
    int x = 4;
    for (ControlButton* b : controls_) {
        b->move(x, 50);
        x += b->width() + gap;
    }
}

void ExercisePanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    TileBackground(p, this, "bg_main");
}

void ExercisePanel::resizeEvent(QResizeEvent*) {
    // Only this line can be placed without the exercise's state, which the panel does not keep;
    // the rest is left to onResize.
    info_->setGeometry(0, 0, width(), 49);
    if (onResize) onResize();
}

}  // namespace vl
