/*
 * Finds the file of a user's course, reads it and holds its lessons. Stored paths may carry the
 * mark of the common folder, so they are resolved to a real path before a file is opened.
 * LoadUserCourse picks the path, falls back to the standard course if asked and checks the user's
 * lesson pointers, while LoadCourse parses the file and fills the lists. A course with answer
 * types of its own overwrites the caller's catalogue, and UnloadCourse puts the saved one back, so
 * both must be given the same catalogue object.
 */
#include "tutor/tutor_course.h"

#include <algorithm>
#include <fstream>

#include "base/files.h"
#include "base/messages.h"
#include "base/paths.h"
#include "music/catalog.h"
#include "store/highscore.h"

namespace vl {
namespace {

// The error code overload does not throw on a file system error: a path that cannot be examined
// counts as no file.
bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

// Files of `folder` whose names start with `prefix` and end in ".tut", by name.
std::vector<std::string> CourseFilesIn(const std::filesystem::path& folder,
                                       const std::string& prefix) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error while opening or advancing ends the loop, and the names found so far are still
    // returned.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string n = it->path().filename().string();
        // At least one character must stand between prefix and ending: "Stdtut_.tut" has 11
        // characters, no more than 7 + 4, and is passed over.
        if (n.size() > prefix.size() + 4 && n.compare(0, prefix.size(), prefix) == 0 &&
            n.compare(n.size() - 4, 4, ".tut") == 0 && IsFile(it->path()))
            names.push_back(n);
    }
    // A directory is listed in no fixed order; sorting makes the callers' front() the same file
    // each time.
    std::sort(names.begin(), names.end());
    return names;
}

// Copies a built-in course into the common folder (an existing copy is kept). The copy
// appears under its name only once it is complete, so an interrupted copy is made again the
// next time instead of leaving a cut-off course for good.
std::optional<std::string> CopyToCommon(const std::string& name, const TutorFolders& f) {
    std::error_code ec;
    std::filesystem::create_directories(f.common, ec);
    const std::filesystem::path target = f.common / name;
    // Errors of the copy are not caught here; they reach the handler in FindCourseFile.
    if (!std::filesystem::exists(target, ec))
        WriteFileAtomic(target, ReadWholeFile(f.language / name));
    // The test above also accepts a folder of that name, so the target must still prove to be a
    // regular file.
    if (!IsFile(target)) return std::nullopt;
    return MarkCommonPath(name);
}

}  // namespace

// The mark may stand anywhere in the path, folder names included, and case counts. A path with
// both marks is a standard course, since that test comes first.
int CourseKindOfPath(std::string_view path) {
    if (path.empty()) return -1;
    if (path.find("Stdtut_") != std::string_view::npos) return 0;
    if (path.find("Jzztut_") != std::string_view::npos) return 1;
    return 2;
}

// An empty path returns -1 and leaves the user's record as it was.
int CourseKindOf(const std::string& path, TFileUserV5& user) {
    int kind = CourseKindOfPath(path);
    if (kind < 0) return kind;
    user.SetCurrentCourse(kind);
    if (kind == 2) user.SetOtherCoursePath(path);
    return kind;
}

// The user's language comes first, from the common folder and then from the built-in ones. Next
// comes any copy already in the common folder, then English, then the first built-in course by
// name. An exception ends the search with a message and nullopt; later candidates are not tried.
std::optional<std::string> FindCourseFile(bool jazz, const TutorFolders& f) {
    const std::string prefix = jazz ? "Jzztut_" : "Stdtut_";
    const std::string mine = prefix + f.languageName + ".tut";
    try {
        if (IsFile(f.common / mine)) return MarkCommonPath(mine);
        if (IsFile(f.language / mine)) return CopyToCommon(mine, f);
        if (auto any = CourseFilesIn(f.common, prefix); !any.empty())
            return MarkCommonPath(any.front());
        std::string english = prefix + "English.tut";
        if (IsFile(f.language / english)) return CopyToCommon(english, f);
        if (auto any = CourseFilesIn(f.language, prefix); !any.empty())
            return CopyToCommon(any.front(), f);
    } catch (const std::exception& e) {
        ShowErrorBox("Error finding a valid tutor", e.what());
    }
    return std::nullopt;
}

// For courses 0 and 1 the path is searched anew at each call, which can copy a file into the
// common folder. Only course 2 has a path stored with the user.
std::string CoursePathOf(const TFileUserV5& user, const TutorFolders& f) {
    switch (user.CurrentCourse()) {
        case 0:
            return FindCourseFile(false, f).value_or("");
        case 1:
            return FindCourseFile(true, f).value_or("");
        case 2:
            return user.OtherCoursePath();
        default:
            return {};
    }
}

