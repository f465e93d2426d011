/*
 * Reads and writes text values in two INI files, a system file and the user's own. All reads go
 * through one helper that tells a missing value from an unreadable file, and writes go only to the
 * user's file. The functions above that layer decide which file wins, turn text into numbers and
 * catch the exceptions, so that a broken file leads to a default and in some cases an error box,
 * not to a failed start.
 */
#include "settings/registry.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "base/messages.h"
#include "settings/settings_record.h"

namespace vl {
namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A missing file or key gives nullopt, while a file that exists but cannot be read or parsed
// throws. Callers depend on this difference to fall back quietly in the first case.
std::optional<std::string> Read(const std::filesystem::path& file, const std::string& key) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    QSettings s(QString::fromStdString(file.string()), QSettings::IniFormat);
    if (s.status() != QSettings::NoError) {
        throw std::runtime_error("cannot read " + file.string());
    }
    QVariant v = s.value(Q(key));
    if (!v.isValid()) return std::nullopt;
    return v.toString().toStdString();
}

const char* kMidiKey = "5.0/MIDI/";

}  // namespace

Registry::Registry(std::filesystem::path systemFile, std::filesystem::path userFile)
    : system_(std::move(systemFile)), user_(std::move(userFile)) {}

Registry Registry::ForThisComputer() {
    const std::string name = "Halvaro/Virandole Lumen.ini";
    std::filesystem::path system = "/etc/xdg/" + name;
    for (const QString& dir :
         QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        std::filesystem::path candidate = std::filesystem::path(dir.toStdString()) / name;
        std::error_code ec;
        // The standard locations include the user's own config folder, which must be skipped or
        // the user's file would be taken for the system file. The list is in order of priority, so
        // the first match wins.
        if (dir != QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) &&
            std::filesystem::exists(candidate, ec)) {
            system = candidate;
            break;
        }
    }
    std::filesystem::path user =
        std::filesystem::path(
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString()) /
        name;
    return Registry(system, user);
}

std::optional<std::string> Registry::SystemValue(const std::string& key) const {
    return Read(system_, key);
}
std::optional<std::string> Registry::UserValue(const std::string& key) const {
    return Read(user_, key);
}

void Registry::SetUserValue(const std::string& key, const std::string& value) {
    std::error_code ec;
    // An error here is not checked, since a folder that is still missing makes the write below
    // fail and throw.
    std::filesystem::create_directories(user_.parent_path(), ec);
    QSettings s(QString::fromStdString(user_.string()), QSettings::IniFormat);
    s.setValue(Q(key), Q(value));
    // setValue only changes the value in memory; sync writes it out, and only then does status
    // tell whether the write worked.
    s.sync();
    if (s.status() != QSettings::NoError)
        throw std::runtime_error("cannot write " + user_.string());
}

bool Registry::DataPathDefaultIsCommonApp() const {
    try {
        // The comparison is exact, so "true" or "1" counts as no, as does a missing value or an
        // unreadable file.
        return SystemValue("5.0/Datapath_DefaultIsCommonApp").value_or("") == "TRUE";
    } catch (const std::exception&) {
        return false;
    }
}

std::filesystem::path Registry::CommonAppDataFolder() const {
    try {
        // An empty value is treated like a missing one, so the caller gets a usable folder name in
        // every case.
        if (auto v = SystemValue("5.0/CommonAppDataFolder"); v && !v->empty()) return *v;
    } catch (const std::exception&) {
    }
    return "/var/lib";
}

// Not a pure query: a first start is recorded at once, so a second call returns false if the write
// succeeded.
bool Registry::IsFirstStart() {
    try {
        std::optional<std::string> user = UserValue("5.0/Firsttime");
        bool first;
        if (auto system = SystemValue("5.0/Firsttime")) {
            // The system file is only read: the user's file remembers that the start happened.
            first = *system == "TRUE" && user.value_or("TRUE") == "TRUE";
        } else {
            first = !user || *user == "TRUE";
        }
        if (first) SetUserValue("5.0/Firsttime", "FALSE");
        return first;
    } catch (const std::exception& e) {
        ShowErrorBox("Error reading from registry", e.what());
        return true;
    }
}

std::string Registry::ExportPath() const {
    try {
        // A stored value wins even if it is empty; the system file is asked only when the user's
        // has no such key.
        if (auto v = UserValue("5.0/ExportPath")) return *v;
        return SystemValue("5.0/ExportPath").value_or("");
    } catch (const std::exception&) {
        return {};
    }
}

