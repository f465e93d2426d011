// The rhythm options page of the setup window: time signatures, note values with their dotted
// and triplet forms and note groups, bars, tempo, rests, ties, swing and (error correction)
// corrections. The rules that keep every choice playable are RhythmOptionsRules; the page shows
// their state and forwards the clicks.
#pragma once

#include <QWidget>
#include <array>

#include "setup/rhythm_options_rules.h"
#include "setup/setup_record.h"

class QCheckBox;
class QLabel;
class QSpinBox;
class QToolButton;

namespace vl {

class TRytmeOps : public QWidget {
    Q_OBJECT
  public:
    explicit TRytmeOps(QWidget* parent);

    // Shows the rhythm options of `exercise` (4, 5, 6 or 11) of `setup`. Another exercise
    // number shows nothing and leaves the page disabled.
    void LoadPage(const tExSetupV5& setup, int exercise);
    // Writes the page into the loaded exercise's record of `setup`; bytes the user did not
    // change keep their value. Nothing happens before a rhythm exercise was loaded.
    void SavePage(tExSetupV5& setup) const;

    // For tests and the help: the buttons of time signature 1..14 and note entry 1..23 (null
    // for those without a button), and the other controls.
    QToolButton* TimeSignatureButton(int signature) const;
    QToolButton* NoteEntryButton(int entry) const;
    QSpinBox* BarsBox() const { return bars_; }
    QSpinBox* TempoBox() const { return tempo_; }
    QSpinBox* CorrectionsBox() const { return corrections_; }
    QCheckBox* RestsBox() const { return rests_; }
    QCheckBox* TiesBox() const { return ties_; }
    QCheckBox* SwingBox() const { return swing_; }
    const RhythmOptionsRules& Rules() const { return rules_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void BuildControls();
    void ApplyTexts();
    // Shows the rules' state on every control without signalling back.
    void ShowRules();

    RhythmOptionsRules rules_;
    bool loaded_ = false;
    std::array<QToolButton*, kTimeSignatureCount + 1> signatureButtons_{};
    std::array<QToolButton*, kNoteEntryCount + 1> entryButtons_{};
    QLabel* signaturesCaption_ = nullptr;
    QLabel* valuesCaption_ = nullptr;
    QLabel* optionsCaption_ = nullptr;
    QLabel* barsLabel_ = nullptr;
    QLabel* tempoLabel_ = nullptr;
    QLabel* correctionsLabel_ = nullptr;
    QSpinBox* bars_ = nullptr;
    QSpinBox* tempo_ = nullptr;
    QSpinBox* corrections_ = nullptr;
    QCheckBox* rests_ = nullptr;
    QCheckBox* ties_ = nullptr;
    QCheckBox* swing_ = nullptr;
};

}  // namespace vl
