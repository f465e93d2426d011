/*
 * Pairs the store's text numbers with built-in English wordings and looks texts up by number. A
 * lookup prefers the loaded interface text and falls back to the English one, and the access level
 * names take the same path.
 */
#include "store/store_texts.h"

#include <utility>

#include "base/texts.h"

namespace vl {

const std::vector<std::pair<int, const char*>>& StoreEnglishTexts() {
    // Built on the first call and then shared by reference. The %s and %d places must suit the
    // arguments callers hand to FormatText: kTextUserDamaged takes one string, kTextResultsDamaged
    // two.
    static const std::vector<std::pair<int, const char*>> texts = {
        {kTextExportFolderMissing, "The destination folder does not exist."},
        {kTextAccessLevel0, "Guest"},
        {kTextAccessLevel1, "Student"},
        {kTextAccessLevel2, "Teacher"},
        {kTextAccessLevel3, "Administrator"},
        {kTextErrorCaption, "Error"},
        {kTextCannotStoreResults, "Could not store the results."},
        {kTextUserNamePrompt, "Please enter your name:"},
        {kTextCannotWriteIds, "Could not write to the shared data file."},
        {kTextFileBusy, "The file is in use by another copy of the program."},
        {kTextCannotSaveUser, "Could not save the user %s."},
        {kTextCannotCalculateUser, "Could not calculate the results of %s."},
        {kTextCannotSaveSettings, "Could not save the program settings."},
        {kTextCannotSaveCommon, "Could not save the shared data file."},
        {kTextCannotDeleteResults, "Could not delete results of user %d."},
        {kTextUserDamaged, "The record of user %s is damaged and there is no good copy of it."},
        {kTextResultsDamaged,
         "Some results in %s are damaged (%s). They are kept as they are and marked."},
        {kTextNoFreeId, "No free id is left."},
        {kTextFilesExported, "The results were exported to:%s"},
    };
    return texts;
}

std::string StoreText(int n) {
    // A linear search, enough for so short a table; the number decides, so the order of the
    // entries is free.
    for (const auto& [number, english] : StoreEnglishTexts())
        if (number == n) return InterfaceTextOr(n, english);
    // A number outside the table has no English wording to fall back on.
    return InterfaceText(n);
}

std::string AccessLevelName(int level) {
    switch (level) {
        case 0:
            return StoreText(kTextAccessLevel0);
        case 1:
            return StoreText(kTextAccessLevel1);
        case 2:
            return StoreText(kTextAccessLevel2);
        case 3:
            return StoreText(kTextAccessLevel3);
        default:
            return {};
    }
}

}  // namespace vl
