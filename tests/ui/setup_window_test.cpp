// The setup window and its item page: what OK stores in the setup and the catalogue, what the
// item actions offer per exercise, and that pages keep their changes until OK or cancel.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "base/texts.h"
#include "core/language/language_loader.h"
#include "music/catalog.h"
#include "settings/settings_record.h"
#include "setup/chord_edit_tones.h"
#include "tests/support/qt_app.h"
#include "ui/setup_window.h"

namespace vl {
namespace {

// Hands out the QApplication of the test support; widgets cannot be built without one.
QApplication& App() {
    return vltest::TestApp();
}

// The built-in catalogue with names, and three user chords: 30 "My chord" (C E G), 31 with
// tones but no name, 32 empty.
tChordData Catalog() {
    // Entries are counted from 1. Of the user chords 28 and 29 also stay empty, which makes 28 the
    // first free one for the new-chord test. The built-in chord names carry an "&" to show that
    // the list hides it while the catalogue keeps it.
    tChordData c = BuiltInCatalog();
    for (int i = 1; i <= kBuiltInChords; ++i)
        c.SetName(CatalogSection::Chords, i, "Chord &" + std::to_string(i));
    for (int i = 1; i <= kBuiltInIntervals; ++i)
        c.SetName(CatalogSection::Intervals, i, "Interval " + std::to_string(i));
    const tToneDef tones[] = {{60, 0, 0, 0}, {64, 0, 0, 0}, {67, 0, 0, 0}};
    c.SetTones(CatalogSection::Chords, 30, tones);
    c.SetName(CatalogSection::Chords, 30, "My chord");
    c.SetTones(CatalogSection::Chords, 31, tones);
    return c;
}

// The application exists before the window the fixture holds.
struct WithApp {
    WithApp() { App(); }
};

// WithApp is a base class because bases are constructed before members: the window member needs
// the application already in its constructor, and SetUp would run too late for that.
class SetupWindowTest : public ::testing::Test, WithApp {
  protected:
    void SetUp() override {
        App();
        // A recognisable text for empty entries, so that the tests can tell the placeholder in the
        // list from the empty name in the catalogue.
        SetInterfaceText(kEmptyEntryText, "(empty)");
        settings.Set(setting::kTipsMask, uint32_t{0});  // deleting does not ask
        setup = DefaultSetup();
        data = Catalog();
    }
    // The interface texts are shared by the whole process; without this, the texts one test loads
    // would still be there for the next.
    void TearDown() override { ClearInterfaceTexts(); }

