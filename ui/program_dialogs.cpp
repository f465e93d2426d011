// The program's small dialogs of the user and the start: the configuration wizard of the first
// start, the user properties and the ranking window of the current course, and the folders the
// file chooser lists.
#include <QGuiApplication>
#include <QScreen>

#include "base/messages.h"
#include "core/kernel/device_settings.h"
#include "display/guitar_geometry.h"
#include "store/names.h"
#include "ui/config_wizard.h"
#include "ui/program_parts.h"
#include "ui/ranking_window.h"
#include "ui/settings_apply.h"
#include "ui/user_properties.h"

namespace vl {

ChooserFolders Program::ChooserFoldersNow() {
    ChooserFolders f{folders_.common, folders_.personal, {}};
    if (TUserInfo* u = store_->CurrentUser()) f.displayName = DisplayName(u->Record().FullName());
    // The display name has a blank between its parts even without a family part.
    while (!f.displayName.empty() && f.displayName.back() == ' ')
        f.displayName.pop_back();
    return f;
}

void Program::RunConfigWizard() {
    TMidiOut& out = kernel_->MidiOut();
    const ConfigWizardPages pages =
        PrepareConfigWizard(firstRun_, out.Config().deviceName, settings_.record);
    if (!pages.Any() || ConfigWizardSwitchedOff(registry_)) return;
    ConfigWizardDevices devices;
    out.ListDevices();
    for (int i = 1; i <= out.Count(); ++i)
        devices.outputs.push_back(out.Device(i).Name);
    devices.stored = out.Config().deviceName;
    // A device whose volume was never set shows the volume it will be given.
    devices.volume = (out.Volume() != 0 ? out.Volume() : out.Config().volume) / 256;
    devices.open = [this](const std::string& name) {
        TMidiOut& o = kernel_->MidiOut();
        // A device the user picks that does not sound says so in a box.
        o.SetSynthStatusBoxes(true);
        if (kernel_->OpenMidiOutput(name)) o.Config().deviceName = name;
        if (o.Config().volume != 0) o.SetVolume(o.Config().volume);
        o.SetSynthStatusBoxes(false);
    };
    devices.setVolume = [this](int v) {
        TMidiOut& o = kernel_->MidiOut();
        o.SetVolume(static_cast<uint16_t>(v * 256));
        o.Config().volume = o.Volume();
    };
    devices.playTest = [this] {
        kernel_->MidiOut().PlayTestSound(kernel_->WorkingCatalog(), kernel_->Random());
    };
    std::vector<std::string> tunings;
    const CustomStrings custom = CustomStringsOf(settings_.record);
    for (int k = 0; k < kTuningCount - 1; ++k)
        tunings.push_back(TuningCaption(k, custom));

    TConfigWizard wizard(main_.get(), pages, std::move(devices), std::move(tunings),
                         settings_.record);
    const bool ok = wizard.exec() == QDialog::Accepted;
    if (ok && pages.sound) {
        const std::string chosen = wizard.ChosenDevice();
        if (!chosen.empty()) out.Config().deviceName = chosen;
        settings_.record.Set(setting::kMidiOutVolume, out.Volume());
    }
    if (ok && wizard.InstrumentChosen()) {
        int height = 0;
        if (QScreen* s = QGuiApplication::primaryScreen()) height = s->geometry().height();
        const InstrumentChoice choice = wizard.Choice();
        ApplyInstrumentChoice(settings_.record, choice, height);
        if (choice.instrument == kInstrumentStrings)
            Command(MainCommand::GuitarTuning, choice.tuning);
        ApplyDisplaySettings();
    }
    // Saved on OK, and on the first start also when cancelled, so the next start is not a
    // first one with nothing kept.
    if (ok || firstRun_) {
        TUserInfo* u = store_->CurrentUser();
        if (kernel_->MayChangeSettings())
            settings_.Save(folders_.data, u ? u->Record().Id() : settings_.record.UserId());
        try {
            SaveMidiDeviceNames(registry_, settings_.record, ChosenDeviceNames(*kernel_));
        } catch (const std::exception& e) {
            ShowErrorBox("Error writing to registry", e.what());
        }
    }
}

void Program::EditUserInfo() {
    TUserInfo* u = store_->CurrentUser();
    if (!u) return;
    SuspendRecord suspend;
    const bool active = kernel_->ActiveExercise() > 0;
    if (active) kernel_->SuspendExercise(suspend);
    TFileUserV5 edited = u->Record();
    if (EditUserProperties(main_.get(), edited)) {
        // The store sets the checksum and keeps the backup copy as well.
        if (store_->SaveUser(edited, true)) {
            u->Record() = edited;
            store_->CalculateUser(u->data, false);
            menu_->greeting = edited.FullName();
            menu_->ApplyTexts();
        }
    }
    if (active) kernel_->ResumeExercise(suspend);
}

void Program::ShowRanking() {
    TUserInfo* u = store_->CurrentUser();
    std::filesystem::path course;
    if (u) {
        TutorFolders tf{folders_.common, folders_.language, settings_.record.Language()};
        if (auto file = ResolveCoursePath(CoursePathOf(u->Record(), tf), tf)) course = *file;
    }
    SuspendRecord suspend;
    const bool active = kernel_->ActiveExercise() > 0;
    if (active) kernel_->SuspendExercise(suspend);
    ShowHighScores(main_.get(), course, u ? u->Record().Id() : 0);
    if (active) kernel_->ResumeExercise(suspend);
}

}  // namespace vl
