// Interface texts of the export, the import and the takeover of older data, with the English
// text used when no language file has set them (the same texts as Language/English.lan).
#pragma once

#include <string>

namespace vl {

enum ExchangeTextId : int {
    kTextOtherUsersData = 4020,   // %s the imported user, %s the target, each in quotes
    kTextReplaceCourse = 4023,    // %s the course file
    kTextCourseNotCopied = 4024,  // %s the course file
    kTextExchangeMissing = 4026,
    kTextUserExported = 4028,  // %s the display name
    kTextUserImported = 4029,
    kTextArchiveOf = 4032,  // %s the display name
    kTextNotAnArchive = 4033,
    kTextArchiveTampered = 4035,
    kTextResultsNotCopied = 4036,
    kTextTargetNotReady = 4037,
    kTextMailFailed = 4038,
    kTextArchiveNotCreated = 4039,
    kTextCreateFolder = 4112,     // %s the folder
    kTextTakeOverOldData = 5066,  // %s the display name
    kTextExportFolderCaption = 6066,
    // Texts of this program's own.
    kTextArchiveRefused = 5990,  // %s the reason
    kTextOldDataTaken = 5991,    // %d runs, %d answer types
    kTextNothingNew = 5992,
    kTextRunsImported = 5993,      // %d added, %d there already
    kTextOtherUserRefused = 5994,  // %s the imported user, %s the target
};

// The loaded text of number n, else its English text.
std::string ExchangeText(int n);

}  // namespace vl
