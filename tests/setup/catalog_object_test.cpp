/*
 * Checks the byte layout of the version 4 catalogue, its conversion to the current catalogue, and
 * the object that holds a setup while its pages are shown. The conversion test fills an old and a
 * current catalogue with different entries, converts once and reads the result from the target.
 * The object test needs its calls in order: BeginEdit loads the copies, ShowExercisePage names the
 * exercise, and TakeSetup lets the page write its values before the setup is handed out.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "setup/catalog_v4.h"
#include "setup/setup_object.h"

namespace vl {
namespace {

// Weights count down from 5 in list order, so the third tone gets 3, which the conversion test
// checks. The counter is unsigned and wraps: in a list of eight the last two get 255 and 254, and
// there only the tone count is compared.
std::vector<tToneDef> Tones(std::initializer_list<int> pitches) {
    std::vector<tToneDef> t;
    uint8_t weight = 5;
    for (int p : pitches)
        t.push_back({static_cast<int8_t>(p), 0, 0, weight--});
    return t;
}

TEST(CatalogV4, SectionsLieEndToEnd) {
    using C = tChordDataV4;
    EXPECT_EQ(C::StructureOffset(CatalogSection::Intervals, 1), 12000u);
    EXPECT_EQ(C::NameOffset(CatalogSection::Chords, 1), 2940u);
    // A scale name takes 51 bytes, so the last one ends at 24000, exactly where the first
    // progression structure begins.
    EXPECT_EQ(C::NameOffset(CatalogSection::Scales, 60) + 51, 24000u);
    EXPECT_EQ(C::StructureOffset(CatalogSection::Progressions, 1), 24000u);
    EXPECT_EQ(C::ToneCountOffset(CatalogSection::Progressions, 60) + 1, C::kSize);
    EXPECT_THROW(C::StructureOffset(CatalogSection::Chords, 61), std::out_of_range);
    // Progressions have no names, so even entry 1 is out of range.
    EXPECT_THROW(C::NameOffset(CatalogSection::Progressions, 1), std::out_of_range);
    EXPECT_THROW(C::FromBytes(std::vector<uint8_t>(100)), FormatError);
}

TEST(CatalogV4, EntriesCarryOverAndUserEntriesAreEmptied) {
    tChordDataV4 old;
    old.SetTones(CatalogSection::Chords, 1, Tones({60, 64, 67}));
    old.SetName(CatalogSection::Chords, 1, "major");
    // These are 50 characters but 51 bytes in UTF-8, so a 50-byte limit on the UTF-8 text would
    // cut the name.
    const std::string longName = "\xC3\xA9" + std::string(49, 'x');  // "é" and 49 letters
    old.SetTones(CatalogSection::Scales, 60, Tones({60, 62, 64, 65, 67, 69, 71, 72}));
    old.SetName(CatalogSection::Scales, 60, longName);
    old.SetTones(CatalogSection::Progressions, 5, Tones({60, 65}));

    tChordData target;
    const auto userTones = Tones({60, 61, 62});
    for (CatalogSection s : kAllCatalogSections) {
        // Version 4 stops at entry 60, so 61 is the first entry the conversion has no source for.
        target.SetTones(s, 61, userTones);
        target.SetTones(s, 120, userTones);
        if (tChordData::HasNames(s)) target.SetName(s, 61, "user entry");
    }
    target.SetTones(CatalogSection::Intervals, 7, Tones({60, 66}));  // gone: old entry 7 is empty

    ConvertCatalogV4ToV5(old, target);

    EXPECT_EQ(target.ToneCount(CatalogSection::Chords, 1), 3);
    EXPECT_EQ(target.Tone(CatalogSection::Chords, 1, 1).pitch, 64);
    EXPECT_EQ(target.Tone(CatalogSection::Chords, 1, 2).weight, 3);
    EXPECT_EQ(target.Name(CatalogSection::Chords, 1), "major");
    EXPECT_EQ(target.Name(CatalogSection::Scales, 60), longName);
    EXPECT_EQ(target.ToneCount(CatalogSection::Scales, 60), 8);
    EXPECT_EQ(target.ToneCount(CatalogSection::Progressions, 5), 2);
    EXPECT_EQ(target.Tone(CatalogSection::Progressions, 5, 1).pitch, 65);
    EXPECT_EQ(target.ToneCount(CatalogSection::Intervals, 7), 0);
    for (CatalogSection s : kAllCatalogSections) {
        for (int e : {61, 120}) {
            EXPECT_EQ(target.ToneCount(s, e), 0);
            EXPECT_EQ(target.Name(s, e), "");
            // The structures of the emptied entries stay as they were.
            EXPECT_EQ(target.Tone(s, e, 2).pitch, 62);
        }
    }
}

// A page that marks its exercise's record and, when asked to, changes the catalogue.
class FakePage : public SetupPage {
  public:
    bool changeData = false;
    int collectedFrom = 0;
    // Item 99 shows both which exercise the object passed and that the page's mark reached the
    // setup handed out; the return value reports whether the catalogue was changed.
    bool Collect(int exercise, tExSetupV5& setup, tChordData& data) override {
        collectedFrom = exercise;
        setup.ToneEx(exercise).SetItem(99, true);
        if (changeData) data.SetName(CatalogSection::Chords, 99, "new chord");
        return changeData;
    }
};

TEST(SetupObject, HandsBackTheSetupAndTheCatalogueOnlyWhenChanged) {
    TExSetupParentObject object;
    tChordData catalogue;
    catalogue.SetName(CatalogSection::Chords, 1, "major");
    tExSetupV5 setup = DefaultSetup();
    setup.ToneEx(2).SetItem(20, true);

    EXPECT_EQ(object.BeginEdit(0, catalogue, "My setup", setup), 1);
    EXPECT_EQ(object.ExerciseNo, -1);
    EXPECT_EQ(object.FileName, "My setup");
    EXPECT_EQ(object.SetupCopy, setup);
    EXPECT_EQ(object.DataCopy, catalogue);
    EXPECT_FALSE(object.DataChanged);
    EXPECT_EQ(object.BeginEdit(3, catalogue, "My setup", setup), 3);

    object.ShowExercisePage(2);
    FakePage page;
    tChordData outCatalogue;
    tExSetupV5 outSetup;
    EXPECT_FALSE(object.TakeSetup(outCatalogue, outSetup, &page));
    EXPECT_EQ(page.collectedFrom, 2);
    EXPECT_TRUE(outSetup.ToneEx(2).Item(99));
    EXPECT_TRUE(outSetup.ToneEx(2).Item(20));
    EXPECT_EQ(outCatalogue, tChordData()) << "an unchanged catalogue is not handed out";

    page.changeData = true;
    // The whole catalogue comes out, with the entry loaded by BeginEdit beside the page's new one.
    EXPECT_TRUE(object.TakeSetup(outCatalogue, outSetup, &page));
    EXPECT_EQ(outCatalogue.Name(CatalogSection::Chords, 99), "new chord");
    EXPECT_EQ(outCatalogue.Name(CatalogSection::Chords, 1), "major");

    object.SetData(catalogue);
    EXPECT_FALSE(object.DataChanged);
    EXPECT_TRUE(TExSetupParentObject::HasPage(5));
    EXPECT_FALSE(TExSetupParentObject::HasPage(4));
}

}  // namespace
}  // namespace vl
