// The timing rules of the player, driven by a manual clock into a recording port.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sound/midi_recording.h"
#include "sound/player.h"
#include "sound/ui_event_queue.h"

namespace {

using vl::MidiBufferPlayer;
using vl::PackMidi;
using vl::pkDelay;
using vl::pkMidi;
using vl::pkSync;

constexpr int64_t kMs = 1'000'000;

// Records each posted event with the clock's time of posting.
class TimedPoster : public vl::UiEventPoster {
  public:
    explicit TimedPoster(const vl::Clock& clock) : clock_(clock) {}
    struct Posted {
        vl::UiEvent event;
        int64_t atNs;
    };
    void Post(const vl::UiEvent& e) override { posted.push_back({e, clock_.MonotonicNs()}); }
    std::vector<Posted> posted;

  private:
    const vl::Clock& clock_;
};

// A player without lead and start delay: every group is handed over exactly when the manual
// clock reaches it, so the recorded due times and hand-over times can be compared directly.
struct Rig {
    vl::ManualClock clock;
    vl::RecordingMidiPort port{&clock};
    TimedPoster poster{clock};
    MidiBufferPlayer player{clock, MidiBufferPlayer::Options{0, 0}};

    Rig() { player.InitPlayer(&port, &poster); }

    void Note(int track, int note, int ticks) {
        player.PutEvent(track, static_cast<int32_t>(PackMidi(0x90, note, 100)), 0, pkMidi);
        player.PutEvent(track, ticks, 0, pkDelay);
        player.PutEvent(track, static_cast<int32_t>(PackMidi(0x80, note, 0)), 0, pkMidi);
    }
    // Advances the clock in steps, servicing the player after each.
    void RunTo(int64_t endNs, int64_t stepNs = kMs) {
        while (clock.MonotonicNs() < endNs) {
            player.Service(clock.MonotonicNs());
            clock.AdvanceNs(stepNs);
        }
    }
    std::vector<int64_t> NoteOnDuesTenths() {
        std::vector<int64_t> r;
        for (const auto& s : port.Snapshot())
            if ((s.message & 0xF0) == 0x90) r.push_back(s.dueNs / 100'000);  // tenths of ms
        return r;
    }
};

TEST(Player, TimesAccumulateAgainstOneTimeBaseWhateverTheServiceLateness) {
    // Quarter notes at tempo 90 (672 ms each) and 100-tick notes at tempo 7, where every delay
    // is truncated on its own (100 * 900 / 7 = 12857 tenths of a millisecond).
    struct Case {
        int tempo, ticks;
        int64_t stepNs;
        int64_t tenthsPerNote;
    };
    for (const Case& c : {Case{90, 672, 7 * kMs, 6720}, Case{90, 672, 13 * kMs + 1, 6720},
                          Case{7, 100, 3 * kMs, 12857}}) {
        Rig r;
        r.player.SetTempo(c.tempo);
        for (int i = 0; i < 6; ++i)
            r.Note(1, 60 + i, c.ticks);
        r.player.StartPlaying();
        r.RunTo(10'000 * kMs, c.stepNs);
        auto dues = r.NoteOnDuesTenths();
        ASSERT_EQ(dues.size(), 6u);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dues[i], i * c.tenthsPerNote) << "tempo " << c.tempo;
        EXPECT_FALSE(r.player.Playing());
        EXPECT_EQ(r.player.LastDueNs(), 6 * c.tenthsPerNote * 100'000);
    }
}

TEST(Player, TracksMergeByTimeWithTrackOneFirstOnATie) {
    Rig r;
    r.player.SetMetronomeSound(true);
    // Track 1: notes 60, 61 at 0 and 672. Track 2: notes 70 at 0, 71 at 336, 72 at 672.
    r.Note(1, 60, 672);
    r.Note(1, 61, 672);
    r.Note(2, 70, 336);
    r.Note(2, 71, 336);
    r.Note(2, 72, 336);
    r.player.StartPlaying();
    r.RunTo(3000 * kMs);
    std::vector<int> order;
    for (const auto& s : r.port.Snapshot())
        if ((s.message & 0xF0) == 0x90) order.push_back(vl::MidiData1(s.message));
    // A playback starts with track 2; at the tie at 672 ms track 1 goes first.
    EXPECT_EQ(order, (std::vector<int>{70, 60, 71, 61, 72}));
}

TEST(Player, AFirstDelaySilencesTheTrackUntilItEnds) {
    Rig r;
    r.player.PutEvent(1, 500, 0, pkDelay);
    r.Note(1, 60, 100);
    r.player.StartPlaying();
    r.RunTo(1000 * kMs);
    EXPECT_EQ(r.NoteOnDuesTenths(), (std::vector<int64_t>{5000}));
}

TEST(Player, AnEmptyStartEndsAtOnce) {
    Rig r;
    r.player.StartPlaying();
    EXPECT_FALSE(r.player.Playing());
    EXPECT_EQ(r.player.Service(0), MidiBufferPlayer::kNever);
    EXPECT_TRUE(r.port.Snapshot().empty());
}

TEST(Player, ATempoChangeMidBarSpeedsUpTheRestWithoutRepeats) {
    Rig r;
    for (int i = 0; i < 8; ++i)
        r.Note(1, 60 + i, 672);
    r.player.StartPlaying();
    r.RunTo(2100 * kMs);  // notes at 0, 672, 1344 and 2016 ms have sounded
    r.player.SetTempo(180);
    r.RunTo(5000 * kMs);
    // The next note was 588 ms away at 2100 ms; at double speed it comes after 294 ms, and the
    // rest follow every 336 ms.
    EXPECT_EQ(r.NoteOnDuesTenths(),
              (std::vector<int64_t>{0, 6720, 13440, 20160, 23940, 27300, 30660, 34020}));
    EXPECT_EQ(r.player.Tempo(), 180);
}

TEST(Player, TempoSetWhileIdleAppliesToTheNextPlayback) {
    Rig r;
    r.player.SetTempo(180);
    r.Note(1, 60, 672);
    r.Note(1, 62, 672);
    r.player.StartPlaying();
    r.RunTo(2000 * kMs);
    EXPECT_EQ(r.NoteOnDuesTenths(), (std::vector<int64_t>{0, 3360}));
}

TEST(Player, MutedMetronomeKeepsItsSyncsAndNoteOffs) {
    for (bool sound : {false, true}) {
        Rig r;
        r.player.SetMetronomeSound(sound);
        for (int beat = 1; beat <= 3; ++beat) {
            r.player.PutEvent(2, 255, static_cast<uint16_t>(beat), pkSync);
            r.Note(2, 37, 500);
        }
        r.Note(1, 60, 1500);  // track 1 note-ons are never muted
        r.player.StartPlaying();
        r.RunTo(2000 * kMs);
        int ons2 = 0, offs2 = 0;
        for (const auto& s : r.port.Snapshot()) {
            if (vl::MidiData1(s.message) != 37) continue;
            ((s.message & 0xF0) == 0x90 ? ons2 : offs2)++;
        }
        EXPECT_EQ(ons2, sound ? 3 : 0);
        EXPECT_EQ(offs2, 3);
        EXPECT_EQ(r.NoteOnDuesTenths().front(), 0);
        ASSERT_EQ(r.poster.posted.size(), 3u);
        for (int beat = 0; beat < 3; ++beat) {
            const auto& p = r.poster.posted[static_cast<size_t>(beat)];
            EXPECT_EQ(p.event.type, vl::kEvPlayerSync);
            EXPECT_EQ(p.event.param1, beat + 1);  // the code
            EXPECT_EQ(p.event.param2, 255);       // the addressee: the visual metronome
            EXPECT_EQ(p.event.timeNs, beat * 500 * kMs);
            EXPECT_EQ(p.atNs, beat * 500 * kMs);  // posted at its moment
        }
    }
}

TEST(Player, SyncDelayPostsMarksThatMuchAfterTheirSound) {
    Rig r;
    r.player.SetSyncDelay(100);
    r.Note(1, 60, 300);
    r.player.PutEvent(1, 3, 7, pkSync);  // exercise 3, code 7: after the note
    r.Note(1, 62, 300);
    r.player.StartPlaying();
    r.RunTo(1000 * kMs);
    ASSERT_EQ(r.poster.posted.size(), 1u);
    EXPECT_EQ(r.poster.posted[0].event.param1, 7);
    EXPECT_EQ(r.poster.posted[0].event.param2, 3);
    EXPECT_EQ(r.poster.posted[0].event.timeNs, 300 * kMs);  // the moment it stands for
    EXPECT_EQ(r.poster.posted[0].atNs, 400 * kMs);
}

TEST(Player, SyncDelayOverrunDropsTheEleventhReportsOnceAndPlaysOn) {
    Rig r;
    r.player.SetSyncDelay(100);
    for (int i = 1; i <= 12; ++i)
        r.player.PutEvent(1, 1, static_cast<uint16_t>(i), pkSync);
    r.Note(1, 60, 50);
    r.player.PutEvent(1, 2, 99, pkSync);  // at 50 ms, while ten slots are still taken
    r.player.PutEvent(1, 200, 0, pkDelay);
    r.player.PutEvent(1, 2, 100, pkSync);  // at 250 ms: the slots are free again
    r.Note(1, 64, 100);
    r.player.StartPlaying();
    r.RunTo(1000 * kMs);

    std::vector<int64_t> codes;
    int problems = 0;
    for (const auto& p : r.poster.posted) {
        if (p.event.type == vl::kEvPlayerSync) codes.push_back(p.event.param1);
        if (p.event.type == vl::kEvPlayerProblem) {
            ++problems;
            EXPECT_EQ(p.event.param1, vl::kPlayerSyncOverrun);
        }
    }
    EXPECT_EQ(codes, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 100}));
    EXPECT_EQ(problems, 1);
    EXPECT_EQ(r.player.SyncOverruns(), 3u);
    EXPECT_EQ(r.NoteOnDuesTenths(), (std::vector<int64_t>{0, 2500}));  // playback went on
}

TEST(Player, AMarkBehindADelayedOneWaitsForItInOrderWithoutSpinning) {
    Rig r;
    r.player.SetSyncDelay(100);
    r.player.PutEvent(1, 1, 1, pkSync);
    r.player.PutEvent(1, 10, 0, pkDelay);
    r.player.PutEvent(1, 1, 2, pkSync);
    r.player.PutEvent(1, 10, 0, pkDelay);
    r.player.StartPlaying();  // mark 1 is queued for 100 ms
    r.player.SetSyncDelay(0);
    EXPECT_EQ(r.player.Service(10 * kMs), 20 * kMs);   // the end of the last delay
    EXPECT_EQ(r.player.Service(20 * kMs), 100 * kMs);  // mark 2 is due, but waits for mark 1
    EXPECT_TRUE(r.poster.posted.empty());
    r.clock.SetMonotonicNs(100 * kMs);
    r.player.Service(100 * kMs);
    ASSERT_EQ(r.poster.posted.size(), 2u);
    EXPECT_EQ(r.poster.posted[0].event.param1, 1);
    EXPECT_EQ(r.poster.posted[1].event.param1, 2);
}

TEST(Player, StopSilencesEverythingPendingAndTheNextPlaybackStartsAfresh) {
    Rig r;
    r.player.SetSyncDelay(100);
    r.player.PutEvent(1, 1, 1, pkSync);
    r.Note(1, 60, 500);
    r.Note(1, 62, 500);
    r.player.StartPlaying();
    r.RunTo(50 * kMs);
    r.player.StopPlaying();
    EXPECT_FALSE(r.player.Playing());
    EXPECT_EQ(r.port.Cancels(), 1);
    r.RunTo(2000 * kMs);
    EXPECT_EQ(r.NoteOnDuesTenths(), (std::vector<int64_t>{0}));
    EXPECT_TRUE(r.poster.posted.empty());  // the delayed mark went with the stop

    r.Note(1, 67, 100);
    r.player.StartPlaying();
    r.RunTo(3000 * kMs);
    auto sent = r.port.Snapshot();
    EXPECT_EQ(vl::MidiData1(sent[sent.size() - 2].message), 67);
    EXPECT_EQ(sent[sent.size() - 2].dueNs, 2000 * kMs);  // its own time base
}

TEST(Player, EventsAppendedWhilePlayingAreHeardAndPlayIsIgnored) {
    Rig r;
    r.player.SetMetronomeSound(true);
    r.Note(2, 37, 500);
    r.player.StartPlaying();
    r.RunTo(100 * kMs);
    r.Note(2, 38, 500);  // the next bar, queued while the first sounds
    r.player.StartPlaying();
    r.RunTo(2000 * kMs);
    EXPECT_EQ(r.NoteOnDuesTenths(), (std::vector<int64_t>{0, 5000}));
    int offs = 0;
    for (const auto& s : r.port.Snapshot())
        offs += (s.message & 0xF0) == 0x80;
    EXPECT_EQ(offs, 2);
}

TEST(Player, AFullTrackDropsWhatWouldOverwriteUnplayedEvents) {
    Rig r;
    for (int i = 0; i < vl::kTrackRingSize; ++i)
        r.player.PutEvent(1, 1, 0, pkDelay);
    EXPECT_EQ(r.player.DroppedEvents(), 1u);
    r.player.StartPlaying();
    r.RunTo(100 * kMs);
    EXPECT_TRUE(r.player.Playing());  // 4095 delays of 1 ms
    r.RunTo(5000 * kMs);
    EXPECT_FALSE(r.player.Playing());
    EXPECT_EQ(r.player.LastDueNs(), 4095 * kMs);
}

TEST(Player, LeadHandsEventsAheadWithTheirOwnMoments) {
    vl::ManualClock clock;
    vl::RecordingMidiPort port(&clock);
    MidiBufferPlayer player(clock, MidiBufferPlayer::Options{30 * kMs, 20 * kMs});
    player.InitPlayer(&port, nullptr);
    player.PutEvent(1, static_cast<int32_t>(PackMidi(0x90, 60, 90)), 0, pkMidi);
    player.PutEvent(1, 100, 0, pkDelay);
    player.PutEvent(1, static_cast<int32_t>(PackMidi(0x80, 60, 0)), 0, pkMidi);
    player.StartPlaying();
    int64_t next = player.Service(0);
    auto sent = port.Snapshot();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].dueNs, 20 * kMs);  // the start delay puts the time base ahead
    EXPECT_EQ(next, 90 * kMs);           // the note-off is handed 30 ms before 120 ms
    clock.SetMonotonicNs(next);
    player.Service(next);
    ASSERT_EQ(port.Snapshot().size(), 2u);
    EXPECT_EQ(port.Snapshot()[1].dueNs, 120 * kMs);
    EXPECT_EQ(player.LateEvents(), 0u);
}

TEST(Player, ItsOwnThreadPlaysAheadAndPostsMarksInOrder) {
    vl::SystemClock clock;
    vl::RecordingMidiPort port(&clock);
    vl::UiEventQueue queue(64);
    MidiBufferPlayer player(clock);
    player.InitPlayer(&port, &queue);
    player.StartThread();
    player.SetTempo(900);  // a tick is 0.1 ms
    for (int i = 0; i < 20; ++i) {
        player.PutEvent(1, 1, static_cast<uint16_t>(i), pkSync);
        player.PutEvent(1, static_cast<int32_t>(PackMidi(0x90, 60, 90)), 0, pkMidi);
        player.PutEvent(1, 20, 0, pkDelay);
    }
    player.StartPlaying();
    std::vector<int64_t> codes;
    while (codes.size() < 20 && queue.Wait(5000))
        queue.Drain([&](const vl::UiEvent& e) { codes.push_back(e.param1); });
    player.StopThread();
    ASSERT_EQ(codes.size(), 20u);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(codes[static_cast<size_t>(i)], i);
    auto sent = port.Snapshot();
    ASSERT_EQ(sent.size(), 20u);
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].dueNs - sent[i - 1].dueNs, 2 * kMs);
}

}  // namespace