void Registry::SetExportPath(const std::string& folder) {
    try {
        SetUserValue("5.0/ExportPath", folder);
    } catch (const std::exception& e) {
        ShowErrorBox("Error writing to registry", e.what());
    }
}

MidiDeviceNames LoadMidiDeviceNames(const Registry& reg, SettingsRecord& record) {
    MidiDeviceNames names;
    try {
        std::string k = kMidiKey;
        // The system file is never written, so a choice made here lives in the user's file and
        // wins; the administrator's values are the start.
        bool fromSystem = !reg.UserValue(k + "OutputDevice").has_value();
        auto read = [&](const std::string& name) {
            return fromSystem ? reg.SystemValue(k + name) : reg.UserValue(k + name);
        };
        names.input = read("InputDevice").value_or("");
        names.output = read("OutputDevice").value_or("");
        // Without a stored delay the record keeps the one it has.
        if (auto delay = read("Syncrodelay")) {
            char* end = nullptr;
            long v = std::strtol(delay->c_str(), &end, 10);
            // The empty text needs its own test, because strtol then also stops at the terminator.
            // "120" is taken, while "12ms", "-5" and "70000" all give 0, the last because the
            // record holds 16 bits.
            bool number = !delay->empty() && *end == '\0' && v >= 0 && v <= 65535;
            record.SetSyncroDelay(static_cast<uint16_t>(number ? v : 0));
        }
    } catch (const std::exception& e) {
        ShowErrorBox("Error reading from registry", e.what());
    }
    // After a read error this returns whatever names were read before it.
    return names;
}

void SaveMidiDeviceNames(Registry& reg, const SettingsRecord& record,
                         const MidiDeviceNames& names) {
    std::string k = kMidiKey;
    std::string delay = std::to_string(record.SyncroDelay());
    try {
        if (reg.SystemValue(k + "InputDevice") == names.input &&
            reg.SystemValue(k + "OutputDevice") == names.output &&
            reg.SystemValue(k + "Syncrodelay") == delay)
            return;
        reg.SetUserValue(k + "InputDevice", names.input);
        // This key's presence is what makes LoadMidiDeviceNames choose the user's file, so it has
        // to be written along with the other two.
        reg.SetUserValue(k + "OutputDevice", names.output);
        reg.SetUserValue(k + "Syncrodelay", delay);
    } catch (const std::exception& e) {
        ShowErrorBox("Error writing to registry", e.what());
    }
}

namespace {

// The position in this table is the index into the latency arrays, for loading and saving alike.
// Reordering it would give one input another's latency.
constexpr const char* kTapLatencyKeys[kTapLatencyInputs] = {
    "5.0/Rhythm/TapLatencyKeyboard", "5.0/Rhythm/TapLatencyMouse", "5.0/Rhythm/TapLatencyMIDI",
    "5.0/Rhythm/TapLatencyMicrophone"};

}  // namespace

std::array<int, kTapLatencyInputs> LoadTapLatencies(const Registry& reg, int limitMs) {
    std::array<int, kTapLatencyInputs> ms{};
    try {
        for (int i = 0; i < kTapLatencyInputs; ++i) {
            std::optional<std::string> v = reg.UserValue(kTapLatencyKeys[i]);
            // The fallback is made for each key on its own, so some latencies may come from the
            // user's file and others from the system file.
            if (!v) v = reg.SystemValue(kTapLatencyKeys[i]);
            // An empty user value stays 0 and does not fall back to the system file.
            if (!v || v->empty()) continue;
            char* end = nullptr;
            const long n = std::strtol(v->c_str(), &end, 10);
            if (*end != '\0') continue;
            // With a limit of 400, "650" becomes 400 and "-25" stays as it is. Text with anything
            // after the number was skipped above and leaves 0.
            ms[size_t(i)] = int(std::clamp<long>(n, -limitMs, limitMs));
        }
    } catch (const std::exception& e) {
        ShowErrorBox("Error reading from registry", e.what());
    }
    return ms;
}

void SaveTapLatencies(Registry& reg, const std::array<int, kTapLatencyInputs>& latenciesMs) {
    try {
        // Zeros are written too, and on the next load they hide the system file's values. If a
        // write fails, the keys before it are already stored and the rest are not tried.
        for (int i = 0; i < kTapLatencyInputs; ++i)
            reg.SetUserValue(kTapLatencyKeys[i], std::to_string(latenciesMs[size_t(i)]));
    } catch (const std::exception& e) {
        ShowErrorBox("Error writing to registry", e.what());
    }
}

}  // namespace vl
