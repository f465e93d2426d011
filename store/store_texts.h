// Interface texts of the user and result store, with the English text used when no language
// file has set them (the same texts as Language/English.lan).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vl {

enum StoreTextId : int {
    kTextExportFolderMissing = 4113,
    kTextAccessLevel0 = 4130,
    kTextAccessLevel1 = 4132,
    kTextAccessLevel2 = 4134,
    kTextAccessLevel3 = 4135,
    kTextErrorCaption = 5005,
    kTextCannotStoreResults = 5027,
    kTextUserNamePrompt = 5030,
    kTextCannotWriteIds = 5031,
    kTextFileBusy = 5032,
    kTextCannotSaveUser = 5033,
    kTextCannotCalculateUser = 5035,
    kTextCannotSaveSettings = 5038,
    kTextCannotSaveCommon = 5040,
    kTextCannotDeleteResults = 5042,
    kTextUserDamaged = 5045,
    kTextFilesExported = 6068,
    // Texts of this program's own (no counterpart in older language files).
    kTextResultsDamaged = 5980,
    kTextNoFreeId = 5981,
};

// The English texts of the numbers above (Language/English.lan holds the same).
const std::vector<std::pair<int, const char*>>& StoreEnglishTexts();

// The loaded text of number n, else its English text.
std::string StoreText(int n);

// The name of an access level shown in lists and in Users.csv (empty for levels 4 and 5).
std::string AccessLevelName(int level);

}  // namespace vl
