/*
 * Runs a tapping test and turns it into one latency per input. Start asks the startClicks callback
 * for the moment of the first click, Tap stores each counted press as milliseconds from that
 * moment, and Finish, run by a single-shot timer, gives the collected times to CalibrateTaps and
 * writes the rounded offset into result_. The dialog makes no sound and reads no clock itself:
 * startClicks, stopClicks and moment come from its owner and should be set before Start. It edits
 * its own copy of the latencies, which the owner reads through Result.
 */
#include "ui/tap_latency_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/texts.h"
#include "ui/rhythm_staff.h"

namespace vl {

namespace {

constexpr int kTextCaption = 1012;
constexpr int kTextIntro = 1013;
constexpr int kTextStart = 1014;
constexpr int kTextMeasured = 1015;     // input, offset, spread, taps
// The name of input i is text 1016 + i, so these texts, kSourceFallbacks and the values of
// TapSource must keep the same order; i = 2 gives text 1018 with the fallback "MIDI".
constexpr int kTextSourceNames = 1016;  // 1016..1019 keyboard, mouse, MIDI, microphone
constexpr int kTextNothingMeasured = 1020;
constexpr int kTextReset = 1021;
constexpr int kTextTapHere = 1022;

QString T(int n, const char* fallback) {
    return QString::fromStdString(InterfaceTextOr(n, fallback));
}

const char* const kSourceFallbacks[kTapSourceCount] = {"Keyboard", "Mouse", "MIDI", "Microphone"};

QString SourceName(int i) {
    return T(kTextSourceNames + i, kSourceFallbacks[i]);
}

}  // namespace

TapLatencyDialog::TapLatencyDialog(const TapLatencies& current, QWidget* parent)
    : QDialog(parent), result_(current) {
    setObjectName("TapLatencyDialog");
    setWindowTitle(T(kTextCaption, "Tap latency"));
    auto* intro = new QLabel(T(kTextIntro, ""), this);
    intro->setWordWrap(true);
    source_ = new QComboBox(this);
    source_->setObjectName("TapLatencySource");
    for (int i = 0; i < kTapSourceCount; ++i)
        source_->addItem(SourceName(i));
    pad_ = new tClapControl(this);
    pad_->setFixedSize(50, 49);
    pad_->setToolTip(T(kTextTapHere, "Tap here"));
    // The callback is looked up at each tap, so it may be set after construction. Without it Tap
    // receives 0, which it takes as "now".
    pad_->onTap = [this](TapSource source, bool pressed, qint64 stampMs) {
        Tap(source, pressed, moment ? moment(stampMs) : 0);
    };
    start_ = new QPushButton(T(kTextStart, "Start"), this);
    start_->setObjectName("TapLatencyStart");
    reset_ = new QPushButton(T(kTextReset, "Reset"), this);
    values_ = new QLabel(this);
    values_->setTextFormat(Qt::PlainText);
    outcome_ = new QLabel(this);
    outcome_->setObjectName("TapLatencyOutcome");
    outcome_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* row = new QHBoxLayout;
    row->addWidget(source_, 1);
    row->addWidget(start_);
    row->addWidget(reset_);
    row->addWidget(pad_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(row);
    layout->addWidget(outcome_);
    layout->addWidget(values_);
    layout->addWidget(buttons);

    connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    connect(reset_, &QPushButton::clicked, this, [this] {
        result_.Set(Chosen(), 0);
        ShowValues();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Closing during a run drops the taps without measuring them; stopping the timer keeps Finish
    // from running on a closed dialog.
    connect(this, &QDialog::finished, this, [this] {
        finish_.stop();
        if (running_ && stopClicks) stopClicks();
        running_ = false;
    });
    finish_.setSingleShot(true);
    connect(&finish_, &QTimer::timeout, this, [this] { Finish(); });
    ShowValues();
}

// A combo box without a selection reports -1; the clamp turns that into the first input, so the
// cast stays in range.
TapSource TapLatencyDialog::Chosen() const {
    return static_cast<TapSource>(std::clamp(source_->currentIndex(), 0, kTapSourceCount - 1));
}

void TapLatencyDialog::Choose(TapSource source) {
    source_->setCurrentIndex(static_cast<int>(source));
}

// The input list is locked for the run because Finish stores the result under Chosen(), which must
// still be the input that was tapped. The timer runs 16 * 500 + 400 = 8400 ms.
void TapLatencyDialog::Start() {
    taps_.clear();
    firstClickNs_ = startClicks ? startClicks() : 0;
    running_ = true;
    start_->setEnabled(false);
    source_->setEnabled(false);
    outcome_->clear();
    if (Chosen() == TapSource::kMouse || Chosen() == TapSource::kKeyboard) pad_->setFocus();
    // The last click and a little more for a late tap.
    finish_.start(kClicks * kPeriodMs + 400);
}

void TapLatencyDialog::Tap(TapSource source, bool pressed, int64_t timeNs) {
    // The pad lights up outside a run too, and goes dark on release, so this comes before the
    // filter.
    pad_->SetLit(pressed);
    if (!running_ || !pressed || source != Chosen()) return;
    // The raw moment: the latency in use is not taken off what is being measured.
    const int64_t at = timeNs != 0 ? timeNs : (moment ? moment(0) : 0);
    // Nanoseconds become milliseconds: a tap 1,030,000,000 ns after the first click is stored as
    // 1030.0, and one before it is negative.
    taps_.push_back(double(at - firstClickNs_) / 1e6);
}

// The controls are released before the measuring, so a failed run can be started again.
bool TapLatencyDialog::Finish() {
    finish_.stop();
    if (running_ && stopClicks) stopClicks();
    running_ = false;
    start_->setEnabled(true);
    source_->setEnabled(true);
    try {
        last_ = CalibrateTaps(taps_, kTempo);
    } catch (const CalibrationError&) {
        // A failed run clears the last measurement but leaves the stored latency of the input as
        // it was.
        last_ = TapCalibration{};
        outcome_->setText(T(kTextNothingMeasured, "Not enough taps near the clicks."));
        return false;
    }
    result_.Set(Chosen(), int(std::lround(last_.offsetMs)));
    outcome_->setText(ResultText());
    ShowValues();
    return true;
}

QString TapLatencyDialog::ResultText() const {
    // Four values are passed in the order name, offset, spread, taps; the fallback text uses the
    // first three.
    const std::string format = InterfaceTextOr(kTextMeasured, "%s: %d ms late, spread %d ms");
    return QString::fromStdString(FormatText(
        format,
        {SourceName(static_cast<int>(Chosen())).toStdString(),
         static_cast<long long>(std::lround(last_.offsetMs)),
         static_cast<long long>(std::lround(last_.spreadMs)), static_cast<long long>(last_.used)}));
}

void TapLatencyDialog::ShowValues() {
    QStringList lines;
    for (int i = 0; i < kTapSourceCount; ++i)
        lines << QString("%1: %2 ms").arg(SourceName(i)).arg(result_.ms[size_t(i)]);
    values_->setText(lines.join("\n"));
}

}  // namespace vl
