/*
 * Checks the rules behind choosing a setup file: the filters offered, the extension added, the
 * folder a dialog starts in and the folders that can be stored. The tests pass plain strings and
 * compare results, without opening a dialog or a file.
 */
#include <gtest/gtest.h>

#include "setup/setup_file_choice.h"

namespace vl {
namespace {

TEST(SetupFileChoice, OpeningReadsEveryVersionSavingOffersBoth) {
    const auto open = SetupOpenFilters();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_FALSE(open[0].older);
    const auto save = SetupSaveFilters();
    EXPECT_EQ(FilterList(save), "Virandole 5.0 (*.kel);;Virandole 4.0 (*.kel)");
    EXPECT_FALSE(OlderFormatChosen(save, save[0].label));
    EXPECT_TRUE(OlderFormatChosen(save, save[1].label));
    // A label that isn't in the list counts as the current format.
    EXPECT_FALSE(OlderFormatChosen(save, "All files (*)"));
    EXPECT_FALSE(OlderFormatChosen(open, open[0].label));
}

TEST(SetupFileChoice, ExtensionIsAddedOnce) {
    EXPECT_EQ(WithSetupExtension("/h/a"), "/h/a.kel");
    EXPECT_EQ(WithSetupExtension("/h/a.kel"), "/h/a.kel");
    EXPECT_EQ(WithSetupExtension("/h/A.KEL"), "/h/A.KEL");
    // Just the end of the name counts, so an earlier .kel doesn't stop the extension being added.
    EXPECT_EQ(WithSetupExtension("/h/a.kel.old"), "/h/a.kel.old.kel");
    EXPECT_EQ(WithSetupExtension("/h/kel"), "/h/kel.kel");
}

TEST(SetupFileChoice, StartFolders) {
    // Opening and saving the customized setup start in the stored folder; saving a named
    // setup starts at it; no stored folder gives the personal one.
    EXPECT_EQ(SetupDialogStart(false, false, "/s/x.kel", "/stored", "/home"), "/stored");
    EXPECT_EQ(SetupDialogStart(true, true, "", "/stored", "/home"), "/stored");
    EXPECT_EQ(SetupDialogStart(true, false, "/s/x.kel", "/stored", "/home"), "/s/x.kel");
    // A bare file name has no folder to start in, so the stored one is used.
    EXPECT_EQ(SetupDialogStart(true, false, "x.kel", "/stored", "/home"), "/stored");
    // A stored folder of blanks counts as none.
    EXPECT_EQ(SetupDialogStart(false, true, "", "  ", "/home"), "/home");
}

TEST(SetupFileChoice, OnlyAFolderTheSettingsHoldWhole) {
    EXPECT_EQ(StorableSetupFolder("/home/ann/Setups"), "/home/ann/Setups");
    EXPECT_EQ(StorableSetupFolder("/home/ann/Übungen"), "/home/ann/Übungen");
    EXPECT_FALSE(StorableSetupFolder(""));
    EXPECT_FALSE(StorableSetupFolder("/home/ann/练习"));  // not in Windows-1252
    // The slash and 254 letters make 255 characters, which still fit; one more does not.
    EXPECT_TRUE(StorableSetupFolder("/" + std::string(254, 'a')));
    EXPECT_FALSE(StorableSetupFolder("/" + std::string(255, 'a')));
}

}  // namespace
}  // namespace vl
