// The settings between the record and the windows and devices: the displays from the record,
// the stored MIDI devices opened, and what the devices hold collected and saved at the end.
#include <QAction>
#include <QStringList>
#include <array>

#include "core/kernel/device_settings.h"
#include "display/guitar_geometry.h"
#include "settings/settings_views.h"
#include "ui/gm_names.h"
#include "ui/program_parts.h"
#include "ui/settings_apply.h"

namespace vl {

void Program::ApplyDisplaySettings() {
    const SettingsRecord& r = settings_.record;
    const GuitarSettingsView guitar = ReadGuitarView(r);
    ApplyGuitarSettings(CurrentTuning(), GuitarSettingsOf(guitar));
    ExercisePanel* panel = window_->Panel();
    panel->Guitar()->TuningChanged();
    panel->Staff()->ApplySettings(StaffSettingsOf(ReadStaffView(r)));
    // The piano's caption names the stored piano sound, and steps from it.
    const int piano = ReadMidiView(r).pianoInstrument;
    panel->Piano()->SetInstrument(piano, Q(std::string(GeneralMidiName(piano))));
    std::array<QString, kTuningCount> captions;
    const CustomStrings custom = CustomStringsOf(guitar);
    for (int k = 0; k < kTuningCount; ++k)
        captions[size_t(k)] = Q(TuningCaption(k, custom));
    main_->SetTuningCaptions(captions, CurrentTuning().index);
    if (QAction* left = main_->ItemNamed("Menub_Guitar_Lefthanded"))
        left->setChecked(guitar.leftHanded);
    if (QAction* dots = main_->ItemNamed("Menub_Guitar_ShowDots"))
        dots->setChecked(guitar.showDots);
    window_->SetActionCaption(
        ActionId::Action_AnswerInput_Guitar,
        InstrumentKindName(StringTuningEntry(CurrentTuning().index, custom).kind));
}

void Program::ApplyDeviceSettings(const MidiDeviceNames& names) {
    // A stored device that is not there this time is named in the status bar, not in a box.
    QStringList news;
    for (const std::string& text : OpenStoredDevices(*kernel_, names))
        news << Q(text);
    ShowDeviceStatus(main_.get(), news.join("  "));
    // The volumes for the program's run, once the output is open.
    SetUpMixer();
}

void Program::CollectSettings() {
    // Before the kernel saves the record: what the devices and menus hold.
    CollectDeviceSettings(*kernel_);
    CollectMixerVolumes();
}

void Program::SaveComputerSettings() {
    // After the record: the user's own catalogue entries and this computer's devices and delay.
    SaveCustomCatalog(*kernel_, *store_);
    SaveMidiDeviceNames(registry_, settings_.record, ChosenDeviceNames(*kernel_));
}

}  // namespace vl