std::optional<std::filesystem::path> ResolveCoursePath(const std::string& stored,
                                                       const TutorFolders& f) {
    return ResolveCommonPath(stored, f.common);
}

std::optional<tTutorHeaderV5> ReadCourseHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<uint8_t> head(kCourseHeaderSize);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    // Cut to the bytes really read, so the parser sees a short file as short and not as one padded
    // with zeros.
    head.resize(static_cast<size_t>(in.gcount()));
    auto h = ParseCourseHeader(head);
    if (h && h->title.empty()) h->title = file.filename().string();
    return h;
}

std::optional<HighScoreCourse> HighScoreCourseOf(const std::filesystem::path& courseFile) {
    auto h = ReadCourseHeader(courseFile);
    if (!h) return std::nullopt;
    return HighScoreCourse{h->title, h->table};
}

// A header that cannot be read is not remembered, so the file is tried again at the next call. A
// remembered title is kept even if the file changes later.
std::string CourseTitleCache::TitleOf(const std::filesystem::path& file) {
    std::string key = file.string();
    for (const auto& [path, title] : entries_)
        if (path == key) return title;
    auto h = ReadCourseHeader(file);
    if (!h) return {};
    if (entries_.size() < kCapacity) entries_.emplace_back(key, h->title);
    return h->title;
}

std::function<std::optional<std::string>(const TFileUserV5&)> CourseTitleProvider(
    TutorFolders folders, CourseTitleCache& cache) {
    // The folders are moved into the function, but the cache is held by reference and must outlive
    // it.
    return [folders = std::move(folders),
            &cache](const TFileUserV5& user) -> std::optional<std::string> {
        auto file = ResolveCoursePath(CoursePathOf(user, folders), folders);
        if (!file || file->empty()) return std::nullopt;
        std::string title = cache.TitleOf(*file);
        if (title.empty()) return std::nullopt;
        return title;
    };
}

const std::vector<TTutorObject>& TutorCourse::Lessons(int exercise) const {
    // One shared empty list lets an exercise outside 1..12 return a reference like any other.
    static const std::vector<TTutorObject> none;
    if (exercise < 1 || exercise > 12) return none;
    return lists_[static_cast<size_t>(exercise - 1)];
}

// The pointer leads into the list itself, so it must not be kept across a load or an unload.
const TTutorObject* TutorCourse::Lesson(int exercise, int number) const {
    const auto& list = Lessons(exercise);
    if (number < 1 || static_cast<size_t>(number) > list.size()) return nullptr;
    return &list[static_cast<size_t>(number - 1)];
}

void TutorCourse::UnloadCourse(tChordData& workingCatalog) {
    currentLesson.fill(-1);
    for (auto& l : lists_)
        l.clear();
    header_ = tTutorHeaderV5{};
    header_.table.fill(0);
    storedTable_.fill(0);
    shortName_.clear();
    file_.clear();
    ownAnswerTypes_ = false;
    // A saved catalogue exists only while a course's own is in use. It is dropped once restored,
    // so a second unload leaves the catalogue alone.
    if (savedCatalog_) {
        workingCatalog = *savedCatalog_;
        savedCatalog_.reset();
        if (onCatalogChanged) onCatalogChanged(workingCatalog);
    }
}

