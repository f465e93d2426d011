/*
 * Applies a language file in steps: read all of it, put its texts into the interface table, then
 * let the registered handlers pick them up. Reading comes first, so a file that fails to load
 * changes no text. The handler list and the id counter are shared by the whole process without a
 * lock, so registering and loading belong on one thread.
 */
#include "core/language/language_loader.h"

#include <exception>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/texts.h"
#include "core/language/language_file.h"
#include "music/names.h"

namespace vl {
namespace {

struct Registration {
    int id;
    int groups;
    ComposedTextsHandler handler;
};

// A function-local static is built at first use, so registering works even while other globals are
// still being initialised.
std::vector<Registration>& Handlers() {
    static std::vector<Registration> handlers;
    return handlers;
}

int gNextId = 1;

void ReportApplyError(const std::string& where, const std::exception& e) {
    ShowErrorBox("Error loading language file" + where, e.what());
}

}  // namespace

int RegisterComposedTexts(int groupMask, ComposedTextsHandler handler) {
    int id = gNextId++;
    Handlers().push_back({id, groupMask, std::move(handler)});
    return id;
}

void UnregisterComposedTexts(int id) {
    auto& h = Handlers();
    std::erase_if(h, [id](const Registration& r) { return r.id == id; });
}

bool LoadLanguageFile(const std::filesystem::path& file, int groups) {
    LanguageFileContents contents;
    try {
        contents = ReadLanguageFile(file);
    } catch (const std::exception&) {
        ShowMessageBox(InterfaceTextOr(kLanguageErrorCaptionText, "Language file"),
                       InterfaceTextOr(kLanguageErrorText, "The language file could not be read."),
                       file.string(), MsgButtons::Ok, MsgIcon::Error);
        return false;
    }
    for (auto& entry : contents.entries) {
        try {
            SetInterfaceText(entry.number, std::move(entry.text));
        } catch (const std::exception& e) {
            // Stop at the first failure; the texts before it stay applied.
            ReportApplyError(" " + std::to_string(entry.line), e);
            break;
        }
    }
    if (groups & kMainTexts) ApplyMusicTexts();
    // A copy: a handler may register or unregister others.
    std::vector<Registration> handlers = Handlers();
    for (const auto& r : handlers) {
        // One common bit is enough: a handler registered for mask 3 runs in a pass of group 2. It
        // receives the whole mask of the pass, not the overlap.
        if ((r.groups & groups) == 0) continue;
        try {
            r.handler(groups);
        } catch (const std::exception& e) {
            ReportApplyError({}, e);
        }
    }
    return true;
}

}  // namespace vl