    // Opens the window on exercise n's page without a modal loop.
    void Open(int n) {
        // The object takes the catalogue and setup to edit first; the window then shows that
        // object, so the order cannot be turned round.
        object.BeginEdit(n, data, "Test setup", setup);
        window.Open(object, n);
    }
    // What OK hands out.
    bool Ok(tChordData& outData, tExSetupV5& outSetup) {
        // Starts from the fixture's catalogue and lets TakeSetup write the changes into it. The
        // result tells whether the catalogue changed, not the setup: it is false when only setup
        // values differ and true after a chord was deleted, added or edited.
        outData = data;
        window.Close();
        return object.TakeSetup(outData, outSetup, window.ShownPage());
    }
    // Entries count from 1 and list rows from 0, here and in the two helpers below.
    void Current(int entry) { window.ItemPage()->List()->setCurrentRow(entry - 1); }
    void Check(int entry, bool on) {
        window.ItemPage()->List()->item(entry - 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
    bool Checked(int entry) {
        return window.ItemPage()->List()->item(entry - 1)->checkState() == Qt::Checked;
    }

    // The window reads and writes this very record, as the tests that set a value before Open and
    // read it after Close show. Members are destroyed in reverse order, so the record has to stay
    // declared ahead of the window.
    SettingsRecord settings = DefaultSettingsBlock();
    TExSetupParentObject object;
    TExSetupParentForm window{nullptr, settings};
    tExSetupV5 setup;
    tChordData data;
};

TEST_F(SetupWindowTest, OkClearsAdvancedRootsAndPlayTonicButKeepsTheRootsPart) {
    struct Case {
        int exercise;
        uint8_t root, tonic, wantRoot, wantTonic;
    };
    // The root byte keeps its low half and loses its high half: 0x12 becomes 0x02. The tonic byte
    // keeps its high half, the kind, and loses its low half: 0x31 becomes 0x30. A kind of 0 is
    // stored as 1, so 0x00 becomes 0x10.
    const Case cases[] = {
        {1, 0x12, 0x21, 0x02, 0x20}, {2, 0x12, 0x21, 0x02, 0x20}, {3, 0x10, 0x31, 0x00, 0x30},
        {1, 0x01, 0x11, 0x01, 0x10}, {3, 0x02, 0x00, 0x02, 0x10},  // kind 0 reads as base tones
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exercise);
        // A new default setup for each case, so that the bytes and root limits of the case before
        // do not carry over.
        setup = DefaultSetup();
        tToneExSetup& r = setup.ToneEx(c.exercise);
        r.SetRootByte(c.root);
        r.SetTonicByte(c.tonic);
        r.Roots().SetLimits(80, 50);
        r.Roots().SetKeyFlag(4, true);
        // Copied before the window opens, to be compared with the roots part that comes out.
        const tRootsSetup roots = r.Roots();
        Open(c.exercise);
        tChordData d;
        tExSetupV5 out;
        // False although the setup differs, because nothing in the catalogue was touched.
        EXPECT_FALSE(Ok(d, out));
        const tToneExSetup& o = out.ToneEx(c.exercise);
        EXPECT_EQ(o.RootByte(), c.wantRoot);
        EXPECT_EQ(o.TonicByte(), c.wantTonic);
        EXPECT_TRUE(o.Roots() == roots);
        // The setup changed, so the kernel marks it changed and asks before it is lost.
        EXPECT_FALSE(out == setup);
        // The option words the page sets: everything allowed, naming and identification 3.
        EXPECT_EQ(o.Options().AllowedOptions, 0xFFFFFFFFu);
        // Bytes 0 and 1 of the first value word hold the naming and the identification setting.
        EXPECT_EQ(tExOptionWords::ByteOf(o.Options().OptionValues1, 0), 3);
        EXPECT_EQ(tExOptionWords::ByteOf(o.Options().OptionValues1, 1), 3);
        // The page replaces the allowed options and the values but leaves the forced options as
        // they came in.
        EXPECT_EQ(o.Options().ForcedOptions, r.Options().ForcedOptions);
    }
}

TEST_F(SetupWindowTest, NothingCheckedOrOnlyEmptyEntriesCheckedAsksChordOne) {
    for (bool onlyEmpty : {false, true}) {
        SCOPED_TRACE(onlyEmpty);
        setup = DefaultSetup();
        Open(1);
        // The default setup has chords checked, so they are cleared first; the second round then
        // checks only entries without tones.
        window.DeselectAllAction()->trigger();
        if (onlyEmpty) {
            // The empty user entries, the last one included.
            Check(32, true);
            Check(120, true);
        }
        tChordData d;
        tExSetupV5 out;
        Ok(d, out);
        // A check mark on an empty entry does not count as a choice. Both rounds therefore end
        // with nothing to ask, and chord 1 is put in so that the exercise has an item.
        EXPECT_EQ(out.ToneEx(1).SelectedItems(), std::vector<int>{1});
    }
}

TEST_F(SetupWindowTest, DeletingUserChordThirtyEmptiesItInTheCatalogueAndTheSetup) {
    // Chosen in the setup beforehand, so that its removal there can be seen and not only its
    // removal from the catalogue.
    setup.ToneEx(1).SetItem(30, true);
    Open(1);
    // The item actions work on the current row, so it has to be set before Delete is looked at or
    // triggered.
    Current(30);
    ASSERT_TRUE(window.ItemPage()->DeleteAction()->isEnabled());
    window.ItemPage()->DeleteAction()->trigger();
    // The list shows the placeholder at once, while the catalogue gets the change when OK hands it
    // out.
    EXPECT_EQ(window.ItemPage()->List()->item(29)->text(), "(empty)");
    tChordData d;
    tExSetupV5 out;
    EXPECT_TRUE(Ok(d, out));
    EXPECT_EQ(d.ToneCount(CatalogSection::Chords, 30), 0);
    EXPECT_EQ(d.Name(CatalogSection::Chords, 30), "");
    EXPECT_FALSE(out.ToneEx(1).Item(30));
    // Other entries keep their names and tones (the built-in ones with their "&").
    EXPECT_EQ(d.Name(CatalogSection::Chords, 2), "Chord &2");
    EXPECT_EQ(d.ToneCount(CatalogSection::Chords, 31), 3);
    // The placeholder is for display only: an empty entry shown as "(empty)" must come back with
    // an empty name.
    EXPECT_EQ(d.Name(CatalogSection::Chords, 32), "");
}

TEST_F(SetupWindowTest, SelectAllSkipsEmptyEntriesAndEntriesWithoutAName) {
    Open(1);
    // An entry is checked only if it has both tones and a name; 31 fails on the name and 32 on
    // both.
    window.SelectAllAction()->trigger();
    EXPECT_TRUE(Checked(1));
    EXPECT_TRUE(Checked(27));
    EXPECT_TRUE(Checked(30));
    EXPECT_FALSE(Checked(31));                                         // three tones, no name
    EXPECT_FALSE(Checked(32));                                         // empty
    EXPECT_EQ(window.ItemPage()->List()->item(0)->text(), "Chord 1");  // first "&" removed
}

TEST_F(SetupWindowTest, CtrlAInTheListChecksAllItems) {
    Open(1);
    window.show();
    // Gives the list an active window and the focus, the state it is in when a user presses the
    // keys.
    QApplication::setActiveWindow(&window);
    window.ItemPage()->List()->setFocus();
    QTest::keyClick(window.ItemPage()->List(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(Checked(27));
    EXPECT_TRUE(Checked(30));
    // Ctrl+A skips empty entries just as the select-all action does.
    EXPECT_FALSE(Checked(32));
    window.hide();
}

TEST_F(SetupWindowTest, PlayPreviewsTheCurrentItemInThePagesStyleAndSound) {
    struct Call {
        std::vector<int> pitches;
        int style = -1;
        bool guitar = false;
    } call;
    // The window reports what it would play through this callback, so no sound device is needed.
    window.playTones = [&](const std::vector<tToneDef>& tones, int style, bool guitar) {
        // Reset on each call, so that pitches of an earlier preview cannot add up or pass for the
        // new ones.
        call = {};
        for (const tToneDef& t : tones)
            call.pitches.push_back(t.pitch);
        call.style = style;
        call.guitar = guitar;
    };
    const struct {
        int exercise, entry;
        uint8_t instrument;
        int style;
        bool guitar;
    } cases[] = {{1, 30, 1, 0, false}, {1, 30, 2, 0, true}, {2, 8, 3, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exercise);
        // Set before Open, which takes the instrument over. Only 2, the guitar display, asks for
        // the guitar sound; 1 and 3 do not.
        settings.Set(setting::kInputInstrument, c.instrument);
        Open(c.exercise);
        Current(c.entry);
        window.ItemPage()->PlayAction()->trigger();
        // The expected tones come from the fixture's catalogue: the chords for exercise 1, the
        // intervals for exercise 2. The style follows the exercise too, 0 for chords and 1 for
        // intervals.
        const std::vector<tToneDef> want = data.Tones(
            c.exercise == 1 ? CatalogSection::Chords : CatalogSection::Intervals, c.entry);
        // Without this an empty entry would compare equal to an empty preview. The size check
        // after it keeps the loop within both lists.
        ASSERT_FALSE(want.empty());
        ASSERT_EQ(call.pitches.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i)
            EXPECT_EQ(call.pitches[i], want[i].pitch);
        EXPECT_EQ(call.style, c.style);
        EXPECT_EQ(call.guitar, c.guitar);
    }
}

TEST_F(SetupWindowTest, TheItemDisplayGoesBackToTheSettingsButAnOpenChoiceStaysOpen) {
    const struct {
        uint8_t stored;
        int pick;  // 0: none, else the display picked in the window
        uint8_t want;
    } cases[] = {{2, 0, 2}, {2, 3, 3}, {4, 0, 4}, {4, 2, 2}};
    // A stored 4 leaves the display open. The window then works with 1, but closing writes 4 back
    // unless the user picked a display: {4, 0} stays 4, while {4, 2} becomes 2. A fixed display
    // such as 2 changes only by a pick, as {2, 3} does to 3.
    for (const auto& c : cases) {
        // Puts both numbers of a case into one trace value, for example 42 for stored 4 and pick
        // 2.
        SCOPED_TRACE(c.stored * 10 + c.pick);
        settings.Set(setting::kInputInstrument, c.stored);
        Open(1);
        EXPECT_EQ(window.ItemPage()->Model().ItemInstrument, c.stored == 4 ? 1 : c.stored);
        if (c.pick == 2) window.findChild<QAction*>("Action_Answerinput_guitar")->trigger();
        if (c.pick == 3) window.findChild<QAction*>("Action_Answerinput_staff")->trigger();
        // Closing is what writes the display to the settings, so they are read only after it.
        window.Close();
        EXPECT_EQ(settings.Get(setting::kInputInstrument), c.want);
    }
}

TEST_F(SetupWindowTest, OnlyChordIdentificationChangesUserEntries) {
    // Exercises 2 and 3 list the 37 intervals, which are all built in: each can be played, but
    // none edited, deleted or replaced.
    for (int n : {2, 3}) {
        SCOPED_TRACE(n);
        Open(n);
        ASSERT_EQ(window.ItemPage()->List()->count(), 37);
        for (int entry = 1; entry <= 37; ++entry) {
            Current(entry);
            EXPECT_TRUE(window.ItemPage()->PlayAction()->isEnabled());
            EXPECT_FALSE(window.ItemPage()->EditAction()->isEnabled());
            EXPECT_FALSE(window.ItemPage()->DeleteAction()->isEnabled());
            EXPECT_FALSE(window.ItemPage()->NewAction()->isEnabled());
        }
    }
    Open(1);
    // Entry 27 is the last built-in chord and 28 the first user entry. The actions go by that
    // border and not by content: 28 is empty here and can still be edited and deleted.
    Current(27);
    EXPECT_FALSE(window.ItemPage()->EditAction()->isEnabled());
    Current(28);
    EXPECT_TRUE(window.ItemPage()->EditAction()->isEnabled());
    EXPECT_TRUE(window.ItemPage()->DeleteAction()->isEnabled());
    EXPECT_TRUE(window.ItemPage()->NewAction()->isEnabled());
}

TEST_F(SetupWindowTest, NewChordGoesIntoTheFirstEmptyUserEntryWithACutName) {
    int editedRow = -1;
    // Takes the place of the modal editor: tones and name are filled through the references, and
    // true stands for OK.
    window.editChord = [&](std::vector<tToneDef>& tones, std::string& name, uint8_t, uint8_t) {
        // Read inside the callback, which shows that New makes the chosen entry current before the
        // editor opens.
        editedRow = window.ItemPage()->List()->currentRow();
        tones = {{62, 0, 0, 0}, {65, 0, 0, 0}};
        name = std::string(60, 'x');
        return true;
    };
    Open(1);
    window.ItemPage()->NewAction()->trigger();
    EXPECT_EQ(editedRow, 27);  // entry 28, the first empty one
    tChordData d;
    tExSetupV5 out;
    EXPECT_TRUE(Ok(d, out));
    EXPECT_EQ(d.ToneCount(CatalogSection::Chords, 28), 2);
    // The 60 characters from the editor are cut to the 50 a name may have.
    EXPECT_EQ(d.Name(CatalogSection::Chords, 28), std::string(50, 'x'));
}

TEST_F(SetupWindowTest, PagesKeepTheirChangesUntilOkAndCancelDropsThem) {
    Open(1);
    // The default setup has chords 1 and 2 selected, so this leaves only 1 for the check at the
    // end.
    Check(2, false);
    window.ItemPage()->PlayDown()->setChecked(false);
    // Switches the page without closing the window; the changes on the chord page have to wait
    // there. The 37 rows below confirm that the intervals are shown now.
    window.ExerciseAction(3)->trigger();
    EXPECT_EQ(window.ItemPage()->List()->count(), 37);
    window.ItemPage()->CommonRoot()->setChecked(false);
    window.ItemPage()->ToneRange()->setCurrentIndex(2);
    window.ExerciseAction(1)->trigger();
    EXPECT_FALSE(Checked(2));
    EXPECT_FALSE(window.ItemPage()->PlayDown()->isChecked());
    window.ExerciseAction(3)->trigger();
    EXPECT_EQ(window.ItemPage()->ToneRange()->currentIndex(), 2);
    // OK is given from a page that is not an item page, so it must collect the changes of
    // exercises 1 and 3 from pages no longer shown.
    window.ExerciseAction(5)->trigger();
    tChordData d;
    tExSetupV5 out;
    Ok(d, out);
    EXPECT_EQ(out.ToneEx(1).SelectedItems(), std::vector<int>{1});
    EXPECT_FALSE(out.ToneEx(1).PlayArpeggioDown());
    EXPECT_FALSE(out.ToneEx(3).CommonRoot());
    EXPECT_EQ(out.ToneEx(3).ToneRange(), 2);
    // Rhythm reading's record passes unchanged.
    EXPECT_TRUE(std::ranges::equal(out.RhythmEx(5).Bytes(), setup.RhythmEx(5).Bytes()));

    // The same changes, then cancel: the window reports it and the next run starts afresh.
    QTimer::singleShot(0, &window, [&] {
        Check(2, false);
        window.ExerciseAction(3)->trigger();
        window.CancelButton()->click();
    });
    EXPECT_FALSE(object.EditSetup(1, data, "Test setup", setup, window));
    QTimer::singleShot(0, &window, [&] {
        // Entry 2 is checked again: the cancelled run left nothing behind, and the second one
        // starts from the setup passed in.
        EXPECT_TRUE(Checked(2));
        window.OkButton()->click();
    });
    EXPECT_TRUE(object.EditSetup(1, data, "Test setup", setup, window));
    // Taken only after the accepted run. Both default chords are still in it, since neither run
    // changed the setup the fixture passed.
    object.TakeSetup(d, out, window.ShownPage());
    EXPECT_EQ(out.ToneEx(1).SelectedItems(), (std::vector<int>{1, 2}));
}

// With the shipped English texts the page names every control and entry; each page is saved
// to build/screenshots (run with QT_SCALE_FACTOR=2 for the 200 % pictures).
TEST_F(SetupWindowTest, WithTheEnglishTextsEveryPageShowsItsNamesAndIsSaved) {
    ASSERT_TRUE(LoadLanguageFile(VL_SOURCE_DIR "/Language/English.lan", kMainTexts));
    // The catalogue is rebuilt and then given the names from the loaded texts. The user chord is
    // named last, so that its name stands whatever the filling wrote.
    data = Catalog();
    FillCatalogNames(data);
    data.SetName(CatalogSection::Chords, 30, "My chord");
    const QString dir = QStringLiteral(VL_BIN_DIR "/../screenshots");
    QDir().mkpath(dir);
    const struct {
        int exercise;
        const char* file;
    } pages[] = {{1, "setup-items"}, {2, "setup-intervals"}, {3, "setup-comparison"}};
    for (const auto& page : pages) {
        Open(page.exercise);
        window.resize(900, 620);
        const QListWidget* list = window.ItemPage()->List();
        // Text 3000 is the name of the first chord and 3100 that of the first interval.
        EXPECT_EQ(list->item(0)->text().toStdString(),
                  page.exercise == 1 ? InterfaceText(3000) : InterfaceText(3100));
        EXPECT_FALSE(window.ItemPage()->PlayUp()->text().isEmpty());
        if (page.exercise == 1) {
            EXPECT_EQ(list->item(27)->text(), "(empty)");
            EXPECT_EQ(list->item(29)->text(), "My chord");
        }
        // Renders the window into a picture without it being shown on the screen.
        const QImage image = window.grab().toImage();
        ASSERT_FALSE(image.isNull());
        // Adding 0.5 rounds to the nearest whole percent. A ratio of 1 gives 100 and a plain file
        // name, a ratio of 2 gives 200 and the ending "-200", so the two sizes do not overwrite
        // each other.
        const int percent = int(image.devicePixelRatio() * 100 + 0.5);
        image.save(dir + "/" + page.file + (percent == 100 ? "" : "-" + QString::number(percent)) +
                   ".png");
    }
}

// With tone pictures the list has one column and the rows the display's height; each display
// is saved to build/screenshots.
TEST_F(SetupWindowTest, TonePicturesShowBesideTheNamesOnEachDisplay) {
    ASSERT_TRUE(LoadLanguageFile(VL_SOURCE_DIR "/Language/English.lan", kMainTexts));
    FillCatalogNames(data);
    data.SetName(CatalogSection::Chords, 30, "My chord");
    const QString dir = QStringLiteral(VL_BIN_DIR "/../screenshots");
    QDir().mkpath(dir);
    // Set before Open, which reads it to decide between the compact list and the one with
    // pictures.
    settings.Set(setting::kShowToneDefinitions, uint8_t{1});
    const struct {
        uint8_t display;
        int rowHeight;  // 0: the small fretboard's
        const char* file;
    } displays[] = {
        {1, 26, "setup-items-piano"}, {2, 0, "setup-items-guitar"}, {3, 42, "setup-items-staff"}};
    for (const auto& d : displays) {
        SCOPED_TRACE(d.display);
        settings.Set(setting::kInputInstrument, d.display);
        Open(1);
        window.resize(900, 620);
        EXPECT_FALSE(window.CompactListAction()->isChecked());
        const QListWidget* list = window.ItemPage()->List();
        EXPECT_FALSE(list->isWrapping());
        // The fretboard's height is not fixed here; it only has to be larger than the piano row's
        // 26.
        if (d.rowHeight > 0) {
            EXPECT_EQ(list->gridSize().height(), d.rowHeight);
        } else {
            EXPECT_GT(list->gridSize().height(), 26);
        }
        const QImage image = window.grab().toImage();
        ASSERT_FALSE(image.isNull());
        const int percent = int(image.devicePixelRatio() * 100 + 0.5);
        image.save(dir + "/" + d.file + (percent == 100 ? "" : "-" + QString::number(percent)) +
                   ".png");
    }
    // Compact again: names only, in columns.
    window.CompactListAction()->trigger();
    EXPECT_TRUE(window.ItemPage()->List()->isWrapping());
    EXPECT_EQ(settings.Get(setting::kShowToneDefinitions), 0);
}

TEST_F(SetupWindowTest, TheChordEditorShowsItsTonesOnEachDisplayAndIsSaved) {
    ASSERT_TRUE(LoadLanguageFile(VL_SOURCE_DIR "/Language/English.lan", kMainTexts));
    const QString dir = QStringLiteral(VL_BIN_DIR "/../screenshots");
    QDir().mkpath(dir);
    TChordEdit editor(nullptr);
    const std::vector<tToneDef> tones = {{60, 0, 0, 0}, {64, 0, 0, 0}, {67, 0, 0, 0}};
    const struct {
        uint8_t display;
        const char* file;
    } displays[] = {{TChordEdit::kPiano, "chord-editor-piano"},
                    {TChordEdit::kGuitar, "chord-editor-guitar"},
                    {TChordEdit::kStaff, "chord-editor-staff"}};
    for (const auto& d : displays) {
        // One editor is begun again for each display; Begin sets tones, name and display afresh.
        editor.Begin(tones, "My chord", 0, d.display);
        // The editor is never shown, so isVisible would be false for all its parts. isVisibleTo
        // asks whether the tools would show together with the editor.
        EXPECT_EQ(editor.StaffTools()->isVisibleTo(&editor), d.display == TChordEdit::kStaff);
        const QImage image = editor.grab().toImage();
        ASSERT_FALSE(image.isNull());
        const int percent = int(image.devicePixelRatio() * 100 + 0.5);
        image.save(dir + "/" + d.file + (percent == 100 ? "" : "-" + QString::number(percent)) +
                   ".png");
    }
}

TEST_F(SetupWindowTest, TheChordEditorReplacesAUserChordsTonesAndName) {
    Open(1);
    Current(30);
    // The editor runs modally: add a tone, refuse one, rename, OK.
    QTimer::singleShot(0, &window, [&] {
        TChordEdit* editor = window.ChordEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->NameField()->text(), "My chord");
        EXPECT_EQ(editor->NameField()->maxLength(), 50);
        EXPECT_EQ(editor->Tones().Pitches(), (std::vector<int>{60, 64, 67}));
        // 64 is already in the chord, so it is refused. Adding 70 and removing 60 then leaves 64,
        // 67 and 70.
        EXPECT_FALSE(editor->AddTone(64, 0));
        EXPECT_TRUE(editor->AddTone(70, 0));
        EXPECT_TRUE(editor->RemoveTone(60));
        editor->NameField()->setText("Seventh");
        editor->accept();
    });
    // Blocks until the editor closes, so the input for it had to be queued first.
    window.ItemPage()->EditAction()->trigger();
    EXPECT_EQ(window.ItemPage()->List()->item(29)->text(), "Seventh");
    // Cancel changes nothing.
    QTimer::singleShot(0, &window, [&] {
        // The tone goes into the editor's own copy and is dropped by reject, which is why only
        // three tones are counted below.
        window.ChordEditor()->AddTone(80, 0);
        window.ChordEditor()->reject();
    });
    window.ItemPage()->EditAction()->trigger();
    tChordData d;
    tExSetupV5 out;
    // True because of the first, accepted edit; the cancelled one does not take that back.
    EXPECT_TRUE(Ok(d, out));
    const std::vector<tToneDef> tones = d.Tones(CatalogSection::Chords, 30);
    ASSERT_EQ(tones.size(), 3u);
    EXPECT_EQ(tones[0].pitch, 64);
    EXPECT_EQ(tones[2].pitch, 70);
    // The byte after the info byte carries the guitar string the tone is played on.
    for (const tToneDef& t : tones)
        EXPECT_GE(t.weight, 1);
    EXPECT_EQ(d.Name(CatalogSection::Chords, 30), "Seventh");
}

TEST_F(SetupWindowTest, TheChordEditorTakesNotesFromTheMidiKeyboard) {
    TChordEdit editor(nullptr);
    std::vector<std::pair<int, bool>> sounded;
    // Notes what the editor wants to sound, as key and on or off, in the order it asks.
    editor.soundNote = [&](int note, bool on, bool) { sounded.push_back({note, on}); };
    editor.Begin({}, "", 0, TChordEdit::kPiano);
    auto midi = [&](int status, int note, int velocity) {
        // Status in the lowest byte, then the key, then the velocity, the same layout the settings
        // dialog takes.
        editor.MidiIn(uint32_t(status) | uint32_t(note) << 8 | uint32_t(velocity) << 16);
    };
    midi(0x90, 60, 100);
    midi(0x90, 60, 0);  // a note-on without velocity is a note-off
    // One above the highest key of 91: the key is neither added nor sounded.
    midi(0x90, 92, 100);
    midi(0x90, 61, 90);
    editor.SetAccidental(-1);
    midi(0x90, 63, 90);  // E flat with the flat chosen
    EXPECT_EQ(editor.Tones().Pitches(), (std::vector<int>{60, 61, 63}));
    EXPECT_EQ(editor.Tones().Tones()[1].spelling, -1);  // C sharp
    // The two signs run opposite ways: SetAccidental(-1) chooses the flat, but a flat is stored as
    // spelling 1 and a sharp as -1.
    EXPECT_EQ(editor.Tones().Tones()[2].spelling, 1);   // E flat
    // Key 60 appears on and off, 61 and 63 only on since they were not released, and 92 not at
    // all.
    EXPECT_EQ(sounded,
              (std::vector<std::pair<int, bool>>{{60, true}, {60, false}, {61, true}, {63, true}}));
}

TEST(ItemNames, NamesAreCutOnCharacterBoundariesOfTheCodePage) {
    // Windows-1252: one byte a character.
    EXPECT_EQ(CutToCodepageBytes(std::string(60, 'a'), "CP1252", 51), std::string(51, 'a'));
    const std::string accents = std::string(50, 'a') + "\xC3\xA9\xC3\xA9";  // 50 + "éé"
    // The limit counts bytes in the code page, not in the UTF-8 string: 50 letters and one
    // accented letter make 51 in CP1252, though the result is 52 bytes long in UTF-8.
    EXPECT_EQ(CutToCodepageBytes(accents, "CP1252", 51), std::string(50, 'a') + "\xC3\xA9");
    // A double-byte code page: a character that would straddle byte 51 is left out.
    std::string kana;
    for (int i = 0; i < 30; ++i)
        kana += "\xE3\x81\x82";  // あ, two bytes in CP932
    const std::string cut = CutToCodepageBytes("a" + kana, "CP932", 51);
    // The "a" takes one byte and 25 kana take 50, which makes 51; the next one no longer fits.
    // Each kana is three bytes in UTF-8, hence 25 * 3.
    EXPECT_EQ(cut, "a" + kana.substr(0, 25 * 3));
    // Counts characters instead of bytes: two kana are six bytes of UTF-8.
    EXPECT_EQ(CutToCharacters(kana, 2), kana.substr(0, 6));
}

TEST(ChordEditTones, TonesStayAscendingWithoutDuplicatesWithinTheRange) {
    ChordEditTones t;
    // The second 60 is ignored, so three tones remain.
    for (int p : {60, 64, 60, 67})
        t.Add(p, 0);
    EXPECT_EQ(t.Pitches(), (std::vector<int>{60, 64, 67}));
    // 52 and 91 are the lowest and highest keys taken; 51 and 92 lie just outside.
    EXPECT_FALSE(t.Add(92, 0));
    EXPECT_FALSE(t.Add(51, 0));
    EXPECT_TRUE(t.Add(52, 0));
    EXPECT_TRUE(t.Add(91, 0));
    EXPECT_EQ(t.Pitches(), (std::vector<int>{52, 60, 64, 67, 91}));
    // Five tones are there already, and 53 to 59 bring them to twelve, the most a chord can hold.
    for (int p = 53; t.Tones().size() < 12; ++p)
        t.Add(p, 0);
    // 90 is in range and not yet used, so only the limit of twelve can refuse it.
    EXPECT_FALSE(t.Add(90, 0));  // a thirteenth tone
    EXPECT_EQ(t.Tones().size(), 12u);
    // Index 1 is key 53, since the tones are kept in ascending order. It shows the values Add
    // gives a new tone.
    const tToneRec& added = t.Tones()[1];
    EXPECT_EQ(added.displayState, tToneRec::kQuestion);
    EXPECT_EQ(added.loudness, 3);
    EXPECT_TRUE(t.Remove(60));
    // The key is gone after the first removal, so a second one reports that nothing was removed.
    EXPECT_FALSE(t.Remove(60));
    EXPECT_TRUE(std::ranges::is_sorted(t.Pitches()));
}

}  // namespace
}  // namespace vl
