// The tone exercises: answer input (buttons, pointer, MIDI, microphone, the interval items),
// the answer tones with their undo log, the first tone, evaluation and the answer names.
#include <algorithm>
#include <stdexcept>

#include "base/messages.h"
#include "base/texts.h"
#include "exercises/base/exercise_texts.h"
#include "exercises/tones/tones_exercise.h"
#include "music/names.h"

namespace vl {

namespace {
bool FirstButtonAnswerSeen = false;  // tip 9 once per program run
}  // namespace

// ---- hover tone ----

void tExTonesID::SetHover(const tToneDef& tone, int source) {
    // The tone and its source are stored even while the exercise is inactive, and just the window
    // update waits for IsActive(). A pitch of 0 stands for no hover tone.
    HoverTone = tone;
    HoverSource = static_cast<uint8_t>(source);
    if (IsActive()) Win().SetHoverTone(tone, source);
}

// Pointer hovers are silenced here because PointerInput started their note; a MIDI key gets its
// note-off in MidiIn, and a sung tone starts no note. HoverSource keeps its old value afterwards,
// so test HoverTone.pitch along with it.
void tExTonesID::ReleaseHover() {
    if (HoverTone.pitch == 0) return;
    if (PlayOnClick && (HoverSource == kHoverPianoMouse || HoverSource == kHoverGuitar))
        host_.Player().NoteOffNow(HoverTone.pitch);
    HoverTone = tToneDef{};
    if (IsActive()) Win().SetHoverTone(HoverTone, HoverSource);
}

// Microphone and MIDI previews wait here until InsertPendingTone enters them. A pointer hover is
// not pending, because releasing the button enters it.
bool tExTonesID::InsertionPending() const {
    return HoverTone.pitch != 0 && (HoverSource == kHoverMicrophone || HoverSource == kHoverMidi);
}

tToneRec tExTonesID::SpelledTone(int pitch) const {
    tToneRec t;
    t.pitch = static_cast<int8_t>(std::clamp(pitch, 0, 127));
    // A tone of the key's scale takes its scale letter (F# in D major, Cb in Gb major); any
    // other the letter of the key's degree that the pitch is nearest to.
    int letter = ScaleLetter(pitch, KeyFifths());
    if (letter < 0) letter = FlatSpelling[static_cast<size_t>(Mod(pitch, 12))].letter;
    // The degree counts letters upwards from the tonic's letter, and Mod wraps it into 0 to 6 when
    // the letter lies below the tonic's.
    int degree = Mod(letter - TonicLetterOfKey(KeyFifths(), KeyMode()), 7);
    t.spelling = static_cast<int8_t>(SpellInKey(pitch, degree, KeyFifths(), KeyMode(), true));
    t.degree = static_cast<uint8_t>(degree);
    // In an open question a pitch class of the question is written as the question writes it.
    if (!Answered && NoteIdMode() != 2) {
        // Octaves are ignored, and the first question tone of the same pitch class decides. Mode 2
        // is left out because it compares distances, so the answer may stand on quite different
        // pitches.
        for (const tToneRec& q : QuestionTones) {
            if (Mod(q.pitch - pitch, 12) == 0) {
                t.spelling = q.spelling;
                t.degree = q.degree;
                break;
            }
        }
    }
    t.noteValue = 1;
    t.displayState = tToneRec::kShown;
    return t;
}

// ---- answer tones and undo ----

void tExTonesID::Renumber() {
    // Equal pitches are numbered from 1 in list order: 60, 60, 64 gives 1, 2, 1. The numbers
    // depend on the whole list, so they are rebuilt after tones are inserted or removed.
    for (size_t i = 0; i < AnswerTones.size(); ++i) {
        int n = 0;
        for (size_t j = 0; j <= i; ++j)
            if (AnswerTones[j].pitch == AnswerTones[i].pitch) ++n;
        AnswerTones[i].occurrence = static_cast<uint8_t>(n);
    }
}

void tExTonesID::LogUndo(const UndoEntry& e) {
    if (UndoLog.size() >= kUndoCapacity) {
        // Drop the oldest group whole.
        size_t end = 1;
        // Undo unwinds to an entry marked groupStart, so dropping part of a group would leave a
        // step that can no longer be fully undone. The scan therefore runs on to the start of the
        // next group.
        while (end < UndoLog.size() && !UndoLog[end].groupStart)
            ++end;
        UndoLog.erase(UndoLog.begin(), UndoLog.begin() + static_cast<std::ptrdiff_t>(end));
        if (!UndoLog.empty()) UndoLog.front().groupStart = true;
    }
    UndoLog.push_back(e);
    if (IsActive()) Win().SetActionEnabled(ActionId::Action_ExCtrl_Undo, true);
}

void tExTonesID::InsertTone(const tToneRec& tone, bool logUndo, bool groupStart) {
    // Finding the first higher pitch keeps the answer ascending and puts a duplicate after its
    // equals: 64 added to 60, 64, 67 goes to index 2. CountCorrectTones and MatchingItem compare
    // by index and rely on this order.
    auto it = std::find_if(AnswerTones.begin(), AnswerTones.end(),
                           [&](const tToneRec& a) { return a.pitch > tone.pitch; });
    const int pos = static_cast<int>(it - AnswerTones.begin());
    AnswerTones.insert(it, tone);
    Renumber();
    if (logUndo) LogUndo({tone, false, pos, groupStart});
}

void tExTonesID::RemoveToneAt(int index, bool logUndo, bool groupStart) {
    // The tone is copied before the erase, since the undo entry needs it together with its index.
    const tToneRec tone = AnswerTones[static_cast<size_t>(index)];
    AnswerTones.erase(AnswerTones.begin() + index);
    Renumber();
    if (logUndo) LogUndo({tone, true, index, groupStart});
}

void tExTonesID::ClearAnswer(bool withUndo) {
    bool first = true;
    while (!AnswerTones.empty()) {
        // Tones go from the top down and just the first removal opens a group. One Undo then puts
        // them back from the lowest index upwards, so each stored position fits again.
        RemoveToneAt(AnswerCount() - 1, withUndo, first);
        first = false;
    }
}

void tExTonesID::ToggleTone(tToneRec tone, bool remove, bool groupStart) {
    if (!remove) {
        // In state 2 the answer holds the given first tone as a placeholder, and the user's first
        // entry replaces it. The removal takes over the group start, so the new tone belongs to
        // the same undo step.
        if (FirstToneState == 2 && !AnswerTones.empty()) {
            RemoveToneAt(0, true, groupStart);
            groupStart = false;
            FirstToneState = 1;
        }
        const auto same = std::count_if(AnswerTones.begin(), AnswerTones.end(),
                                        [&](const tToneRec& a) { return a.pitch == tone.pitch; });
        // The same pitch may be entered repeatedly, up to MaxSamePitch. A refused tone returns
        // before AfterAnswerChange, so it cannot set off an automatic evaluation.
        if (same >= MaxSamePitch || AnswerCount() >= MaxAnswerTones) return;
        tone.displayState = tToneRec::kShown;
        InsertTone(tone, true, groupStart);
    } else {
        const auto same = std::count_if(AnswerTones.begin(), AnswerTones.end(),
                                        [&](const tToneRec& a) { return a.pitch == tone.pitch; });
        if (same == 0) return;
        // While the given first tone is a placeholder, its last copy cannot be removed.
        if (FirstToneState == 2 && FirstToneIndex >= 0 &&
            QuestionTones[static_cast<size_t>(FirstToneIndex)].pitch == tone.pitch && same < 2)
            return;
        // Searching from the top removes the highest-indexed duplicate, which is the one
        // InsertTone placed last.
        for (int i = AnswerCount() - 1; i >= 0; --i) {
            if (AnswerTones[static_cast<size_t>(i)].pitch == tone.pitch) {
                RemoveToneAt(i, true, groupStart);
                break;
            }
        }
        // An emptied answer gets the shown first tone back.
        if (AnswerTones.empty() && FirstToneState == 1 && FirstToneIndex >= 0) {
            InsertTone(QuestionTones[static_cast<size_t>(FirstToneIndex)], false, false);
            // State 2 makes the restored tone a placeholder again, so the next entry replaces it
            // instead of adding to it.
            FirstToneState = 2;
        }
    }
    AfterAnswerChange();
}

void tExTonesID::UpdateButton3() {
    // Index 2 is the third button. Before the evaluation it also needs PlayOnClick; afterwards a
    // non-empty answer is enough.
    SetButtonEnabled(2, (Answered || PlayOnClick) && !AnswerTones.empty());
}

void tExTonesID::AfterAnswerChange() {
    UpdateButton3();
    ShowDisplays();
    // A placeholder standing alone is not yet an answer by the user, so the prompt stays.
    const bool onlyFirst = AnswerCount() == 1 && FirstToneState == 2;
    if (AnswerTones.empty() || onlyFirst) {
        ShowPrompt();
    } else {
        // A failure in naming the tones is reported in a box and goes no further, so the automatic
        // evaluation below still takes place.
        try {
            std::string text = AnswerNamesText();
            // The hint accompanies the names until the first question has been evaluated, when
            // Evaluate raises QuestionCount.
            if (QuestionCount == 0 && !Answered) {
                SetInfoText(text + "  (" + InterfaceText(txt::kAnswerHint) + ")");
            } else {
                std::string formatted = FormatText(InterfaceText(txt::kAnswerNames), {text});
                SetInfoText(Win().InfoTextFits(formatted) ? formatted : text);
            }
        } catch (const std::exception& e) {
            ShowErrorBox(kNamingErrorText, e.what());
        }
    }
    if (Answered || Item == 0) return;
    // Mode 1 evaluates as soon as the answer has as many tones as the question, right or wrong.
    // Mode 2 waits until all the question's tones are matched, so wrong tones can still be
    // corrected.
    if (AutoAnswer == 1 && AnswerCount() == ToneCount())
        EvaluateTones();
    else if (AutoAnswer == 2 && CountCorrectTones() == ToneCount())
        EvaluateTones();
}

void tExTonesID::Undo() {
    if (Answered || UndoLog.empty()) return;
    // Entries are reversed newest first, because each position refers to the answer as it was
    // right after the later entries are undone. AfterAnswerChange is not called, so an undo never
    // evaluates the question.
    while (!UndoLog.empty()) {
        const UndoEntry e = UndoLog.back();
        UndoLog.pop_back();
        if (e.removal) {
            // Changes made without logging, such as those of SetShowFirstTone, can leave the
            // answer shorter than when the entry was written, so the position is limited to the
            // current end.
            const int pos = std::min(e.position, AnswerCount());
            AnswerTones.insert(AnswerTones.begin() + pos, e.tone);
        } else if (e.position < AnswerCount()) {
            AnswerTones.erase(AnswerTones.begin() + e.position);
        }
        if (e.groupStart) break;
    }
    Renumber();
    if (IsActive()) Win().SetActionEnabled(ActionId::Action_ExCtrl_Undo, !UndoLog.empty());
    UpdateButton3();
    ShowDisplays();
    if (AnswerTones.empty())
        ShowPrompt();
    else
        SetInfoText(AnswerNamesText());
}

// ---- the first tone ----

void tExTonesID::SetShowFirstTone(bool on) {
    // The choice is stored even when no open question can show it; the rest applies to a running,
    // unanswered question.
    ShowFirstTone = on;
    if (ActiveState != kRunning || Answered || QuestionTones.empty()) return;
    if (on) {
        ClearAnswer(false);
        // Question tones are compared in ascending order, so a falling question begins with its
        // last index: 1 for two tones.
        FirstToneIndex = Descending() ? ToneCount() - 1 : 0;
        // With exact pitches (mode 0) the given tone counts as part of the answer and later tones
        // join it. In the other modes it is a placeholder that the first entry replaces.
        FirstToneState = NoteIdMode() != 0 ? 2 : 0;
        tToneRec t = QuestionTones[static_cast<size_t>(FirstToneIndex)];
        t.displayState = tToneRec::kShown;
        InsertTone(t, false, false);
    } else {
        if (FirstToneState == 2 && !AnswerTones.empty()) RemoveToneAt(0, false, false);
        FirstToneState = 1;
        FirstToneIndex = -1;
    }
    UpdateButton3();
    ShowDisplays();
}

// ---- inputs ----

void tExTonesID::PointerInput(DisplayId display, int kind, const tToneDef& tone, bool rightButton) {
    // SungTone also sets this flag while a sung tone is pending, which keeps the pointer from
    // overwriting that hover tone.
    if (TonicPlaying) return;
    const int source = display == DisplayId::Guitar ? kHoverGuitar : kHoverPianoMouse;
    if (kind == 3) {  // the pointer left
        if (HoverSource == kHoverPianoMouse || HoverSource == kHoverGuitar) ReleaseHover();
        return;
    }
    if (kind == 0 || kind == 1) {
        if (tone.pitch == 0) return;
        tToneDef t = tone;
        t.pitch = static_cast<int8_t>(std::clamp<int>(tone.pitch, 21, 108));
        // Moving within the same key changes nothing, so the note is not struck again with each
        // pointer event.
        if (t.pitch == HoverTone.pitch && HoverSource == source) return;
        if (PlayOnClick) {
            if (HoverTone.pitch != 0) host_.Player().NoteOffNow(HoverTone.pitch);
            host_.Player().NoteOnNow(t.pitch, host_.GuitarOnly());
        }
        SetHover(t, source);
        return;
    }
    // Release: the hover tone is entered (or removed with the right button).
    if (HoverTone.pitch == 0) return;
    // ReleaseHover clears HoverTone, so the tone is copied first. The release comes before the
    // check for an open question, so the preview note ends in any case.
    const tToneDef entered = HoverTone;
    ReleaseHover();
    if (Item == 0 || Answered) return;
    tToneRec rec = SpelledTone(entered.pitch);
    // A note keeps the spelling and the staff it was entered on, a tone on the guitar its
    // string.
    bool remove = rightButton;
    if (display == DisplayId::Staff) {
        rec.spelling = entered.spelling;
        SetStaffMark(rec, entered.info);
        // The rubber removes; an accidental chosen for the next note alters its letter.
        if (host_.SelectedNoteTool() == 0) remove = true;
        if (const int acc = host_.TakeNoteAccidental(); acc != 0 && !remove) {
            // Spelling is the distance from the sounding pitch to its natural letter. Pitch 66
            // with spelling -1 has natural 65; accidental -1 then gives pitch 64 and spelling 1,
            // while code 10 gives 65 and 0.
            const int natural = rec.pitch + rec.spelling;
            const int alter = acc == 10 ? 0 : acc;
            rec.pitch = static_cast<int8_t>(std::clamp(natural + alter, 21, 108));
            rec.spelling = static_cast<int8_t>(natural - rec.pitch);
        }
    }
    if (display == DisplayId::Guitar) rec.guitarString = entered.weight;
    ToggleTone(rec, remove, true);
}

void tExTonesID::MidiIn(uint32_t message) {
    const int status = MidiStatus(message) & 0xF0;
    const int key = MidiData1(message);
    // A note-on with velocity 0 is a note-off in MIDI, and many keyboards send it that way. The
    // mask removes the channel, so input on any channel counts.
    const bool on = status == 0x90 && MidiData2(message) > 0;
    const bool off = status == 0x80 || (status == 0x90 && MidiData2(message) == 0);
    if (!on && !off) return;
    const bool preview = host_.Settings().On(setting::kMidiOneByOne);
    if (off) {
        // Releases are handled before the range check below, so a note-off is passed on for any
        // key. In preview mode, letting go before the insertion drops the tone.
        if (preview && HoverSource == kHoverMidi && HoverTone.pitch == key) ReleaseHover();
        if (PlayOnClick && !preview) host_.Player().NoteOffNow(key);
        return;
    }
    // Keys beyond the keyboard shown, or beyond the piano's, enter nothing.
    const KeyRange shown = Win().KeysShown();
    if (key < std::max(21, shown.lowest) || key > std::min(108, shown.highest)) return;
    if (preview) {
        SetHover(tToneDef{static_cast<int8_t>(key), 0, 0, 0}, kHoverMidi);
        host_.StartInsertion();
        return;
    }
    // The key sounds before the check for an open question, so the keyboard can be played between
    // questions too.
    if (PlayOnClick) host_.Player().NoteOnNow(key, host_.GuitarOnly());
    if (Item == 0 || Answered) return;
    // The keys of one chord (pressed while others are held) are one step of undo.
    bool group = host_.HeldMidiKeys() <= 1 || UndoLog.empty();
    // A new chord on the keyboard replaces the answer; a single key equal to a single
    // answer tone is kept (for intervals the next key makes it a unison).
    if (host_.HeldMidiKeys() == 1 && !AnswerTones.empty() && StaffOption1) {
        const bool keep = AnswerCount() == 1 && AnswerTones.front().pitch == key;
        // A key on the given first tone, before anything else was entered, plays that tone
        // rather than doubling it into a unison.
        if (keep && FirstToneIndex >= 0 && UndoLog.empty()) {
            FirstToneState = 1;  // now entered by the user: the next keys add to it
            AfterAnswerChange();
            return;
        }
        if (!keep) {
            // Clearing opens the undo group and the new key joins it, so a single Undo brings back
            // the previous answer.
            ClearAnswer(true);
            group = false;
            // The placeholder has just been cleared. Left in state 2, the new key standing alone
            // would be taken for the given tone and the prompt would stay.
            if (FirstToneState == 2) FirstToneState = 1;
        }
    }
    ToggleTone(SpelledTone(key), false, group);
}

void tExTonesID::SungTone(int pitch) {
    // Pitches up to 35 count as silence and end a sung hover. A repeated report of the held pitch
    // returns early, so it does not start the insertion again.
    if (pitch > 35) {
        if (pitch == HoverTone.pitch && HoverSource == kHoverMicrophone) return;
        SetHover(tToneDef{static_cast<int8_t>(pitch), 0, 0, 0}, kHoverMicrophone);
        TonicPlaying = true;
        if (!Answered && IsActive())
            Win().SetLabel(LabelId::Label_PitchInfo, InterfaceText(txt::kListening));
        host_.StartInsertion();
    } else if (HoverSource == kHoverMicrophone && HoverTone.pitch != 0) {
        ReleaseHover();
        TonicPlaying = false;
    }
}

void tExTonesID::InsertPendingTone() {
    // A key press can enter the tone before the timer does, so the timer is stopped first and
    // cannot fire for the same tone again.
    Win().StopTimer(TimerId::AutoInsertTimer);
    if (!InsertionPending()) return;
    const int pitch = HoverTone.pitch;
    const bool fromMic = HoverSource == kHoverMicrophone;
    ReleaseHover();
    // SungTone set the flag for this hover. Since ReleaseHover has cleared the tone, SungTone
    // would no longer reset it on silence, and the pointer would stay blocked.
    if (fromMic) TonicPlaying = false;
    if (Item == 0 || Answered) return;
    ToggleTone(SpelledTone(pitch), false, true);
}

void tExTonesID::CancelInsertion() {
    Win().StopTimer(TimerId::AutoInsertTimer);
    if (HoverSource == kHoverMicrophone) TonicPlaying = false;
    ReleaseHover();
    Stop(false, true);
}

bool tExTonesID::KeyDown(int key) {
    if (key == keys::kDelete) {
        Undo();
        return true;
    }
    if (key == keys::kControl || key == keys::kInsert) {
        // Without a pending tone the key is reported as unused, so the caller can still handle it.
        if (!InsertionPending()) return false;
        InsertPendingTone();
        return true;
    }
    return false;
}

void tExTonesID::AddInterval(int steps) {
    if (Answered || Item == 0 || QuestionTones.empty()) return;
    // The reference tone: the root (or the upper tone of a falling interval); a voicing
    // without its root counts from the root's pitch class below the first tone.
    const int ref = std::clamp(RefIndex, 0, ToneCount() - 1);
    int p;
    if (ExerciseNo == exercise::kIntervalId ||
        Mod(QuestionTones[static_cast<size_t>(ref)].pitch - Root, 12) == 0) {
        p = QuestionTones[static_cast<size_t>(ref)].pitch;
    } else {
        const int first = QuestionTones.front().pitch;
        // The root's pitch class is placed in the first tone's octave, then lowered if it lies
        // above: first tone 64 and root 67 give 67, then 55.
        p = FloorDiv(first, 12) * 12 + Mod(Root, 12);
        if (p > first) p -= 12;
    }
    const int letter = FlatSpelling[static_cast<size_t>(Mod(p, 12))].letter;
    // Adding 14 letters keeps the sum positive for falling steps, and the 24 taken from p makes up
    // for those two octaves. For p = 60, a letter sum of 9 gives 36 + 36 + NaturalPc[2], so the
    // tone lands in the octave from 72.
    const int target = FloorDiv(p - 24, 12) * 12 + FloorDiv(letter + steps + 14, 7) * 12 +
                       NaturalPc[static_cast<size_t>(Mod(letter + steps + 14, 7))];
    if (target < 0 || target > 127) return;
    ToggleTone(SpelledTone(target), false, true);
}

void tExTonesID::AnswerButton(int tag, bool listen) {
    if (tag < 1 || tag > ItemCount()) return;
    if (Answered) listen = true;
    const int item = Items[static_cast<size_t>(tag - 1)];
    const TSessionRec& rec = ItemRecs[static_cast<size_t>(item)];
    if (rec.Variants.empty()) return;
    const size_t n = rec.Variants.size();
    // The variant number wins when the item has that many variants; otherwise voicing 2 takes the
    // second one if present, and everything else the first.
    const tChordVariant& v = static_cast<size_t>(Variant) < n
                                 ? rec.Variants[static_cast<size_t>(Variant)]
                             : (Voicing == 2 && n > 1) ? rec.Variants[1]
                                                       : rec.Variants[0];
    const int root = Item != 0 ? Root : 60;
    std::vector<tToneRec> tones;
    for (int i = 0; i < v.toneCount; ++i) {
        tToneRec t;
        t.pitch = static_cast<int8_t>(root + v.tones[static_cast<size_t>(i)].pitch);
        tToneDef stored = v.tones[static_cast<size_t>(i)];
        // Variant pitches are relative to the root, so the letter is worked out on a root of 60,
        // whatever the question's root is.
        stored.pitch = static_cast<int8_t>(stored.pitch + 60);
        t.chordLetter = static_cast<uint8_t>(ToneLetter(stored));
        tones.push_back(t);
    }
    if (tones.empty()) return;
    // Align with the question: the first tones meet (the upper tones for a falling interval).
    int anchorItem = 0, anchorQuestion = 0;
    if (!QuestionTones.empty() && ExerciseNo == exercise::kIntervalId && Descending()) {
        anchorItem = static_cast<int>(tones.size()) - 1;
        anchorQuestion = ToneCount() - 1;
    }
    // One shift moves the whole item until the anchors meet: a question tone of 64 against an item
    // tone of 60 adds 4 to each tone.
    const int delta = QuestionTones.empty()
                          ? 0
                          : QuestionTones[static_cast<size_t>(anchorQuestion)].pitch -
                                tones[static_cast<size_t>(anchorItem)].pitch;
    const int anchorDegree =
        QuestionTones.empty()
            ? Mod(tones[static_cast<size_t>(anchorItem)].chordLetter + RootDegree, 7)
            : QuestionTones[static_cast<size_t>(anchorQuestion)].degree;
    for (tToneRec& t : tones) {
        t.pitch = static_cast<int8_t>(std::clamp(t.pitch + delta, 0, 127));
        // Degrees keep their letter distance from the anchor: anchor degree 5 with a letter 4
        // above it gives Mod(9, 7) = 2.
        int degree = Mod(
            anchorDegree + t.chordLetter - tones[static_cast<size_t>(anchorItem)].chordLetter, 7);
        t.spelling =
            static_cast<int8_t>(SpellInKey(t.pitch, degree, KeyFifths(), KeyMode(), false));
        t.degree = static_cast<uint8_t>(degree);
        t.noteValue = 1;
        t.displayState = tToneRec::kShown;
    }
    // Sorting waits until the alignment is done, because anchorItem is an index into the variant's
    // own order.
    std::sort(tones.begin(), tones.end(),
              [](const tToneRec& a, const tToneRec& b) { return a.pitch < b.pitch; });

    const bool autoCorrect = AutoAnswer == 2 && item == Item;
    if (!Answered && Item != 0) {
        ClearAnswer(true);
        FirstToneState = FirstToneState == 2 ? 1 : FirstToneState;
        for (const tToneRec& t : tones)
            InsertTone(t, true, false);
        UpdateButton3();
        ShowDisplays();
        SetInfoText(AnswerNamesText());
        if (autoCorrect) {
            // Here AfterAnswerChange judges the tones themselves. Returning afterwards keeps the
            // Evaluate call below from counting the question twice.
            AfterAnswerChange();
            return;
        }
    }
    if (!listen && Item != 0 && !Answered) {
        if (!FirstButtonAnswerSeen) {
            FirstButtonAnswerSeen = true;
            Win().ShowTip(9);
        }
        // The count of -1 tells Evaluate that an item was chosen, so the item number decides and
        // not the tones.
        Evaluate(item, -1);
    } else if (listen && PlayOnClick) {
        ExercisePlayer& p = host_.Player();
        p.Stop();
        p.QueueTones(tones, PlayStyle, host_.GuitarOnly());
        p.QueueSync(ExerciseNo, kCodePlaybackFinished);
        p.Start();
    }
}

// ---- evaluation ----

int tExTonesID::CountCorrectTones() const {
    int m = NoteIdMode();
    // A single tone has no distance to compare, so mode 2 falls back to pitch classes.
    if (ToneCount() == 1 && m == 2) m = 1;
    const auto same = [m](int a, int b) { return m == 0 ? a == b : Mod(a - b, 12) == 0; };
    // One tone against several may match any of them, whereas longer answers are compared index by
    // index.
    if (AnswerCount() == 1 && ToneCount() > 1) {
        if (m == 2) return 0;
        for (const tToneRec& q : QuestionTones)
            if (same(q.pitch, AnswerTones[0].pitch)) return 1;
        return 0;
    }
    const int n = std::min(AnswerCount(), ToneCount());
    int count = 0;
    if (m == 2) {
        for (int i = 1; i < n; ++i)
            if (AnswerTones[static_cast<size_t>(i)].pitch - AnswerTones[0].pitch ==
                QuestionTones[static_cast<size_t>(i)].pitch - QuestionTones[0].pitch)
                ++count;
        // The first tone is the reference and counts once another distance fits: 60, 64, 67
        // against 62, 66, 69 matches 4 and 7, giving 2 + 1 = 3.
        return count > 0 ? count + 1 : 0;
    }
    for (int i = 0; i < n; ++i)
        if (same(AnswerTones[static_cast<size_t>(i)].pitch,
                 QuestionTones[static_cast<size_t>(i)].pitch))
            ++count;
    return count;
}

int tExTonesID::MatchingItem() const {
    if (AnswerCount() < 2) return 0;
    for (int i = 1; i <= kCatalogEntries; ++i) {
        for (const tChordVariant& v : ItemRecs[static_cast<size_t>(i)].Variants) {
            if (v.toneCount != AnswerCount()) continue;
            bool match = true;
            // Comparing neighbouring steps makes the match independent of the root: a variant 0,
            // 4, 7 fits 62, 66, 69. The lowest-numbered fitting item is returned, and 0 means
            // none.
            for (int j = 1; j < v.toneCount && match; ++j)
                match = v.tones[static_cast<size_t>(j)].pitch -
                            v.tones[static_cast<size_t>(j - 1)].pitch ==
                        AnswerTones[static_cast<size_t>(j)].pitch -
                            AnswerTones[static_cast<size_t>(j - 1)].pitch;
            if (match) return i;
        }
    }
    return 0;
}

void tExTonesID::EvaluateTones() {
    const int n = CountCorrectTones();
    // A fully correct answer takes the asked item directly, since MatchingItem could return a
    // lower-numbered item with the same steps.
    const int a = (AnswerCount() == ToneCount() && n == ToneCount()) ? Item : MatchingItem();
    Evaluate(a, n);
}

std::string tExTonesID::AnswerName() const {
    const std::string& name = ItemRecs[Item].Name;
    if (!IsChords() || QuestionTones.empty()) return name;
    const tToneRec& ref =
        QuestionTones[static_cast<size_t>(std::clamp(RefIndex, 0, ToneCount() - 1))];
    return ToneName(ref.pitch, ref.spelling, KeyFifths(), KeyKnown()) + " " + name;
}

std::string tExTonesID::AnswerNamesText() const {
    std::string text;
    for (const tToneRec& t : AnswerTones)
        text += ToneName(t.pitch, t.spelling, KeyFifths(), KeyKnown()) + "   ";
    if (AnswerCount() >= 2) {
        if (const int item = MatchingItem(); item > 0)
            text += "=  " + ItemRecs[static_cast<size_t>(item)].Name;
    }
    return text;
}

void tExTonesID::Evaluate(int answerItem, int count) {
    ExerciseWindow& w = Win();
    // The hover is dropped and the timers are stopped before the result is worked out, so no
    // pending tone or time limit can act on the answered question.
    ReleaseHover();
    host_.Player().Stop();
    w.StopTimer(TimerId::AutoRepeatQuestionTimer);
    w.StopTimer(TimerId::AutoNewQuestTimer);
    w.StopTimer(TimerId::QuestionTimeLimitTimer);
    w.StopTimer(TimerId::AutoInsertTimer);
    // This must precede UpdateButton3, which reads it, and it also makes later input return early.
    Answered = true;
    UndoLog.clear();
    w.SetActionEnabled(ActionId::Action_ExCtrl_Undo, false);
    SetButtonEnabled(0, true);
    SetButtonEnabled(1, true);
    UpdateButton3();
    SetButtonEnabled(3, false);
    SetButtonEnabled(4, false);
    FocusButton(0);
    ++QuestionCount;
    TSessionRec& rec = ItemRecs[Item];
    ++rec.Asked;
    LastAnswerItem = static_cast<uint8_t>(answerItem);
    // A tone answer must match in full and have no extra tones: three hits among four tones are
    // wrong for a three-tone question.
    const bool correct =
        (count == -1 && answerItem == Item) || (count == ToneCount() && count == AnswerCount());
    LastCorrect = correct;
    const std::string name = AnswerName();
    std::string text;
    if (correct) {
        ++rec.Correct;
        ++Score;
        text = InterfaceText(txt::kCorrect) + ": " + name;
        // A different spelling adds a remark but leaves the answer correct. Mode 2 is skipped
        // because a transposed answer is naturally spelled differently.
        if ((AnswerInputs & 0x08) != 0 && NoteIdMode() != 2) {
            bool differs = false;
            for (int i = 0; i < std::min(AnswerCount(), ToneCount()); ++i)
                differs |= AnswerTones[static_cast<size_t>(i)].spelling !=
                           QuestionTones[static_cast<size_t>(i)].spelling;
            if (differs) text += "  (" + InterfaceText(txt::kSpellingDiffers) + ")";
        }
    } else if (answerItem > 0 && answerItem == Item) {
        text = InterfaceText(txt::kWrongTones);
    } else if (answerItem > 0) {
        text = FormatText(InterfaceText(txt::kWrongOtherItem),
                          {ItemRecs[static_cast<size_t>(answerItem)].Name, name});
    } else {
        text = FormatText(InterfaceText(txt::kWrongNoItem), {name});
    }
    LastScore = correct ? 100 : 0;
    SetInfoText(text);

    if ((AnswerInputs & 0x01) != 0) {
        const int wrongTag = (!correct && answerItem > 0) ? ButtonOf(answerItem) : 0;
        MarkButtons(ButtonOf(Item), wrongTag);
        host_.StartButtonFlash(4);
    }
    EnablePlayStyleActions();
    const int m = NoteIdMode();
    for (tToneRec& t : AnswerTones) {
        // Position plays no part in the marking, so a tone found anywhere in the question is shown
        // as matching even if the answer as a whole was wrong.
        bool ok = false;
        for (const tToneRec& q : QuestionTones)
            ok |= m == 0 ? q.pitch == t.pitch : Mod(q.pitch - t.pitch, 12) == 0;
        t.displayState = ok ? tToneRec::kQuestion : tToneRec::kWrong;
    }
    ShowVerdict(correct);
    ShowScore();
    ShowDisplays();
    // The lesson check comes after the score has been updated, and a lesson that ends here starts
    // no further question.
    const bool lessonEnded = LessonValue != 0 && host_.CheckLessonEnd(ExerciseNo);
    if (!lessonEnded) StartAutoNewIfDue();
}

}  // namespace vl
