/*
 * Builds the settings dialog with its five tabs and carries the settings between the widgets and a
 * SettingsDialogValues. The constructor makes the widgets, SetLists fills the lists, and Load then
 * selects in them, so SetLists has to come first. Values reads the widgets back over the copy that
 * Load kept; storing the result is left to the caller. Test sounds, device switching, the wizard
 * and the sync pass go out through optional callbacks. Learning a remote command and the sync pass
 * are states of the open dialog, and done ends both.
 */
#include "ui/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "base/texts.h"
#include "music/names.h"
#include "sound/midi_in.h"
#include "ui/settings_texts.h"

namespace vl {

namespace {

QString Tx(int n) {
    return QString::fromStdString(InterfaceText(n));
}

// Made without a parent: the layout it is added to hands it to the page, which then deletes it.
// Values set from outside are clamped to the range.
QSpinBox* Spin(int lo, int hi, int step = 1) {
    auto* s = new QSpinBox;
    s->setRange(lo, hi);
    s->setSingleStep(step);
    return s;
}

// A page whose rows keep their height: the space left over goes below them.
QFormLayout* FormPage(QWidget* page) {
    auto* outer = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch(1);
    return form;
}

QSlider* Slider(int lo, int hi) {
    auto* s = new QSlider(Qt::Horizontal);
    s->setRange(lo, hi);
    return s;
}

// A wave list: "none" first, then the media folder's files.
void FillWaves(QComboBox* c, const QStringList& waves) {
    // The file name is stored as the entry's data, and "none" has empty data. Reading the data
    // instead of the text keeps the translated word out of the settings.
    c->clear();
    c->addItem(Tx(settxt::kNone), QString());
    for (const QString& w : waves)
        c->addItem(w, w);
}

void SelectWave(QComboBox* c, const std::string& name) {
    const QString wave = QString::fromStdString(name);
    // The match ignores case, so a file whose name differs only in case is still found. An empty
    // name ends at entry 0, "none".
    int i = c->findData(wave, Qt::UserRole, Qt::MatchFixedString);
    // A stored sound that is not in the media folder stays the choice (it is not lost by OK).
    if (i < 0 && !wave.isEmpty()) {
        c->addItem(wave, wave);
        i = c->count() - 1;
    }
    c->setCurrentIndex(std::max(i, 0));
}

void SelectName(QComboBox* c, const std::string& name) {
    // Unlike a missing sound, a device name that is not in the list is not added: the entry
    // selected before stays, and Values will return that one.
    const int i = c->findText(QString::fromStdString(name), Qt::MatchFixedString);
    if (i >= 0) c->setCurrentIndex(i);
}

}  // namespace

QStringList TranspositionEntries() {
    QStringList out;
    // Row i stands for 12 - i semitones, so row 0 is +12, row 12 is no transposition and row 38 is
    // -26. The dialog handles the choice as an index, so another range or order would change what
    // a given index means.
    for (int s = 12; s >= -26; --s) {
        // The key s semitones from C, black keys with the usual flats (D-flat, E-flat, A-flat,
        // B-flat) and F-sharp.
        const int pc = ((s % 12) + 12) % 12;
        const int spelling = (pc == 1 || pc == 3 || pc == 8 || pc == 10) ? 1 : 0;
        const QString key = QString::fromStdString(LetterName(60 + pc, spelling));
        QString entry =
            (s > 0 ? QStringLiteral("+%1").arg(s) : QString::number(s)) + " (" + key + ")";
        // The instrument names lie around the base text number: +12 reads 12 texts before it and
        // -26 reads 26 after it. An empty text leaves the entry with the key alone.
        const QString who = Tx(settxt::kTranspositionInstruments - s);
        if (!who.isEmpty()) entry += " " + who;
        out << entry;
    }
    return out;
}

TProgramSettings::TProgramSettings(QWidget* parent) : QDialog(parent) {
    setObjectName("TProgramSettings");
    setWindowTitle(Tx(settxt::kSettingsCaption));
    tabs_ = new QTabWidget;
    // ShowPage and Page use the tab's position as the page number, so the order of these calls is
    // part of the interface.
    tabs_->addTab(EnvironmentPage(), Tx(settxt::kPageEnvironment));
    tabs_->addTab(DevicesPage(), Tx(settxt::kPageDevices));
    tabs_->addTab(InstrumentsPage(), Tx(settxt::kPageInstruments));
    tabs_->addTab(RemotePage(), Tx(settxt::kPageRemote));
    tabs_->addTab(MicrophonePage(), Tx(settxt::kPageMicrophone));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(Tx(settxt::kOk));
    buttons->button(QDialogButtonBox::Ok)->setObjectName("Button_OK");
    buttons->button(QDialogButtonBox::Cancel)->setText(Tx(settxt::kCancel));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("Button_Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    resize(720, 460);
}

QWidget* TProgramSettings::EnvironmentPage() {
    auto* page = new QWidget;
    auto* form = FormPage(page);
    language_ = new QListWidget;
    language_->setObjectName("ListBox_Language");
    language_->setMaximumHeight(110);
    form->addRow(Tx(settxt::kLanguage), language_);
    font_ = new QPushButton;
    font_->setObjectName("Button_Font");
    connect(font_, &QPushButton::clicked, this, [this] {
        // The choice is made on copies, so a cancelled font dialog leaves values_ as it was.
        QString name = QString::fromStdString(values_.fontName);
        int size = values_.fontSize, style = values_.fontStyle;
        bool ok = false;
        // When chooseFont is set it replaces Qt's own font dialog; it changes the three arguments
        // and returns true to accept them.
        if (chooseFont) {
            ok = chooseFont(name, size, style);
        } else {
            QFont f(name.isEmpty() ? font().family() : name, size);
            f.setBold(style & 1);
            f.setItalic(style & 2);
            const QFont chosen = QFontDialog::getFont(&ok, f, this);
            if (ok) {
                name = chosen.family();
                size = chosen.pointSize();
                style = (chosen.bold() ? 1 : 0) | (chosen.italic() ? 2 : 0) |
                        (chosen.underline() ? 4 : 0) | (chosen.strikeOut() ? 8 : 0);
            }
        }
        if (!ok) return;
        // The button shows only name and size, so the font is kept in values_, from where Values
        // returns it.
        values_.fontName = name.toStdString();
        values_.fontSize = size;
        values_.fontStyle = style;
        ShowFont();
    });
    form->addRow(CaptionText(Tx(settxt::kFont)), font_);
    spacing_ = Slider(0, 3);
    spacing_->setObjectName("TrackBar_RhythmSpacing");
    spacing_->setTickPosition(QSlider::TicksBelow);
    auto* spacingRow = new QHBoxLayout;
    spacingRow->addWidget(new QLabel(Tx(settxt::kSpacingProportional)));
    spacingRow->addWidget(spacing_, 1);
    spacingRow->addWidget(new QLabel(Tx(settxt::kSpacingFixed)));
    form->addRow(Tx(settxt::kRhythmSpacing), spacingRow);
    pass_ = Spin(1, 100);
    pass_->setObjectName("SpinEdit_Pass");
    form->addRow(Tx(settxt::kPassPercentage), pass_);
    transposition_ = new QComboBox;
    transposition_->setObjectName("ComboBox_Transposition");
    form->addRow(Tx(settxt::kTransposingInstrument), transposition_);
    resetTips_ = new QCheckBox(Tx(settxt::kResetTips));
    resetTips_->setObjectName("CheckBox_ResetTips");
    form->addRow(QString(), resetTips_);
    return page;
}

QWidget* TProgramSettings::DevicesPage() {
    auto* page = new QWidget;
    auto* form = FormPage(page);
    midiIn_ = new QComboBox;
    midiIn_->setObjectName("ComboBox_MidiIn");
    form->addRow(Tx(settxt::kMidiIn), midiIn_);
    inTransposition_ = Spin(-36, 36);
    inTransposition_->setObjectName("SpinEdit_MidiInTransposition");
    form->addRow(Tx(settxt::kMidiInTransposition), inTransposition_);
    oneByOne_ = new QCheckBox(Tx(settxt::kOneByOne));
    oneByOne_->setObjectName("CheckBox_OneByOne");
    form->addRow(QString(), oneByOne_);
    midiOut_ = new QComboBox;
    midiOut_->setObjectName("ComboBox_MidiOut");
    form->addRow(Tx(settxt::kMidiOut), midiOut_);
    auto* volumeRow = new QHBoxLayout;
    outVolume_ = Slider(0, 255);
    outVolume_->setObjectName("TrackBar_OutputVolume");
    auto* play = new QPushButton(Tx(settxt::kPlay));
    play->setObjectName("Button_PlayOutput");
    connect(play, &QPushButton::clicked, this, [this] {
        if (playOutputTest) playOutputTest(outVolume_->value());
    });
    volumeRow->addWidget(outVolume_, 1);
    volumeRow->addWidget(play);
    form->addRow(Tx(settxt::kOutputVolume), volumeRow);
    auto switched = [this] {
        if (devicesSwitched) devicesSwitched(midiIn_->currentText(), midiOut_->currentText());
    };
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so filling
    // the lists or loading values does not switch devices.
    connect(midiIn_, &QComboBox::activated, this, switched);
    connect(midiOut_, &QComboBox::activated, this, switched);

    auto* sync = new QGroupBox(Tx(settxt::kSyncDelay));
    auto* grid = new QGridLayout(sync);
    syncDelay_ = Spin(0, 600, 5);
    syncDelay_->setObjectName("SpinEdit_SyncDelay");
    syncBegin_ = new QPushButton(Tx(settxt::kSyncBegin));
    syncBegin_->setObjectName("Button_SyncBegin");
    connect(syncBegin_, &QPushButton::clicked, this, [this] { SyncButton(); });
    flash_ = new QFrame;
    flash_->setObjectName("Shape_SyncFlash");
    flash_->setFixedSize(28, 28);
    flash_->setFrameShape(QFrame::Box);
    flash_->setAutoFillBackground(true);
    measured_ = new QLabel;
    measured_->setObjectName("Label_SyncMeasured");
    auto* hint = new QLabel(Tx(settxt::kDelayHint));
    hint->setWordWrap(true);
    grid->addWidget(syncDelay_, 0, 0);
    grid->addWidget(syncBegin_, 0, 1);
    grid->addWidget(flash_, 0, 2);
    grid->addWidget(measured_, 0, 3);
    grid->addWidget(hint, 1, 0, 1, 4);
    // A changed delay takes effect with the next pass.
    form->addRow(sync);
    return page;
}

QWidget* TProgramSettings::InstrumentsPage() {
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    const int headers[] = {settxt::kChannel, settxt::kInstrument, settxt::kVelocity, settxt::kTone};
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new QLabel(Tx(headers[c])), 0, c + 1);
    const int names[] = {settxt::kPiano, settxt::kGuitar, settxt::kRhythmSet,
                         settxt::kMetronomeFirst, settxt::kMetronomeOther};
    const char* objects[] = {"Piano", "Guitar", "Rhythm", "MetronomeFirst", "MetronomeOther"};
    for (int i = 0; i < 5; ++i) {
        // The row order (piano, guitar, rhythm, first beat, other beats) is repeated in the
        // pointer tables of Load and Values; all three must agree.
        SoundRow& row = sounds_[size_t(i)];
        // These rows get the extra drum kit entry in SetLists, and UpdateInstrumentLists ties them
        // to the drum channel.
        row.drums = i >= 2;
        row.channel = Spin(1, 16);
        row.channel->setObjectName(QString("SpinEdit_Channel_") + objects[i]);
        row.instrument = new QComboBox;
        row.instrument->setObjectName(QString("ComboBox_Instrument_") + objects[i]);
        row.velocity = Spin(0, 127, 5);
        row.tone = Spin(0, 127);
        // Only the metronome beats and the rhythm have a tone of their own.
        row.tone->setEnabled(i >= 2);
        grid->addWidget(new QLabel(Tx(names[i])), i + 1, 0);
        grid->addWidget(row.channel, i + 1, 1);
        grid->addWidget(row.instrument, i + 1, 2);
        grid->addWidget(row.velocity, i + 1, 3);
        grid->addWidget(row.tone, i + 1, 4);
        connect(row.channel, &QSpinBox::valueChanged, this, [this] { UpdateInstrumentLists(); });
    }
    clapWave_ = new QComboBox;
    clapWave_->setObjectName("ComboBox_ClapWave");
    grid->addWidget(new QLabel(Tx(settxt::kClapWave)), 6, 0);
    grid->addWidget(clapWave_, 6, 2);
    sendProgram_ = new QCheckBox(Tx(settxt::kSendProgramChange));
    sendProgram_->setObjectName("CheckBox_SendProgramChange");
    connect(sendProgram_, &QCheckBox::toggled, this, [this] { UpdateInstrumentLists(); });
    grid->addWidget(sendProgram_, 7, 0, 1, 5);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(2, 1);
    return page;
}

QWidget* TProgramSettings::RemotePage() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    remoteOn_ = new QCheckBox(Tx(settxt::kRemoteOn));
    remoteOn_->setObjectName("CheckBox_RemoteOn");
    layout->addWidget(remoteOn_);
    auto* row = new QHBoxLayout;
    commands_ = new QListWidget;
    commands_->setObjectName("CheckListBox_Remote");
    for (int i = 0; i < kRemoteCommandCount; ++i) {
        // The row number is the command's index in remote_, so the list must not be sorted or
        // filtered. The boxes are set before itemChanged is connected, so building the page writes
        // nothing to remote_.
        auto* item = new QListWidgetItem(Tx(settxt::kRemoteCommands + i), commands_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    row->addWidget(commands_, 1);
    auto* editors = new QFormLayout;
    // The editor shows the stored channel plus one: stored 0 appears as 1. StoreRemote, ShowRemote
    // and Values each convert.
    remoteChannel_ = Spin(1, 17);
    remoteChannel_->setObjectName("SpinEdit_RemoteChannel");
    // Channel 17 in the editor is "any channel" (stored 16).
    remoteChannel_->setSpecialValueText(QString());
    remoteType_ = new QComboBox;
    remoteType_->setObjectName("ComboBox_RemoteType");
    // The position is the stored type: 0 note, 1 controller, 2 program. RemoteMidiIn sets the same
    // numbers.
    remoteType_->addItems({Tx(settxt::kRemoteTypeNote), Tx(settxt::kRemoteTypeController),
                           Tx(settxt::kRemoteTypeProgram)});
    remoteValue_ = Spin(0, 127);
    remoteValue_->setObjectName("SpinEdit_RemoteValue");
    learn_ = new QPushButton(Tx(settxt::kRemoteLearn));
    learn_->setObjectName("Button_RemoteLearn");
    learn_->setCheckable(true);
    editors->addRow(Tx(settxt::kRemoteChannel), remoteChannel_);
    editors->addRow(Tx(settxt::kRemoteType), remoteType_);
    editors->addRow(Tx(settxt::kRemoteValue), remoteValue_);
    editors->addRow(QString(), learn_);
    auto* anyNote = new QLabel("17 = " + Tx(settxt::kRemoteAnyChannel));
    editors->addRow(QString(), anyNote);
    row->addLayout(editors, 1);
    layout->addLayout(row);
    auto* learning = new QLabel(Tx(settxt::kRemoteLearning));
    learning->setObjectName("Label_Learning");
    learning->setVisible(false);
    layout->addWidget(learning);
    // Bound to the button's state rather than to a click, so the notice also goes away when
    // RemoteMidiIn or done switches learning off.
    connect(learn_, &QPushButton::toggled, learning, &QLabel::setVisible);
    connect(commands_, &QListWidget::currentRowChanged, this, [this](int i) {
        // The editors still hold the command shown before, and shownRemote_ still names it.
        // Storing must come first, since ShowRemote overwrites the editors and moves the index on.
        StoreRemote();
        ShowRemote(i);
    });
    // A box can be ticked in a row that is not the shown one, so the flag goes straight into that
    // row's entry and not through the editors.
    connect(commands_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int i = commands_->row(item);
        if (i >= 0 && i < kRemoteCommandCount)
            remote_[size_t(i)].enabled = item->checkState() == Qt::Checked;
    });
    return page;
}

QWidget* TProgramSettings::MicrophonePage() {
    auto* page = new QWidget;
    auto* form = FormPage(page);
    intro_ = new QCheckBox(Tx(settxt::kIntroMusic));
    intro_->setObjectName("CheckBox_IntroMusic");
    form->addRow(QString(), intro_);
    effects_ = new QCheckBox(Tx(settxt::kSoundEffects));
    effects_->setObjectName("CheckBox_SoundEffects");
    connect(effects_, &QCheckBox::toggled, this, [this] { UpdateEffects(); });
    form->addRow(QString(), effects_);
    auto waveRow = [this](QComboBox*& list, const char* name) {
        auto* row = new QHBoxLayout;
        list = new QComboBox;
        list->setObjectName(name);
        auto* play = new QPushButton(Tx(settxt::kPlay));
        // The click handler captures this copy of the pointer, so it does not depend on the
        // reference parameter after the row is built.
        QComboBox* l = list;
        connect(play, &QPushButton::clicked, this, [this, l] {
            if (playWave && !l->currentData().toString().isEmpty())
                playWave(l->currentData().toString());
        });
        row->addWidget(list, 1);
        row->addWidget(play);
        return row;
    };
    form->addRow(Tx(settxt::kCorrectSound), waveRow(correct_, "ComboBox_Correct"));
    form->addRow(Tx(settxt::kWrongSound), waveRow(wrong_, "ComboBox_Wrong"));
    waveVolume_ = Slider(0, 255);
    waveVolume_->setObjectName("TrackBar_WaveVolume");
    form->addRow(Tx(settxt::kWaveVolume), waveVolume_);
    autoInsert_ = Spin(600, 4000, 200);
    autoInsert_->setObjectName("SpinEdit_AutoInsert");
    autoInsert_->setSuffix(" " + Tx(settxt::kMilliseconds));
    form->addRow(Tx(settxt::kAutoInsertTime), autoInsert_);
    clap_ = Slider(0, 9);
    clap_->setObjectName("TrackBar_ClapSensitivity");
    clap_->setTickPosition(QSlider::TicksBelow);
    form->addRow(Tx(settxt::kClapSensitivity), clap_);
    pitch_ = Slider(0, 6);
    pitch_->setObjectName("TrackBar_PitchSensitivity");
    pitch_->setTickPosition(QSlider::TicksBelow);
    form->addRow(Tx(settxt::kPitchSensitivity), pitch_);
    largeWindow_ = new QCheckBox(Tx(settxt::kLargeWindow));
    largeWindow_->setObjectName("CheckBox_LargeWindow");
    form->addRow(QString(), largeWindow_);
    micTransposition_ = Spin(-36, 36);
    micTransposition_->setObjectName("SpinEdit_MicTransposition");
    form->addRow(Tx(settxt::kMicTransposition), micTransposition_);
    auto* wizard = new QPushButton(Tx(settxt::kRunWizard));
    wizard->setObjectName("Button_MicWizard");
    connect(wizard, &QPushButton::clicked, this, [this] {
        if (runWizard) runWizard();
    });
    form->addRow(QString(), wizard);
    return page;
}

QString TProgramSettings::CaptionText(const QString& s) {
    // Removes each run of three dots, so a text such as "Font..." becomes "Font" as a row label.
    // It works on a copy because remove changes its string.
    return QString(s).remove("...");
}

// Clearing the lists drops what was selected in them, so a call on a loaded dialog has to be
// followed by Load.
void TProgramSettings::SetLists(const SettingsDialogLists& lists) {
    lists_ = lists;
    language_->clear();
    language_->addItems(lists.languages);
    transposition_->clear();
    transposition_->addItems(lists.transpositions);
    midiIn_->clear();
    midiIn_->addItems(lists.midiInputs);
    midiOut_->clear();
    midiOut_->addItems(lists.midiOutputs);
    FillWaves(correct_, lists.waves);
    FillWaves(wrong_, lists.waves);
    FillWaves(clapWave_, lists.waves);
    for (SoundRow& row : sounds_) {
        row.instrument->clear();
        // There are 128 entries whatever the number of names, so that an entry's index stays the
        // instrument number. With 100 names, index 100 shows its number counted from one, "101".
        for (int p = 0; p < 128; ++p)
            row.instrument->addItem(p < lists.instruments.size() ? lists.instruments[p]
                                                                 : QString::number(p + 1));
        // Comes after the 128 instruments and so has index 128, the upper limit that Load clamps
        // to.
        if (row.drums) row.instrument->addItem(Tx(settxt::kDrumKit));
    }
    waveVolume_->setEnabled(lists.waveLine);
}

void TProgramSettings::ShowPage(int page) {
    if (page >= 0 && page < kSettingsPageCount) tabs_->setCurrentIndex(page);
}

int TProgramSettings::Page() const {
    return tabs_->currentIndex();
}

// With no stored name the button shows the dialog's own font family, but the name in values_ stays
// empty, so looking at the page does not fix a font.
void TProgramSettings::ShowFont() {
    const QString name =
        values_.fontName.empty() ? font().family() : QString::fromStdString(values_.fontName);
    font_->setText(name + ", " + QString::number(values_.fontSize));
}

void TProgramSettings::Load(const SettingsDialogValues& v) {
    // The copy carries what no widget can return, such as the font style, and is the base on which
    // Values builds.
    values_ = v;
    // Resetting the tips is a request for one OK, so the box starts unticked whatever was passed
    // in.
    values_.resetTips = false;
    // The stored language, else English.
    QList<QListWidgetItem*> found =
        language_->findItems(QString::fromStdString(v.language), Qt::MatchFixedString);
    // If English is missing from the list too, the selection stays as it was, and Values falls
    // back on the loaded language when nothing is selected.
    if (found.isEmpty()) found = language_->findItems("English", Qt::MatchFixedString);
    if (!found.isEmpty()) language_->setCurrentItem(found.front());
    ShowFont();
    spacing_->setValue(v.rhythmSpacing);
    pass_->setValue(v.passPercentage);
    transposition_->setCurrentIndex(v.transpositionIndex);
    resetTips_->setChecked(false);
    SelectName(midiIn_, v.midiIn);
    SelectName(midiOut_, v.midiOut);
    inTransposition_->setValue(v.midiInTransposition);
    oneByOne_->setChecked(v.oneByOne);
    outVolume_->setValue(v.outputVolume);
    syncDelay_->setValue(v.syncDelay);
    // Same order as the rows in InstrumentsPage; the loop pairs them by index alone.
    const DialogSound* s[] = {&v.piano, &v.guitar, &v.rhythm, &v.metronomeFirst, &v.metronomeOther};
    for (size_t i = 0; i < sounds_.size(); ++i) {
        sounds_[i].channel->setValue(s[i]->channel);
        sounds_[i].instrument->setCurrentIndex(std::clamp(s[i]->instrument, 0, 128));
        sounds_[i].velocity->setValue(s[i]->velocity);
        sounds_[i].tone->setValue(s[i]->tone);
    }
    SelectWave(clapWave_, v.clapWave);
    sendProgram_->setChecked(v.sendProgramChanges);
    // The channel changes above have already run this while later rows still held old values, and
    // an unchanged box or channel sends no signal. The call here settles the lists once all rows
    // are filled.
    UpdateInstrumentLists();
    remoteOn_->setChecked(v.remoteOn);
    remote_ = v.remote;
    // Selecting row 0 below can fire currentRowChanged, whose handler stores the editors first.
    // With -1 StoreRemote does nothing; otherwise the old editor contents would overwrite a
    // freshly loaded command.
    shownRemote_ = -1;
    for (int i = 0; i < kRemoteCommandCount; ++i)
        commands_->item(i)->setCheckState(remote_[size_t(i)].enabled ? Qt::Checked : Qt::Unchecked);
    commands_->setCurrentRow(0);
    // If row 0 was selected already, no signal comes and the editors would keep their old
    // contents, so the command is shown explicitly.
    ShowRemote(0);
    intro_->setChecked(v.introMusic);
    effects_->setChecked(v.soundEffects);
    SelectWave(correct_, v.correctSound);
    SelectWave(wrong_, v.wrongSound);
    // The toggled signal is missing when the box already had this state, so the two lists are
    // brought into line here.
    UpdateEffects();
    waveVolume_->setValue(v.waveVolume);
    autoInsert_->setValue(v.autoInsertTime);
    clap_->setValue(v.clapSensitivity);
    pitch_->setValue(v.pitchSensitivity);
    largeWindow_->setChecked(v.largeWindow);
    micTransposition_->setValue(v.micTransposition);
}

SettingsDialogValues TProgramSettings::Values() const {
    // Widgets overwrite the copy field by field; a new field without a line below would return its
    // loaded value unchanged.
    SettingsDialogValues v = values_;
    if (QListWidgetItem* item = language_->currentItem()) v.language = item->text().toStdString();
    v.rhythmSpacing = spacing_->value();
    v.passPercentage = pass_->value();
    // A list without a selection reports -1, which is returned as 0.
    v.transpositionIndex = std::max(transposition_->currentIndex(), 0);
    v.resetTips = resetTips_->isChecked();
    v.midiIn = midiIn_->currentText().toStdString();
    v.midiOut = midiOut_->currentText().toStdString();
    v.midiInTransposition = inTransposition_->value();
    v.oneByOne = oneByOne_->isChecked();
    v.outputVolume = outVolume_->value();
    // A typed number need not follow the spin box's step of 5, so it is rounded down: 123 gives 24
    // * 5 = 120.
    v.syncDelay = syncDelay_->value() / 5 * 5;
    DialogSound* s[] = {&v.piano, &v.guitar, &v.rhythm, &v.metronomeFirst, &v.metronomeOther};
    for (size_t i = 0; i < sounds_.size(); ++i) {
        s[i]->channel = sounds_[i].channel->value();
        s[i]->instrument = sounds_[i].instrument->currentIndex();
        s[i]->velocity = sounds_[i].velocity->value();
        s[i]->tone = sounds_[i].tone->value();
    }
    v.clapWave = clapWave_->currentData().toString().toStdString();
    v.sendProgramChanges = sendProgram_->isChecked();
    v.remoteOn = remoteOn_->isChecked();
    // The shown command's edits may still be only in the editors. This method is const and cannot
    // call StoreRemote, so it puts them into a copy of the table, with the same conversion of the
    // channel.
    std::array<MidiRemoteEntry, kRemoteCommandCount> remote = remote_;
    if (shownRemote_ >= 0) {
        MidiRemoteEntry& e = remote[size_t(shownRemote_)];
        e.channel = remoteChannel_->value() - 1;
        e.type = remoteType_->currentIndex();
        e.value = remoteValue_->value();
    }
    v.remote = remote;
    v.introMusic = intro_->isChecked();
    v.soundEffects = effects_->isChecked();
    v.correctSound = correct_->currentData().toString().toStdString();
    v.wrongSound = wrong_->currentData().toString().toStdString();
    v.waveVolume = waveVolume_->value();
    v.autoInsertTime = autoInsert_->value();
    v.clapSensitivity = clap_->value();
    v.pitchSensitivity = pitch_->value();
    v.largeWindow = largeWindow_->isChecked();
    v.micTransposition = micTransposition_->value();
    return v;
}

// Sets just these five controls and leaves the other edits in the open dialog alone. values_ need
// not change, since Values reads the five from the widgets.
void TProgramSettings::LoadMicrophoneValues(const SettingsDialogValues& v) {
    clap_->setValue(v.clapSensitivity);
    pitch_->setValue(v.pitchSensitivity);
    largeWindow_->setChecked(v.largeWindow);
    micTransposition_->setValue(v.micTransposition);
    transposition_->setCurrentIndex(v.transpositionIndex);
}

void TProgramSettings::ShowRemote(int index) {
    if (index < 0 || index >= kRemoteCommandCount) return;
    // From here on the editors belong to this command. Edits to the one shown before are lost
    // unless StoreRemote ran first.
    shownRemote_ = index;
    const MidiRemoteEntry& e = remote_[size_t(index)];
    // Stored 3 is shown as 4 and 16 as 17. Entries outside the ranges are clamped, and the next
    // StoreRemote writes the clamped numbers back.
    remoteChannel_->setValue(std::clamp(e.channel, 0, 16) + 1);
    remoteType_->setCurrentIndex(std::clamp(e.type, 0, 2));
    remoteValue_->setValue(std::clamp(e.value, 0, 127));
}

// Takes over channel, type and value but not the enabled flag, which the list's check boxes write
// themselves. It does nothing until a command has been shown.
void TProgramSettings::StoreRemote() {
    if (shownRemote_ < 0) return;
    MidiRemoteEntry& e = remote_[size_t(shownRemote_)];
    e.channel = remoteChannel_->value() - 1;
    e.type = remoteType_->currentIndex();
    e.value = remoteValue_->value();
}

bool TProgramSettings::Learning() const {
    return learn_->isChecked();
}

// Messages count only while the learn button is down and a command is shown; the message then
// fills that command.
void TProgramSettings::RemoteMidiIn(uint32_t message) {
    if (!learn_->isChecked() || shownRemote_ < 0) return;
    const int status = int(message & 0xFF);
    // The status is in the lowest byte and the data bytes follow. 0x643C90 splits into status
    // 0x90, d1 = 60 and d2 = 100: a pressed key, type 0, channel 1, value 60.
    const int d1 = int((message >> 8) & 0x7F), d2 = int((message >> 16) & 0x7F);
    const int kind = status & 0xF0;
    int type = -1;
    if (kind == 0x90 && d2 > 0) type = 0;    // a key pressed (its release is not a command)
    if (kind == 0xB0 && d2 >= 64) type = 1;  // a controller switched on
    if (kind == 0xC0) type = 2;
    // Other messages, such as a released key or a controller below 64, leave learning on, so the
    // next suitable one is taken.
    if (type < 0) return;
    // The low four bits give 0 to 15, shown as 1 to 16; "any channel" has to be chosen by hand.
    remoteChannel_->setValue((status & 0x0F) + 1);
    remoteType_->setCurrentIndex(type);
    remoteValue_->setValue(d1);
    // The editors have just been filled by code and the row has not changed, so the entry must be
    // stored here.
    StoreRemote();
    remote_[size_t(shownRemote_)].enabled = true;
    commands_->item(shownRemote_)->setCheckState(Qt::Checked);
    // One message ends the learning, so what is played afterwards does not replace it.
    learn_->setChecked(false);
}

void TProgramSettings::SyncButton() {
    if (syncRunning_) {
        // Cleared before syncStop is called, so an end-of-pass mark (code 2) arriving from then on
        // starts no further pass.
        syncRunning_ = false;
        syncBegin_->setText(Tx(settxt::kSyncBegin));
        if (syncStop) syncStop();
        return;
    }
    syncRunning_ = true;
    syncBegin_->setText(Tx(settxt::kSyncStop));
    // Started just before the pass is requested, since SyncMark measures from here. The second
    // argument of syncPass is true for the first pass and false for those that follow.
    passClock_.start();
    if (syncPass) syncPass(syncDelay_->value(), true);
}

void TProgramSettings::SyncMark(int code) {
    // Code 1 shows the measured time and turns the flash between black and white; code 2 ends a
    // pass and asks for the next while the test runs. Other codes are ignored.
    if (code == 1) {
        // The mark comes the delay after its click: what the user sees against what they hear.
        if (passClock_.isValid()) measuredMs_ = int(passClock_.elapsed());
        measured_->setText(QString::fromStdString(
            FormatText(InterfaceText(settxt::kSyncMeasured), {measuredMs_})));
        flashOn_ = !flashOn_;
        QPalette p = flash_->palette();
        p.setColor(QPalette::Window, flashOn_ ? Qt::black : Qt::white);
        flash_->setPalette(p);
    } else if (code == 2 && syncRunning_) {
        // The clock restarts with each pass; otherwise the measured time would grow by the length
        // of the passes before.
        passClock_.start();
        if (syncPass) syncPass(syncDelay_->value(), false);
    }
}

void TProgramSettings::UpdateEffects() {
    correct_->setEnabled(effects_->isChecked());
    wrong_->setEnabled(effects_->isChecked());
}

void TProgramSettings::UpdateInstrumentLists() {
    // Without program changes the instruments are the device's own; channel 10 is the drum
    // kit, which the lists that have it then show.
    for (SoundRow& row : sounds_) {
        // Piano and guitar have no kit entry and are left out. A metronome row moved from channel
        // 10 to 9 leaves the kit entry for instrument 0, and moving it back selects the kit again.
        const bool drums = row.drums && row.channel->value() == kDrumChannel;
        if (drums)
            row.instrument->setCurrentIndex(kDrumKitEntry);
        else if (row.instrument->currentIndex() == kDrumKitEntry)
            row.instrument->setCurrentIndex(0);
        // A row on the drum channel stays locked even with program changes on, because its entry
        // follows from the channel.
        row.instrument->setEnabled(sendProgram_->isChecked() && !drums);
    }
}

// OK, Cancel and closing the window all come through here, so a running sync pass is stopped
// before the dialog goes. The widgets keep their contents, and Values can still be read
// afterwards.
void TProgramSettings::done(int r) {
    if (syncRunning_) {
        syncRunning_ = false;
        syncBegin_->setText(Tx(settxt::kSyncBegin));
        if (syncStop) syncStop();
    }
    learn_->setChecked(false);
    QDialog::done(r);
}

}  // namespace vl
