/*
 * Gives each action id its look: text number, icon name, shortcuts and whether it can be checked.
 * LookOf first handles four runs of neighbouring ids by their distance from the first id of the
 * run, then the remaining ids one by one in a switch. The keys of the note tools come from
 * NoteToolKeypad, so they are changed in one place. Nothing here keeps state or creates an action;
 * the caller gets a plain value to apply.
 */
#include "ui/action_table.h"

#include "ui/ui_texts.h"

namespace vl {

namespace {

using A = ActionId;
namespace t = uitxt;

QKeySequence Key(QKeyCombination key) {
    return QKeySequence(key);
}

// A null icon stands for an action without a picture of its own, and text 0 for one whose text is
// composed elsewhere. Keys and the checkable flag default to none and false, so a plain command
// passes only text and icon.
ActionLook Make(int text, const char* icon, QList<QKeySequence> keys = {}, bool checkable = false) {
    ActionLook s;
    s.text = text;
    s.icon = icon;
    s.shortcuts = std::move(keys);
    s.checkable = checkable;
    return s;
}

// Only the flag is set; text, icon and keys keep their defaults. LookOf returns this for the
// submenus and spin boxes listed at the end of its switch.
ActionLook Bound() {
    ActionLook s;
    s.boundByMainWindow = true;
    return s;
}

// Indexed by the distance from Action_Overview: 0 is the overview, 1 to 12 are the exercises. The
// order must follow the ids, and the 13 entries match the range test in LookOf.
constexpr int kExerciseTexts[13] = {t::kOverview, t::kEx1,  t::kEx2, t::kEx3, t::kEx4,
                                    t::kEx5,      t::kEx6,  t::kEx7, t::kEx8, t::kEx9,
                                    t::kEx10,     t::kEx11, t::kEx12};

}  // namespace

// The keypad modifier is part of each sequence, so a digit of the main row is a different key and
// does not stand for a note tool.
QKeySequence NoteToolKeypad(ActionId id) {
    const auto kp = Qt::KeypadModifier;
    switch (id) {
        case A::Action_Note_Rubber:
            return Key(kp | Qt::Key_Minus);
        // Each step down the digits halves the note: 6 is a whole note, 5 a half, 4 a quarter, and
        // so on to 1 for the 32nd.
        case A::Action_Note_whole:
            return Key(kp | Qt::Key_6);
        case A::Action_Note_half:
            return Key(kp | Qt::Key_5);
        case A::Action_Note_quarter:
            return Key(kp | Qt::Key_4);
        case A::Action_Note_eighth:
            return Key(kp | Qt::Key_3);
        case A::Action_Note_Sixteenth:
            return Key(kp | Qt::Key_2);
        case A::Action_Note_32th:
            return Key(kp | Qt::Key_1);
        case A::Action_Note_RestToggle:
            return Key(kp | Qt::Key_0);
        case A::Action_Note_DotToggle:
            return Key(kp | Qt::Key_Period);
        case A::Action_Note_TripletToggle:
            return Key(kp | Qt::Key_Asterisk);
        case A::Action_Note_Tied:
            return Key(kp | Qt::Key_Slash);
        // The top row of the keypad holds the accidentals from low to high: 7 flat, 8 natural, 9
        // sharp. The double accidentals have no key here and end in the default.
        case A::Action_Note_Flat:
            return Key(kp | Qt::Key_7);
        case A::Action_Note_Natural:
            return Key(kp | Qt::Key_8);
        case A::Action_Note_Sharp:
            return Key(kp | Qt::Key_9);
        default:
            // An empty sequence means no key. A caller that cannot be sure of a key must test for
            // this before putting it into a shortcut list.
            return {};
    }
}

ActionLook LookOf(ActionId id) {
    // The ranges below compare ids as numbers, so the ids of a run must stay next to each other
    // and in order. An id inserted in the middle would shift the texts and icons of those after
    // it.
    const int n = static_cast<int>(id);
    const int overview = static_cast<int>(A::Action_Overview);
    if (n >= overview && n <= overview + 12) {
        // The distance is the exercise number itself: 7 picks kEx7, and 0 picks the overview.
        int ex = n - overview;
        ActionLook s = Make(kExerciseTexts[ex], nullptr, {}, true);
        s.icon = nullptr;  // the window picks the exercise's picture (ui/art.h)
        return s;
    }
    const int rubber = static_cast<int>(A::Action_Note_Rubber);
    // Seven ids share this branch, and the test is the only bound on the icon array. At distance 3
    // the text is kNoteRubber + 3 and the icon "note_quarter", so text numbers, icons and ids must
    // all run in the same order.
    if (n >= rubber && n <= rubber + 6) {
        static const char* kIcons[] = {"note_rubber", "note_whole",     "note_half", "note_quarter",
                                       "note_eighth", "note_sixteenth", "note_32th"};
        return Make(t::kNoteRubber + (n - rubber), kIcons[n - rubber], {NoteToolKeypad(id)}, true);
    }
    const int dflat = static_cast<int>(A::Action_Note_Doubleflat);
    // Five accidentals, again with text numbers that run in step with the ids: distance 2 gives
    // kNoteDoubleFlat + 2 and "note_natural".
    if (n >= dflat && n <= dflat + 4) {
        static const char* kIcons[] = {"note_doubleflat", "note_flat", "note_natural", "note_sharp",
                                       "note_doublesharp"};
        QList<QKeySequence> keys;
        // The double accidentals have no keypad key; their list stays empty and does not get an
        // empty sequence as an entry.
        if (QKeySequence k = NoteToolKeypad(id); !k.isEmpty()) keys << k;
        return Make(t::kNoteDoubleFlat + (n - dflat), kIcons[n - dflat], keys, true);
    }
    const int limit0 = static_cast<int>(A::Menub_AnswerTimeLimit_0);
    // The upper end is exclusive here, as kTimeLimitItems is a count, while the runs above test
    // against their last distance. The first item has a fixed text, the others get 0 until theirs
    // is composed.
    if (n >= limit0 && n < limit0 + kTimeLimitItems)
        // Texts composed from 4529 after each language load (ui/window_texts.cpp).
        return Make(n == limit0 ? t::kTimeLimitNone : 0, nullptr, {}, true);

    // Ids of the four runs have already returned, so a case for one of them here would never be
    // reached.
    switch (id) {
        case A::Action_LoadExSetup:
            return Make(t::kLoadSetup, "act_open", {Key(Qt::CTRL | Qt::Key_O)});
        case A::Action_SaveExSetup:
            return Make(t::kSaveSetup, "act_save", {Key(Qt::CTRL | Qt::Key_S)});
        case A::Action_SaveAsExSetup:
            return Make(t::kSaveSetupAs, "act_save_as");
        case A::Action_Tutor:
            return Make(t::kTutor, "act_tutor", {Key(Qt::CTRL | Qt::Key_T)}, true);
        // Ctrl+O belongs to loading a setup; two actions on one key would both go dead.
        case A::Action_Tutor_Open:
            return Make(t::kTutorOpen, "act_tutor_open", {Key(Qt::CTRL | Qt::ALT | Qt::Key_O)});
        case A::Action_Tutor_LessonInfo:
            return Make(t::kLessonInfo, "act_lesson_info");
        case A::Action_TutorEdit:
            return Make(t::kTutorEdit, "act_tutor");
        case A::Action_LoginUserInfo:
            return Make(t::kUserInfo, "act_user");
        case A::Action_ResetResults:
            return Make(t::kResetResults, "act_reset", {Key(Qt::CTRL | Qt::Key_Delete)});
        case A::Action_Print:
            return Make(t::kPrint, "act_print", {Key(Qt::CTRL | Qt::Key_P)});
        case A::Action_ExSetup:
            return Make(t::kExSetup, "act_exsetup", {Key(Qt::Key_F3)});
        case A::Action_Results:
            return Make(t::kResults, "act_results", {Key(Qt::CTRL | Qt::Key_R)});
        case A::Action_UsersStatistics:
            return Make(t::kUsersStatistics, "act_statistics", {Key(Qt::CTRL | Qt::Key_U)});
        case A::Action_HelpContext:
            return Make(t::kHelpContext, "act_help", {Key(Qt::Key_F1)});
        case A::Action_MIDIremote:
            // Ctrl+F11 and the plain F11 of the MIDI input are separate sequences, so both can be
            // in use at once.
            return Make(t::kMidiRemote, "act_midi_remote", {Key(Qt::CTRL | Qt::Key_F11)}, true);
        case A::Action_MetronomeVisible:
            return Make(t::kMetronomeVisible, "act_metronome", {}, true);
        case A::Action_MetronomeSound:
            return Make(t::kMetronomeSound, "act_metronome_sound", {}, true);
        // The input actions are checkable one by one. Nothing set here ties them together, so
        // checking one does not clear another through this table.
        case A::Action_AnswerInput_Staff:
            return Make(t::kInputStaff, "act_input_staff", {}, true);
        case A::Action_AnswerInput_Buttons:
            return Make(t::kInputButtons, "act_input_buttons", {}, true);
        case A::Action_AnswerInput_Piano:
            return Make(t::kInputPiano, "act_input_piano", {}, true);
        case A::Action_AnswerInput_Guitar:
            return Make(t::kInputGuitar, "act_input_guitar", {}, true);
        case A::Action_AnswerInput_Microphone:
            return Make(t::kMicrophone, "act_input_mic", {Key(Qt::Key_F12)}, true);
        case A::Action_AnswerInput_MidiIn:
            return Make(t::kMidiIn, "act_input_midi", {Key(Qt::Key_F11)}, true);
        case A::Action_MicrophoneTuneWiz:
            return Make(t::kMicWizard, "act_mic_wizard");
        case A::Action_ExCtrl_NewQuestion:
            // Either key triggers the action. Qt takes the first of several shortcuts as the
            // primary one, which menus show, so the function key leads.
            return Make(t::kNewQuestion, "ctrl_new_question",
                        {Key(Qt::Key_F5), Key(Qt::ALT | Qt::Key_N)});
        case A::Action_ExCtrl_RepeatQuestion:
            return Make(t::kRepeatQuestion, "ctrl_play_question",
                        {Key(Qt::Key_F6), Key(Qt::ALT | Qt::Key_P)});
        case A::Action_ExCtrl_Button3:
            // The function keys F5 to F9 follow the order of the control actions: new question,
            // repeat, button 3, button 4, stop. F7 and F8 are therefore taken and cannot be given
            // to another action without a modifier.
            return Make(t::kButton3, "ctrl_play_answer", {Key(Qt::Key_F7)});
        case A::Action_ExCtrl_Button4:
            return Make(t::kButton4, "ctrl_evaluate", {Key(Qt::Key_F8)});
        case A::Action_ExCtrl_Stop:
            return Make(t::kStop, "ctrl_stop", {Key(Qt::Key_F9), Key(Qt::ALT | Qt::Key_S)});
        case A::Action_ExCtrl_Undo:
            return Make(t::kUndo, "act_undo", {Key(Qt::CTRL | Qt::Key_Z)});
        case A::Action_Clef_Double:
            // The six clef texts have consecutive numbers from kClefDouble. Each id has its own
            // case, so the order of the ids does not matter here, but the order of the text
            // numbers does.
            return Make(t::kClefDouble + 0, nullptr, {}, true);
        case A::Action_Clef_Single:
            return Make(t::kClefDouble + 1, nullptr, {}, true);
        case A::Action_Clef_G:
            return Make(t::kClefDouble + 2, nullptr, {}, true);
        case A::Action_Clef_F:
            return Make(t::kClefDouble + 3, nullptr, {}, true);
        case A::Action_Clef_C:
            return Make(t::kClefDouble + 4, nullptr, {}, true);
        case A::Action_Clef_Text:
            return Make(t::kClefDouble + 5, nullptr, {}, true);
        case A::Action_Playstyle_Up:
            return Make(t::kPlayUp, "act_play_up", {}, true);
        case A::Action_Playstyle_Down:
            return Make(t::kPlayDown, "act_play_down", {}, true);
        case A::Action_Playstyle_Harm:
            return Make(t::kPlayHarmonic, "act_play_harm", {}, true);
        case A::Action_Highscore:
            return Make(t::kHighscore, "act_highscore", {Key(Qt::CTRL | Qt::Key_H)});
        case A::Action_TempoChange:
            // A plain command: no icon, no key and not checkable.
            return Make(t::kTempo, nullptr);
        case A::Action_Note_RestToggle:
            // This and the next three tools can pass their key on untested, because NoteToolKeypad
            // has a case for each of them. A tool without one needs the empty test used for the
            // accidentals.
            return Make(t::kNoteRest, "note_rest", {NoteToolKeypad(id)}, true);
        case A::Action_Note_DotToggle:
            return Make(t::kNoteDot, "note_dot", {NoteToolKeypad(id)}, true);
        case A::Action_Note_TripletToggle:
            return Make(t::kNoteTriplet, "note_triplet", {NoteToolKeypad(id)}, true);
        case A::Action_Note_Tied:
            return Make(t::kNoteTied, "note_tie", {NoteToolKeypad(id)}, true);
        case A::Action_Note_MouseAccidentals:
            return Make(t::kNoteMouseAccidentals, "note_mouse", {}, true);
        case A::Menub_PlayToneOnClick:
            return Make(t::kPlayToneOnClick, nullptr, {}, true);
        case A::Menub_ShowFirstTone:
            return Make(t::kShowFirstTone, nullptr, {}, true);
        case A::Menub_ShowKeySignature:
            return Make(t::kShowKeySignature, nullptr, {}, true);
        case A::Menub_Showkeyname:
            return Make(t::kShowKeyName, nullptr, {}, true);
        case A::Menub_EvaluateNoteLength:
            return Make(t::kEvaluateNoteLength, nullptr, {}, true);
        // Alternatives such as these three are separate checkable actions. The table does not say
        // that they exclude each other, so whoever applies it has to see to that.
        case A::Menub_AutoAnswer_Disabled:
            return Make(t::kAutoAnswerOff, nullptr, {}, true);
        case A::Menub_AutoAnswer_ToneCount:
            return Make(t::kAutoAnswerToneCount, nullptr, {}, true);
        case A::Menub_AutoAnswer_CorrectCount:
            return Make(t::kAutoAnswerCorrect, nullptr, {}, true);
        case A::Menub_Tonenaming_Standard:
            return Make(t::kToneNamingStandard, nullptr, {}, true);
        case A::Menub_Tonenaming_FixedDo:
            return Make(t::kToneNamingFixedDo, nullptr, {}, true);
        case A::Menub_Tonenaming_MovableDo:
            return Make(t::kToneNamingMovableDo, nullptr, {}, true);
        case A::Menub_NoteIDAbsolute:
            return Make(t::kNoteIdAbsolute, nullptr, {}, true);
        case A::Menub_NoteIDAnyoctave:
            return Make(t::kNoteIdAnyOctave, nullptr, {}, true);
        case A::Menub_NoteIDRelative:
            return Make(t::kNoteIdRelative, nullptr, {}, true);
        case A::Menub_PlayQuestionNoLimit:
            return Make(t::kPlayLimitNone, nullptr, {}, true);
        // Once, twice and three times are composed from 5185 and 5186.
        case A::Menub_PlayQuestionOnce:
        case A::Menub_PlayQuestion2times:
        case A::Menub_PlayQuestion3times:
            // Text 0 as with the time limits: these three have no caption until one is composed,
            // while the entry without a limit has a fixed text.
            return Make(0, nullptr, {}, true);
        case A::Menub_AutoNew_Disabled:
            return Make(t::kAutoNewOff, nullptr, {}, true);
        case A::Menub_AutoNew_IfCorrect:
            return Make(t::kAutoNewIfCorrect, nullptr, {}, true);
        case A::Menub_AutoNew_Always:
            return Make(t::kAutoNewAlways, nullptr, {}, true);
        case A::Menub_AutoReplayQuestion:
            // Plain F6 repeats the question; with Ctrl it switches the automatic replay, and the
            // two do not clash.
            return Make(t::kAutoReplay, nullptr, {Key(Qt::CTRL | Qt::Key_F6)}, true);
        case A::Menub_PlayRhythmwithmetronome:
            return Make(t::kPlayRhythmMetronome, nullptr, {}, true);
        case A::Menub_ClapRhythmWithMetronome:
            return Make(t::kClapRhythmMetronome, nullptr, {}, true);
        case A::Menub_PlayLeadIn:
            return Make(t::kPlayLeadIn, nullptr, {}, true);
        case A::Menub_AutoShowRhythm:
            return Make(t::kAutoShowRhythm, nullptr, {}, true);
        case A::Menu_PlayTonic:
            // Not checkable, as it plays something once and has no state to show. Plain F7 belongs
            // to button 3.
            return Make(t::kPlayTonic, "act_tonic", {Key(Qt::CTRL | Qt::Key_F7)});
        case A::Menub_Programsettings:
            return Make(t::kProgramSettings, "act_settings");
        case A::Menub_UserMaintenance:
            return Make(t::kUserMaintenance, nullptr);
        // Submenus and spin boxes of the main window.
        case A::Menub_Autoanswer:
        case A::Menub_Tonenaming:
        case A::Menub_NoteIdentification:
        case A::Menub_ReplayQuestionLimit:
        case A::Menub_ReplayQuestion:
        case A::Menub_AutoNewQuestion:
        case A::MenubSpin_AutoNewDelay:
        case A::MenubSpin_AutoReplayDelay:
        // The submenu itself; its entries, from Menub_AnswerTimeLimit_0 on, got their look before
        // the switch.
        case A::Menub_AnswerTimeLimit:
        case A::Menu_AddInterval:
        case A::Menu_Control:
        case A::Menub_Speed:
        case A::Menu_Notation:
        case A::Menub_Import:
        case A::Menub_Export:
            // Listing an id here marks it as bound by the main window. Left out, it would fall to
            // the default and come back without that mark.
            return Bound();
        default:
            // An id without a case gets a default look and no error, and because of this default a
            // compiler does not normally warn of a forgotten one. A new action therefore needs its
            // case added by hand.
            return {};
    }
}

}  // namespace vl
