// Finding and loading tutor courses: the built-in courses of the interface language (copied
// into the common folder on first use), the user's course, the lesson lists of the loaded
// course, the swap of the catalogue for a course with answer types of its own, and the cache of
// course titles.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "music/chord_data.h"
#include "store/highscore.h"
#include "store/records.h"
#include "tutor/course_file.h"

namespace vl {

// Where courses are looked for.
struct TutorFolders {
    std::filesystem::path common;    // course copies ("$$COMMON$$\...")
    std::filesystem::path language;  // the built-in courses
    std::string languageName = "English";
};

// 0 for a standard course ("Stdtut_" in the path), 1 for a jazz course ("Jzztut_"), 2 for any
// other, -1 for an empty path.
int CourseKindOfPath(std::string_view path);
// The same, also setting the user's current course (and for 2 the other course's path).
int CourseKindOf(const std::string& path, TFileUserV5& user);

// The built-in course ("Stdtut_" or "Jzztut_" + language + ".tut") as a marked path in the
// common folder, copied there from the language folder when needed; nullopt when there is none.
std::optional<std::string> FindCourseFile(bool jazz, const TutorFolders& folders);
// The stored path of the user's current course; empty when it has none.
std::string CoursePathOf(const TFileUserV5& user, const TutorFolders& folders);
// A stored (possibly marked) path as a file of this machine; nullopt when it leads out of the
// common folder.
std::optional<std::filesystem::path> ResolveCoursePath(const std::string& stored,
                                                       const TutorFolders& folders);

// The header of a course file; an empty title becomes the file name. nullopt when the file
// cannot be read or is no course.
std::optional<tTutorHeaderV5> ReadCourseHeader(const std::filesystem::path& file);

// What the high-score file of a course needs: its title and the lesson table as stored (the
// table lesson numbers of the high-score file count by). nullopt when the header is unreadable.
std::optional<HighScoreCourse> HighScoreCourseOf(const std::filesystem::path& courseFile);

// Course titles by path, at most 20 kept; later paths are read from their headers every time.
class CourseTitleCache {
  public:
    static constexpr size_t kCapacity = 20;
    // The title, or empty when the header cannot be read.
    std::string TitleOf(const std::filesystem::path& file);
    size_t size() const { return entries_.size(); }

  private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

// The title of a user's current course for the statistics (UserStore::courseTitleOf).
std::function<std::optional<std::string>(const TFileUserV5&)> CourseTitleProvider(
    TutorFolders folders, CourseTitleCache& cache);

using TTutorObject = TTutorItemV5;

class TutorCourse {
  public:
    explicit TutorCourse(TutorFolders folders) : folders_(std::move(folders)) {}
    // The folders and interface language courses are found by from now on (the language may
    // change after the course object was made).
    void SetFolders(TutorFolders folders) { folders_ = std::move(folders); }
    const TutorFolders& Folders() const { return folders_; }

    // Loads a course (filter 0: all of it, replacing the loaded one; 1..12: only checks that
    // exercise's lessons for answer types of the course's own). Lessons of exercises this
    // product does not offer are skipped, and the standard and jazz courses keep at most their
    // lesson limits. A course that uses answer types of its own replaces the working catalogue
    // until it is unloaded. Failures are reported; the lists are then empty, never half filled.
    bool LoadCourse(const std::string& storedPath, int exerciseFilter, tChordData& workingCatalog);
    // The user's course, else (with fallBack) the standard course; usable only when some
    // exercise has lessons and every exercise with lessons has a lesson pointer of 1 or more.
    bool LoadUserCourse(TFileUserV5& user, bool fallBack, tChordData& workingCatalog);
    // Empties the lists and gives the working catalogue back if the course had replaced it.
    void UnloadCourse(tChordData& workingCatalog);

    bool Loaded() const { return !file_.empty(); }
    const std::vector<TTutorObject>& Lessons(int exercise) const;
    // Lesson n (1-based) of the exercise, or nullptr.
    const TTutorObject* Lesson(int exercise, int number) const;
    // The header of the loaded course, its table recomputed from the lessons kept.
    const tTutorHeaderV5& Header() const { return header_; }
    // The lesson table as the file holds it: the high-score file counts lessons by it.
    const LessonIndexTable& StoredTable() const { return storedTable_; }
    const std::filesystem::path& CourseFile() const { return file_; }
    const std::string& ShortName() const { return shortName_; }
    bool UsesOwnAnswerTypes() const { return ownAnswerTypes_; }
    bool CatalogReplaced() const { return savedCatalog_.has_value(); }
    // The built-in answer-type names of the program's catalogue at the last load: intervals
    // (37), chords (27), inversions (26), scales (31).
    const std::array<std::vector<std::string>, 4>& BuiltInNames() const { return builtinNames_; }
    // The lesson in progress per exercise (-1 none); Part of the lesson flow, cleared on unload.
    std::array<int, 12> currentLesson{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    // Told when the working catalogue changes (the setup object keeps a copy).
    std::function<void(const tChordData&)> onCatalogChanged;

  private:
    TutorFolders folders_;
    std::array<std::vector<TTutorObject>, 12> lists_;
    tTutorHeaderV5 header_;
    LessonIndexTable storedTable_{};
    std::filesystem::path file_;
    std::string shortName_;
    bool ownAnswerTypes_ = false;
    std::optional<tChordData> savedCatalog_;
    std::array<std::vector<std::string>, 4> builtinNames_;
};

}  // namespace vl
