// The setup object: the copies of the exercise setup and the catalogue that the setup window
// edits, handed in before the window shows and handed back when it closes with OK. The window
// itself (pages, actions, splitter) lives in the user interface and fills in through SetupPage.
#pragma once

#include <cstdint>
#include <string>

#include "music/chord_data.h"
#include "setup/setup_record.h"

namespace vl {

// The page of the exercise the setup window shows.
class SetupPage {
  public:
    virtual ~SetupPage() = default;
    // Writes the page's controls into exercise `exercise`'s record of `setup` and, when the page
    // changed catalogue items, those items into `data`. Returns whether it changed `data`.
    virtual bool Collect(int exercise, tExSetupV5& setup, tChordData& data) = 0;
};

class TExSetupParentObject;

// The setup window as the setup object drives it.
class SetupWindowHost {
  public:
    virtual ~SetupWindowHost() = default;
    // Shows the window modally on exercise `exercise`'s page; true when it closed with OK.
    virtual bool RunModal(TExSetupParentObject& setup, int exercise) = 0;
};

class TExSetupParentObject {
  public:
    enum : uint8_t { kModeSetup = 0, kModeResultView = 1 };
    enum : uint8_t { kShowOnPiano = 1, kShowOnGuitar = 2, kShowOnStaff = 3 };

    int32_t SplitterGrab = -1;  // drag state of the window's splitter; -1 = no drag
    int32_t SplitterLastY = -1;
    tChordData DataCopy;       // the catalogue being edited
    bool DataChanged = false;  // a page changed DataCopy
    uint8_t Spare = 0;
    bool ShowUserFilter = false;            // result view: offer the user filter
    uint8_t ItemInstrument = kShowOnPiano;  // how pages show an item; from and to the settings
    uint8_t Mode = kModeSetup;
    int32_t ExerciseNo = -1;                // exercise whose page is shown; -1 none
    tExSetupV5 SetupCopy = DefaultSetup();  // the setup being edited
    std::string FileName;                   // display name, shown in the window caption

    // Exercises with a page in the setup window: 1, 2, 3 and 5. The others pass unchanged.
    static bool HasPage(int exercise);

    // Takes the copies before the window shows (the model part of EditSetup) and returns the
    // exercise whose page is to be shown: `exercise`, or 1 when it is below 1.
    int BeginEdit(int exercise, const tChordData& data, const std::string& displayName,
                  const tExSetupV5& setup);
    // Remembers the exercise whose page is shown.
    void ShowExercisePage(int exercise) { ExerciseNo = exercise; }
    void SetData(const tChordData& data);
    // Shows the setup window modally on the page of `exercise` (below 1: exercise 1) with copies
    // of the catalogue and the setup; true when it was closed with OK. The edited copies stay
    // here for TakeSetup.
    bool EditSetup(int exercise, const tChordData& data, const std::string& displayName,
                   const tExSetupV5& setup, SetupWindowHost& window);
    // Lets the shown page write its controls into the copies (before another page is shown).
    void CollectPage(SetupPage* page);
    // Lets the shown page (when there is one) collect into the copies, then hands SetupCopy out,
    // and DataCopy too when it changed. Returns DataChanged.
    bool TakeSetup(tChordData& data, tExSetupV5& setup, SetupPage* page = nullptr);
};

}  // namespace vl
