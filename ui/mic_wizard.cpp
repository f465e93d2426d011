/*
 * Walks the user through setting up a microphone, one page at a time, from capture level to clap
 * sensitivity. The constructor builds the pages in order, loads the stored values into the
 * controls and only then connects the handlers that write the record and pass changes to the
 * microphone hooks. Next and Back move through the stack and restart listening in another mode
 * around the last page. The pitch, level and clap methods are fed from outside while the dialog
 * runs and only change what it displays. RunMicrophoneWizard brackets the modal run with starting
 * and stopping the microphone.
 */
#include "ui/mic_wizard.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/texts.h"
#include "music/names.h"
#include "settings/settings_views.h"
#include "ui/settings_texts.h"

namespace vl {

namespace {

QString Tx(int n) {
    return QString::fromStdString(InterfaceText(n));
}

// Hands the new page's layout back through body, so the caller can append its own rows under the
// title and text. The page has no parent yet; adding it to the stack gives it an owner.
QWidget* TextPage(int title, int text, QVBoxLayout*& body) {
    auto* page = new QWidget;
    body = new QVBoxLayout(page);
    auto* heading = new QLabel(Tx(title));
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    heading->setFont(f);
    heading->setObjectName("Label_Title");
    auto* words = new QLabel(Tx(text));
    words->setWordWrap(true);
    body->addWidget(heading);
    body->addWidget(words);
    return page;
}

QLabel* ToneLabel() {
    auto* l = new QLabel("-");
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 2.2);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(90);
    return l;
}

}  // namespace