bool TutorCourse::LoadCourse(const std::string& storedPath, int filter,
                             tChordData& workingCatalog) {
    auto file = ResolveCoursePath(storedPath, folders_);
    if (!file) {
        ShowErrorBox("The course path leads out of the common folder.", storedPath);
        return false;
    }
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(*file);
    } catch (const FileError& e) {
        ShowErrorBox(e.what());
        return false;
    }
    auto header = ParseCourseHeader(bytes);
    if (!header) return false;  // not a course, or too short: silently
    // This gets the table as stored in the file, not the one recomputed below from the lessons
    // kept.
    CheckHighScoreFile(*file, header->table);

    vl::CourseFile course;
    try {
        course = LoadCourseFile(bytes);
    } catch (const std::exception& e) {
        // A full load that fails here drops the course loaded before; a check of one exercise
        // leaves the lists as they are.
        if (filter == 0) UnloadCourse(workingCatalog);
        ShowErrorBox("error loading tutorlessons", e.what());
        return false;
    }

    builtinNames_ = {};
    for (int i = 1; i <= kBuiltInIntervals; ++i)
        builtinNames_[0].push_back(workingCatalog.Name(CatalogSection::Intervals, i));
    for (int i = 1; i <= kBuiltInChords; ++i)
        builtinNames_[1].push_back(workingCatalog.Name(CatalogSection::Chords, i));
    for (int i = 1; i <= kBuiltInInversions; ++i)
        builtinNames_[2].push_back(workingCatalog.Name(CatalogSection::Inversions, i));
    for (int i = 1; i <= kBuiltInScales; ++i)
        builtinNames_[3].push_back(workingCatalog.Name(CatalogSection::Scales, i));

    // The old course goes only after the new one has been parsed. Unloading also gives back the
    // program's catalogue, so the copy saved further down is the program's and not that of the
    // previous course.
    if (filter == 0) {
        UnloadCourse(workingCatalog);
        header_ = course.header;
        storedTable_ = course.header.table;
    }
    const int kind = CourseKindOfPath(storedPath);
    for (int e = 1; e <= 12; ++e) {
        if (filter != 0 && filter != e) continue;
        auto& list = lists_[static_cast<size_t>(e - 1)];
        for (auto& item : course.lessons[static_cast<size_t>(e - 1)]) {
            // This comes before the lessons are sorted out, so even a lesson that is not kept can
            // bring in the course's catalogue.
            if (SectionUsesOwnAnswerTypes(e, item.section, course.version)) ownAnswerTypes_ = true;
            if (filter != 0) continue;
            // Version 4 courses skip both tests and keep all their lessons.
            if (course.version >= 5) {
                if (!IsOfferedExercise(e)) continue;
                // The standard and jazz courses keep at most their limit; other courses all.
                if (kind <= 1 && static_cast<int>(list.size()) >= LessonLimit(kind, e)) continue;
            }
            list.push_back(std::move(item));
        }
    }
    if (filter == 0) {
        if (ownAnswerTypes_) {
            // Saved before the overwrite on the next line, as UnloadCourse has no other source for
            // the program's catalogue.
            if (!savedCatalog_) savedCatalog_ = workingCatalog;
            workingCatalog = course.catalog;
            if (onCatalogChanged) onCatalogChanged(workingCatalog);
        }
        file_ = *file;
    }
    // The name ends at the first dot: "Stdtut_English.tut" gives "Stdtut_English".
    if (shortName_.empty()) {
        std::string name = file->filename().string();
        shortName_ = name.substr(0, name.find('.'));
    }
    // Running totals of the lessons kept: with 3, 0 and 5 lessons in exercises 1 to 3 the table
    // starts 0, 3, 3, 8. Entries from 13 on repeat the total.
    header_.table[0] = 0;
    for (size_t e = 1; e <= 12; ++e)
        header_.table[e] =
            static_cast<int16_t>(header_.table[e - 1] + static_cast<int16_t>(lists_[e - 1].size()));
    for (size_t i = 13; i < 20; ++i)
        header_.table[i] = header_.table[12];
    return true;
}

bool TutorCourse::LoadUserCourse(TFileUserV5& user, bool fallBack, tChordData& workingCatalog) {
    bool ok = false;
    std::string path = CoursePathOf(user, folders_);
    if (!path.empty()) {
        auto file = ResolveCoursePath(path, folders_);
        // Testing for the file first lets a missing course go on to the fallback without the error
        // box LoadCourse would show.
        ok = file && IsFile(*file) && LoadCourse(path, 0, workingCatalog);
    }
    if (!ok && fallBack) {
        if (auto standard = FindCourseFile(false, folders_);
            standard && LoadCourse(*standard, 0, workingCatalog)) {
            // The user is switched before the check below, so that the lesson pointers looked at
            // are those of the standard course.
            user.SetCurrentCourse(0);
            ok = true;
        }
    }
    bool anyLessons = false, pointersOk = true;
    int course = user.CurrentCourse();
    for (int e = 1; e <= 12; ++e) {
        if (Lessons(e).empty()) continue;
        anyLessons = true;
        if (course < 0 || course > 2 || user.LessonPointer(course, e) <= 0) pointersOk = false;
    }
    // A course that loaded but fails the checks is unloaded again, which also restores the
    // catalogue. A switch to the standard course made above stays in the user's record.
    if (!ok || !anyLessons || !pointersOk) {
        UnloadCourse(workingCatalog);
        return false;
    }
    return true;
}

}  // namespace vl
