// Course files: compile a readable source into a .tut file, and show what a .tut file holds.
#include <cstdio>

#include "base/files.h"
#include "store/records.h"
#include "tool/command.h"
#include "tool/tool_json.h"
#include "tutor/course_compiler.h"
#include "tutor/course_file.h"

namespace {

using vltool::Args;
using vltool::JsonString;

std::string OneLine(std::string s) {
    for (size_t at; (at = s.find("\r\n")) != std::string::npos;)
        s.replace(at, 2, " / ");
    return s;
}

bool OwnAnswerTypes(const vl::CourseFile& c) {
    for (int e = 1; e <= 12; ++e)
        for (const auto& l : c.lessons[static_cast<size_t>(e - 1)])
            if (vl::SectionUsesOwnAnswerTypes(e, l.section, c.version)) return true;
    return false;
}

vltool::ToolCommand courseCompile("course compile",
                                  "SOURCE OUT.tut  (the source format: docs/course-source.md)", {},
                                  [](const Args& a) {
                                      a.expectAtMost(2);
                                      std::filesystem::path source = a.at(0, "SOURCE");
                                      std::filesystem::path out = a.at(1, "OUT.tut");
                                      vl::CompiledCourse c = vl::CompileCourseFile(source, out);
                                      std::printf("compiled \"%s\": %d lessons into %s\n",
                                                  c.header.title.c_str(), c.header.TotalLessons(),
                                                  out.string().c_str());
                                      return 0;
                                  });

vltool::ToolCommand courseShow("course show", "FILE [--json]", {"--json"}, [](const Args& a) {
    a.expectAtMost(1);
    std::filesystem::path file = a.at(0, "FILE");
    vl::CourseFile c = vl::LoadCourseFile(vl::ReadWholeFile(file));
    const auto& h = c.header;
    if (a.flag("--json")) {
        std::printf(
            "{\"version\": %d, \"title\": %s, \"author\": %s, \"description\": %s, \"table\": [",
            c.version, JsonString(h.title).c_str(), JsonString(h.author).c_str(),
            JsonString(h.description).c_str());
        for (size_t i = 0; i < 20; ++i)
            std::printf("%s%d", i ? ", " : "", h.table[i]);
        std::printf("], \"own_answer_types\": %s, \"exercises\": [",
                    OwnAnswerTypes(c) ? "true" : "false");
        bool firstEx = true;
        for (int e = 1; e <= 12; ++e) {
            const auto& lessons = c.lessons[static_cast<size_t>(e - 1)];
            if (lessons.empty()) continue;
            std::printf("%s\n  {\"exercise\": %d, \"offered\": %s, \"lessons\": [",
                        firstEx ? "" : ",", e, vl::IsOfferedExercise(e) ? "true" : "false");
            firstEx = false;
            for (size_t n = 0; n < lessons.size(); ++n) {
                const auto& l = lessons[n];
                std::printf(
                    "%s\n    {\"number\": %zu, \"title\": %s, \"questions\": %u, \"pass\": %u, "
                    "\"fallback\": %u, "
                    "\"weight\": %u, \"text\": %s}",
                    n ? "," : "", n + 1, JsonString(l.title).c_str(), l.questions, l.passPercent,
                    l.fallbackPercent, l.weight, JsonString(l.text).c_str());
            }
            std::printf("]}");
        }
        std::printf("\n]}\n");
        return 0;
    }
    std::printf("course: %s\n", h.title.c_str());
    std::printf("version: %d\n", c.version);
    std::printf("author: %s\n", h.author.c_str());
    std::printf("description: %s\n", OneLine(h.description).c_str());
    std::printf("answer types of its own: %s\n", OwnAnswerTypes(c) ? "yes" : "no");
    for (int e = 1; e <= 12; ++e) {
        const auto& lessons = c.lessons[static_cast<size_t>(e - 1)];
        if (lessons.empty()) continue;
        std::printf(
            "exercise %d: %zu lessons%s\n", e, lessons.size(),
            vl::IsOfferedExercise(e) ? "" : " (exercise not offered: the program skips them)");
        for (size_t n = 0; n < lessons.size(); ++n) {
            const auto& l = lessons[n];
            std::printf("  %zu. %s: %u questions, pass %u%%, fall back below %u%%, weight %u\n",
                        n + 1, l.title.c_str(), l.questions, l.passPercent, l.fallbackPercent,
                        l.weight);
        }
    }
    return 0;
});

}  // namespace
