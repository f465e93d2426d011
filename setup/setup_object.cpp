/*
 * Holds working copies of the setup and the catalogue, so the caller's own stay untouched until
 * TakeSetup. BeginEdit fills the copies before the window runs. CollectPage then writes the shown
 * page into them, and TakeSetup does so once more before handing them out.
 */
#include "setup/setup_object.h"

namespace vl {

bool TExSetupParentObject::HasPage(int exercise) {
    return exercise == 1 || exercise == 2 || exercise == 3 || exercise == 5;
}

int TExSetupParentObject::BeginEdit(int exercise, const tChordData& data,
                                    const std::string& displayName, const tExSetupV5& setup) {
    // With -1 CollectPage does nothing until ShowExercisePage has set an exercise from 1 to 12.
    ExerciseNo = -1;
    Mode = kModeSetup;
    SetupCopy = setup;
    DataCopy = data;
    DataChanged = false;
    FileName = displayName;
    return exercise < 1 ? 1 : exercise;
}

void TExSetupParentObject::SetData(const tChordData& data) {
    DataCopy = data;
    DataChanged = false;
}

bool TExSetupParentObject::EditSetup(int exercise, const tChordData& data,
                                     const std::string& displayName, const tExSetupV5& setup,
                                     SetupWindowHost& window) {
    const int shown = BeginEdit(exercise, data, displayName, setup);
    return window.RunModal(*this, shown);
}

void TExSetupParentObject::CollectPage(SetupPage* page) {
    if (page && ExerciseNo >= 1 && ExerciseNo <= 12) {
        // Only raises the flag, so a page without catalogue changes keeps an earlier page's.
        if (page->Collect(ExerciseNo, SetupCopy, DataCopy)) DataChanged = true;
    }
}

bool TExSetupParentObject::TakeSetup(tChordData& data, tExSetupV5& setup, SetupPage* page) {
    CollectPage(page);
    if (DataChanged) data = DataCopy;
    setup = SetupCopy;
    return DataChanged;
}

}  // namespace vl
