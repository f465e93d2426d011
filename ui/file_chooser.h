// The chooser of course files (.tut) and exercise setup files (.kel): it lists the files of the
// common and the personal folder (courses by title, with file name and author read from their
// headers), opens or saves, and remembers its folder, columns and size in the settings.
//
// Callers use ChooseCourseFile or ChooseSetupFile; the functions above them need no widgets and
// are what the chooser shows and answers.
#pragma once

#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings_record.h"

class QWidget;

namespace vl {

enum class ChooserKind { Courses, Setups };

// One listed file.
struct ChooserEntry {
    std::filesystem::path path;
    std::string fileName;     // UTF-8, with its extension
    std::string title;        // courses: the header's title (the file name when empty)
    std::string author;       // courses only
    std::string description;  // courses only, "\r\n" line breaks
};

// ".tut" or ".kel".
const char* ChooserExtension(ChooserKind kind);

// The files of a folder: courses whose header can be read, sorted by title; setups by name.
// The extension is matched without regard to case. A missing folder lists nothing.
std::vector<ChooserEntry> ListChooserFolder(const std::filesystem::path& folder, ChooserKind kind);

// The name with the extension appended unless it already ends in it (in any case): "lesson"
// and "lesson.tut.bak" get ".tut", "Lesson.TUT" stays.
std::string WithChooserExtension(const std::string& name, ChooserKind kind);

// The entry a typed name means: the first whose file name equals the name, or the name with the
// extension, compared in lower case; -1 when none does.
int MatchTypedName(const std::vector<ChooserEntry>& entries, const std::string& typed,
                   ChooserKind kind);

// The file a typed name chooses in `folder`: the matching entry's own path (its spelling on
// disk), else the name with the extension in that folder. An absolute typed path is taken as
// it is, with the extension.
std::filesystem::path ChosenPath(const std::vector<ChooserEntry>& entries,
                                 const std::filesystem::path& folder, const std::string& typed,
                                 ChooserKind kind);

// The course information as rich text: the description escaped, its line breaks as <br>, then
// the author caption and the author in bold.
QString CourseInfoHtml(const std::string& description, const std::string& authorCaption,
                       const std::string& author);

// Where the chooser lists its files and whose personal folder that is.
struct ChooserFolders {
    std::filesystem::path common, personal;
    std::string displayName;  // the user's display name, for the personal folder's entry
};

struct ChooserRequest {
    ChooserKind kind = ChooserKind::Courses;
    bool saving = false;
    // The current file (when saving or when given): the chooser starts in its folder with its
    // name. Empty: the stored default folder.
    std::string currentPath;
};

struct ChooserAnswer {
    std::string path;    // UTF-8
    bool older = false;  // setups saved through Browse in the older format
};

// The chooser run modally; nullopt when cancelled. The shown folder, the column widths, the
// view style and the size are written back into `settings`.
std::optional<ChooserAnswer> ChooseFile(QWidget* parent, const ChooserRequest& request,
                                        const ChooserFolders& folders, SettingsRecord& settings);

// A course file to open (the tutor's own course): its path, nullopt when cancelled.
std::optional<std::string> ChooseCourseFile(QWidget* parent, const ChooserFolders& folders,
                                            SettingsRecord& settings,
                                            const std::string& currentPath = {});

// A setup file to open or to save.
std::optional<ChooserAnswer> ChooseSetupFile(QWidget* parent, bool saving,
                                             const ChooserFolders& folders,
                                             SettingsRecord& settings,
                                             const std::string& currentPath = {});

}  // namespace vl
