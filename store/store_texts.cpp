#include "store/store_texts.h"

#include "base/texts.h"

namespace vl {

std::string StoreText(int n) {
    const char* english = "";
    switch (n) {
        case kTextExportFolderMissing:
            english = "The destination folder does not exist.";
            break;
        case kTextAccessLevel0:
            english = "Guest";
            break;
        case kTextAccessLevel1:
            english = "Student";
            break;
        case kTextAccessLevel2:
            english = "Teacher";
            break;
        case kTextAccessLevel3:
            english = "Administrator";
            break;
        case kTextErrorCaption:
            english = "Error";
            break;
        case kTextCannotStoreResults:
            english = "Could not store the results.";
            break;
        case kTextUserNamePrompt:
            english = "Please enter your name:";
            break;
        case kTextCannotWriteIds:
            english = "Could not write to the shared data file.";
            break;
        case kTextFileBusy:
            english = "The file is in use by another copy of the program.";
            break;
        case kTextCannotSaveUser:
            english = "Could not save the user %s.";
            break;
        case kTextCannotCalculateUser:
            english = "Could not calculate the results of %s.";
            break;
        case kTextCannotSaveSettings:
            english = "Could not save the program settings.";
            break;
        case kTextCannotSaveCommon:
            english = "Could not save the shared data file.";
            break;
        case kTextCannotDeleteResults:
            english = "Could not delete results of user %d.";
            break;
        case kTextUserDamaged:
            english = "The record of user %s is damaged and there is no good copy of it.";
            break;
        case kTextCustomizedSetup:
            english = "Customized";
            break;
        case kTextFilesExported:
            english = "The results were exported to:%s";
            break;
        case kTextResultsDamaged:
            english = "Some results in %s are damaged (%s). They are kept as they are and marked.";
            break;
        case kTextNoFreeId:
            english = "No free id is left.";
            break;
        default:
            break;
    }
    return InterfaceTextOr(n, english);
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