// The order of the addWidget calls on pages_ fixes the page numbers. Next and Back treat index
// kWizardPageCount - 1 as the clap page, so that page has to stay last and the constant has to
// match the number of pages added. Any hook in mic may be empty; each is tested before it is
// called.
TMicrophoneWizard::TMicrophoneWizard(SettingsRecord& record, WizardMicrophone mic,
                                     const QStringList& transpositions, QWidget* parent)
    : QDialog(parent), record_(record), mic_(std::move(mic)) {
    setObjectName("TMicrophoneWizard");
    setWindowTitle(Tx(settxt::kWizardCaption));
    pages_ = new QStackedWidget;
    QVBoxLayout* body = nullptr;

    // Tab_welcome
    pages_->addWidget(TextPage(settxt::kWizardWelcomeTitle, settxt::kWizardWelcome, body));
    body->addStretch(1);

    // Tab_Winmix: the level bar and the capture level.
    pages_->addWidget(TextPage(settxt::kWizardLevelTitle, settxt::kWizardLevel, body));
    auto* captureRow = new QHBoxLayout;
    capture_ = new QSlider(Qt::Horizontal);
    capture_->setObjectName("TrackBar_CaptureLevel");
    capture_->setRange(0, 100);
    uint16_t level = 0;
    const bool haveCapture = mic_.getCaptureLevel && mic_.getCaptureLevel(level);
    // Scales the 16-bit level to percent, rounding down: 32768 * 100 / 65535 gives 50. The product
    // is computed as int, so even 65535 * 100 fits. The slider is set before its handler is
    // connected, so opening the wizard does not write the level back.
    capture_->setValue(level * 100 / 65535);
    capture_->setEnabled(haveCapture);
    connect(capture_, &QSlider::valueChanged, this, [this](int v) {
        // The reverse scaling: position 50 becomes 32767 and position 100 becomes the full 65535.
        if (mic_.setCaptureLevel) mic_.setCaptureLevel(uint16_t(v * 65535 / 100));
    });
    auto* captureLabel = new QLabel(Tx(settxt::kWizardCaptureLevel));
    captureRow->addWidget(captureLabel);
    captureRow->addWidget(capture_, 1);
    body->addLayout(captureRow);
    // Without a capture control there is nothing to set here.
    capture_->setVisible(haveCapture);
    captureLabel->setVisible(haveCapture);
    auto* soundSettings = new QPushButton(Tx(settxt::kWizardSoundSettings));
    soundSettings->setObjectName("Button1");
    // Hidden when the desktop has no sound settings program.
    soundSettings->setVisible(bool(mic_.openSoundSettings));
    connect(soundSettings, &QPushButton::clicked, this, [this] {
        if (mic_.openSoundSettings) mic_.openSoundSettings();
    });
    body->addWidget(soundSettings, 0, Qt::AlignLeft);
    body->addStretch(1);

    // Tab_sound: a sung tone and the pitch sensitivity.
    pages_->addWidget(TextPage(settxt::kWizardToneTitle, settxt::kWizardTone, body));
    tones_[0] = ToneLabel();
    tones_[0]->setObjectName("Label6");
    frequency_ = new QLabel;
    frequency_->setObjectName("Label7");
    frequency_->setAlignment(Qt::AlignCenter);
    body->addWidget(tones_[0]);
    body->addWidget(frequency_);
    auto* pitchRow = new QHBoxLayout;
    pitch_ = new QSlider(Qt::Horizontal);
    pitch_->setObjectName("TrackBar2");
    pitch_->setRange(0, 6);
    pitch_->setTickPosition(QSlider::TicksBelow);
    pitchRow->addWidget(new QLabel(Tx(settxt::kWizardHighSensitivity)));
    pitchRow->addWidget(pitch_, 1);
    pitchRow->addWidget(new QLabel(Tx(settxt::kWizardLowSensitivity)));
    body->addLayout(pitchRow);
    body->addStretch(1);

    // Tab_soundharmonics
    pages_->addWidget(TextPage(settxt::kWizardHarmonicsTitle, settxt::kWizardHarmonics, body));
    tones_[1] = ToneLabel();
    tones_[1]->setObjectName("Label10");
    body->addWidget(tones_[1]);
    harmonics_ = new QComboBox;
    harmonics_->setObjectName("ComboBox1");
    harmonics_->addItems(
        {Tx(settxt::kHarmonicsOddEven), Tx(settxt::kHarmonicsOdd), Tx(settxt::kHarmonicsEven)});
    body->addWidget(harmonics_);
    auto* refRow = new QHBoxLayout;
    reference_ = new QSlider(Qt::Horizontal);
    reference_->setObjectName("TrackBar1");
    // The slider works in tenths of a hertz, since it holds whole numbers only: 4405 stands for
    // 440.5 Hz. The same unit goes into the record, while the microphone hook receives hertz.
    reference_->setRange(4300, 4500);
    auto* refValue = new QLabel;
    refRow->addWidget(new QLabel(Tx(settxt::kWizardReference)));
    refRow->addWidget(reference_, 1);
    refRow->addWidget(refValue);
    connect(reference_, &QSlider::valueChanged, refValue,
            [refValue](int v) { refValue->setText(QString::number(v / 10.0, 'f', 1) + " Hz"); });
    body->addLayout(refRow);
    body->addStretch(1);

    // TabSheet1: transposing
    pages_->addWidget(TextPage(settxt::kWizardTransposeTitle, settxt::kWizardTranspose, body));
    tones_[2] = ToneLabel();
    tones_[2]->setObjectName("Label14");
    body->addWidget(tones_[2]);
    auto* form = new QGridLayout;
    transposition_ = new QComboBox;
    transposition_->setObjectName("ComboBox2");
    transposition_->addItems(transpositions);
    micTransposition_ = new QSpinBox;
    micTransposition_->setObjectName("UpDown20");
    micTransposition_->setRange(-36, 36);
    form->addWidget(new QLabel(Tx(settxt::kWizardInstrumentTransposition)), 0, 0);
    form->addWidget(transposition_, 0, 1);
    form->addWidget(new QLabel(Tx(settxt::kWizardMicTransposition)), 1, 0);
    form->addWidget(micTransposition_, 1, 1);
    body->addLayout(form);
    body->addStretch(1);

    // Tab_rhythm: claps and the eight markers.
    pages_->addWidget(TextPage(settxt::kWizardClapTitle, settxt::kWizardClap, body));
    auto* markers = new QHBoxLayout;
    for (int i = 0; i < kClapMarkerCount; ++i) {
        auto* m = new QFrame;
        m->setObjectName(QString("Shape%1").arg(i + 1));
        m->setFixedSize(30, 30);
        m->setFrameShape(QFrame::Box);
        // A child frame does not fill its background by itself; without this the Window colour set
        // in PaintMarkers would not show.
        m->setAutoFillBackground(true);
        markers->addWidget(m);
        markers_[size_t(i)] = m;
    }
    markers->addStretch(1);
    body->addLayout(markers);
    auto* clapRow = new QHBoxLayout;
    clap_ = new QSlider(Qt::Horizontal);
    clap_->setObjectName("TrackBar3");
    clap_->setRange(0, 9);
    clap_->setTickPosition(QSlider::TicksBelow);
    clapRow->addWidget(new QLabel(Tx(settxt::kWizardHighSensitivity)));
    clapRow->addWidget(clap_, 1);
    clapRow->addWidget(new QLabel(Tx(settxt::kWizardLowSensitivity)));
    body->addLayout(clapRow);
    body->addStretch(1);
    // Needs all markers to exist, as PaintMarkers goes through the whole array.
    PaintMarkers();

    // The level bar beside the pages, the buttons below.
    level_ = new QProgressBar;
    level_->setObjectName("ProgressBar1");
    level_->setOrientation(Qt::Vertical);
    level_->setRange(0, 80);
    level_->setTextVisible(false);
    level_->setValue(0);
    auto* top = new QHBoxLayout;
    top->addWidget(pages_, 1);
    top->addWidget(level_);
    step_ = new QLabel;
    step_->setObjectName("Label19");
    back_ = new QPushButton("< &" + Tx(settxt::kBack));
    back_->setObjectName("Button_Back");
    next_ = new QPushButton;
    next_->setObjectName("Button_Next");
    next_->setDefault(true);
    auto* cancel = new QPushButton(Tx(settxt::kCancel));
    cancel->setObjectName("Button_Cancel");
    connect(back_, &QPushButton::clicked, this, [this] { Back(); });
    connect(next_, &QPushButton::clicked, this, [this] { Next(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(step_);
    buttons->addStretch(1);
    buttons->addWidget(back_);
    buttons->addWidget(next_);
    buttons->addWidget(cancel);
    // Installing the layout on the dialog and adding the rows to it makes the dialog the parent of
    // the widgets created above without one, so they are destroyed with it.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    // The stored values, the sliders loaded before they may act.
    ready_ = false;
    const MicSettingsView m = ReadMicView(record_);
    // The sliders run from high sensitivity on the left to low on the right, so the stored number
    // is mirrored: a pitch sensitivity of 4 puts the slider at 2. SensitivityChanged mirrors it
    // back with the same 6 and 9, which must equal the upper ends of the slider ranges.
    pitch_->setValue(6 - m.pitchSensitivity);
    clap_->setValue(9 - m.clapSensitivity);
    ready_ = true;
    harmonics_->setCurrentIndex(m.harmonicChoice);
    reference_->setValue(m.referencePitchTenths);
    // The list runs downwards from +12, so index and value are mirrored around 12: a stored 0
    // selects entry 12, a stored 12 entry 0 and a stored -12 entry 24. The clamp keeps values
    // beyond the list on its first or last entry, and the inner max keeps the upper bound from
    // going below 0 when the list is empty.
    transposition_->setCurrentIndex(std::clamp(12 - int(record_.Get(setting::kTransposition)), 0,
                                               std::max(0, transposition_->count() - 1)));
    micTransposition_->setValue(record_.Get(setting::kMicTransposition));
    connect(pitch_, &QSlider::valueChanged, this, [this] { SensitivityChanged(); });
    connect(clap_, &QSlider::valueChanged, this, [this] { SensitivityChanged(); });
    connect(harmonics_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A combo box reports -1 when it has no current entry; that is not a choice to store.
        if (i < 0) return;
        record_.Set(setting::kHarmonics, int16_t(i));
        if (mic_.setHarmonics) mic_.setHarmonics(i);
    });
    connect(reference_, &QSlider::valueChanged, this, [this](int v) {
        record_.Set(setting::kReferencePitch, int16_t(v));
        if (mic_.setReferencePitch) mic_.setReferencePitch(v / 10.0);
    });
    connect(transposition_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // Inverse of the mapping used when loading: entry 10 stores 2, entry 14 stores -2.
        if (i >= 0) record_.Set(setting::kTransposition, int8_t(12 - i));
    });
    connect(micTransposition_, &QSpinBox::valueChanged, this,
            [this](int v) { record_.Set(setting::kMicTransposition, int16_t(v)); });
    pages_->setCurrentIndex(0);
    // Gives the Next button and the step label their first texts; both were created empty.
    UpdateButtons();
    resize(520, 360);
}

TMicrophoneWizard::~TMicrophoneWizard() = default;

int TMicrophoneWizard::PageIndex() const {
    return pages_->currentIndex();
}

// Serves both sliders, because the hook takes clap and pitch sensitivity together. When isOpen is
// set and reports a closed microphone, neither the record nor the microphone is changed; an empty
// isOpen counts as open.
void TMicrophoneWizard::SensitivityChanged() {
    if (!ready_ || (mic_.isOpen && !mic_.isOpen())) return;
    const int pitch = 6 - pitch_->value();
    const int clap = 9 - clap_->value();
    record_.Set(setting::kPitchSensitivity, uint8_t(pitch));
    record_.Set(setting::kClapSensitivity, uint8_t(clap));
    if (mic_.setSensitivity)
        mic_.setSensitivity(clap, pitch, record_.On(setting::kLargeAnalysisWindow));
}

void TMicrophoneWizard::Next() {
    const int page = PageIndex();
    // On the last page the button reads Finish and ends the dialog as accepted, which
    // RunMicrophoneWizard takes as completion.
    if (page == kWizardPageCount - 1) {
        accept();
        return;
    }
    pages_->setCurrentIndex(page + 1);
    // Tests the page being entered, not the one being left. The microphone is stopped first so
    // that it starts afresh in the other mode.
    if (page + 1 == kWizardPageCount - 1) {
        // The clap page listens for claps.
        if (mic_.stop) mic_.stop();
        if (mic_.start) mic_.start(21);
    }
    UpdateButtons();
}

void TMicrophoneWizard::Back() {
    const int page = PageIndex();
    if (page == 0) return;
    // Leaving the clap page returns to the mode RunMicrophoneWizard started with, which the tone
    // pages use. Moves between other pages leave the microphone running.
    if (page == kWizardPageCount - 1) {
        if (mic_.stop) mic_.stop();
        if (mic_.start) mic_.start(20);
    }
    pages_->setCurrentIndex(page - 1);
    UpdateButtons();
}

// Must run after every page change, since it reads the current index from the stack.
void TMicrophoneWizard::UpdateButtons() {
    const int page = PageIndex();
    back_->setEnabled(page > 0);
    next_->setText(page == kWizardPageCount - 1 ? Tx(settxt::kFinish)
                                                : "&" + Tx(settxt::kNext) + " >");
    // Pages count from 0 inside and from 1 for the user, so the first page shows as step 1.
    step_->setText(QString::fromStdString(
        FormatText(InterfaceText(settxt::kWizardStep), {page + 1, kWizardPageCount})));
}

// A note of 0 or below means no tone: the name becomes a dash and the frequency is cleared. The
// name goes to the labels of all three tone pages at once, so whichever page is turned to already
// shows the latest tone.
void TMicrophoneWizard::ShowWizardPitch(int note, int cents, double frequency) {
    (void)cents;
    QString name = "-";
    if (note <= 0) {
        frequency_->clear();
    } else {
        name = QString::fromStdString(ToneNameWithOctave(note, true));
        frequency_->setText(
            QString::fromStdString(FormatText(InterfaceText(settxt::kWizardFrequency),
                                              {QString::number(frequency, 'f', 1).toStdString()})));
    }
    for (QLabel* l : tones_)
        l->setText(name);
}

// Reading the first label is enough, as ShowWizardPitch gives them all the same text.
QString TMicrophoneWizard::ToneShown() const {
    return tones_[0]->text();
}

void TMicrophoneWizard::AdvanceClapMarker() {
    clapStep_ = NextClapStep(clapStep_);
    PaintMarkers();
}

// Repaints every marker, so the one lit before goes dark in the same pass. If clapStep_ is not a
// marker index, none is lit.
void TMicrophoneWizard::PaintMarkers() {
    for (int i = 0; i < kClapMarkerCount; ++i) {
        QPalette p = markers_[size_t(i)]->palette();
        p.setColor(QPalette::Window, i == clapStep_
                                         ? QColor(QRgb(kClapMarkerLit))
                                         : palette().color(QPalette::Inactive, QPalette::Mid));
        markers_[size_t(i)]->setPalette(p);
    }
}

void TMicrophoneWizard::ShowLevel(int level) {
    // QProgressBar ignores a value outside its range, so without the clamp a level of 95 would
    // leave the bar at its old height instead of full. The bounds match the range set in the
    // constructor.
    level_->setValue(std::clamp(level, 0, 80));
}

void TMicrophoneWizard::done(int r) {
    QDialog::done(r);
}

// Runs the wizard modally and returns whether it was finished. The done flag is set only on
// finishing; after a cancel it keeps its previous value. The microphone is stopped either way, in
// whichever mode the last page left it. Next and Back use the hooks the wizard was built with, so
// mic should drive the same microphone.
bool RunMicrophoneWizard(TMicrophoneWizard& wizard, SettingsRecord& record,
                         const WizardMicrophone& mic) {
    if (mic.start) mic.start(20);
    const bool finished = wizard.exec() == QDialog::Accepted;
    if (finished) record.SetOn(setting::kMicWizardDone, true);
    if (mic.stop) mic.stop();
    return finished;
}

}  // namespace vl
