// MidiBufferPlayer: the single timed player of the program.
//
// Callers fill two tracks with MIDI messages, delays and synchronisation marks, then start it.
// Track 1 carries the tones, track 2 the metronome and rhythm clicks. Each track accumulates
// its events' times in tenths of a millisecond after one time base, so lateness never adds up;
// the tracks are merged by these times, track 1 first on a tie.
//
// The player hands every MIDI message to the output port a little ahead of its moment (the
// lead), stamped with that moment; the port makes it sound on its own clock (the synthesizer's
// sample clock, the ALSA queue). So thread wake-ups that come late do not move the notes.
// Synchronisation marks are posted to the UI thread as kEvPlayerSync at their moment plus the
// sync delay.
//
// Threads: the operations above Service are for the UI thread (PutEvent checks it in debug
// builds, base/thread_check.h). The player thread (StartThread)
// or, in tests and offline rendering, the owner calls Service. Service never allocates or
// locks: the rings are fixed arrays published through atomic indices, and the commands of the
// UI thread reach it through atomics. (It can wait for a moment while StartPlaying runs the
// first pass in the UI thread: a matter of microseconds, once per playback.)
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>

#include "base/clock.h"
#include "sound/midi_port.h"
#include "sound/player_event.h"
#include "sound/ui_events.h"

namespace vl {

// param1 of kEvPlayerProblem.
enum PlayerProblem : int {
    kPlayerSyncOverrun = 1,  // more than ten delayed synchronisation marks at once: one dropped
};
// The internal error text of kPlayerSyncOverrun.
inline constexpr const char* kSyncOverrunText = "Syncro delay buffer overrun";

// Wake-up lateness of the player thread, for the benchmark: each wake-up by timeout stores how
// late it came (ns) while there is room.
struct PlayerWakeStats {
    int64_t* lateNs = nullptr;
    size_t capacity = 0;
    std::atomic<size_t> count{0};
};

// Told on the player thread of every sounding click of track 2 (a note-on with a velocity,
// while the metronome sounds) as it is handed to the port, a lead ahead of its moment. It must
// neither block nor allocate.
class PlayedClickObserver {
  public:
    virtual ~PlayedClickObserver() = default;
    virtual void ClickDue(int64_t dueNs) = 0;
};

class MidiBufferPlayer {
  public:
    struct Options {
        // How far ahead of its moment an event is handed to the port. Covers the thread's
        // wake-up lateness on a busy machine (stalls of a tenth of a second happen on a shared
        // two-core machine). A tempo change reaches what lies beyond it.
        int64_t leadNs = 150'000'000;
        // The time base of a playback lies this far after StartPlaying, so that its first
        // events, handed over by StartPlaying itself, reach the port ahead of their moment.
        int64_t startDelayNs = 20'000'000;
    };
    static constexpr int64_t kNever = INT64_MAX;
    static constexpr int kSyncSlots = 10;

    explicit MidiBufferPlayer(Clock& clock);
    MidiBufferPlayer(Clock& clock, Options options);
    ~MidiBufferPlayer();
    MidiBufferPlayer(const MidiBufferPlayer&) = delete;
    MidiBufferPlayer& operator=(const MidiBufferPlayer&) = delete;

    // --- UI thread ---
    // Stops any playback, empties both tracks and binds the output and the receiver of the
    // synchronisation marks (either may be null: then nothing is sent or posted). The sync
    // delay returns to 0; tempo and the metronome switch are kept.
    void InitPlayer(MidiOutPort* port, UiEventPoster* poster);
    // Appends to track 1 or 2. While playing, appended events play when their time comes.
    // An event that would overwrite unplayed ones is dropped (see DroppedEvents).
    void PutEvent(int track, int32_t value, uint16_t param, uint8_t kind);
    // Starts from the first event written since the last stop, handing the first events to
    // the port at once. Ignored while playing; with both tracks empty it ends at once.
    void StartPlaying();
    // Ends playback: nothing more is sent or posted, the port drops what it holds scheduled,
    // pending synchronisation marks are discarded and both tracks are emptied.
    void StopPlaying();
    // At once when not playing; while playing from the moment the player next looks at it:
    // the rest of the playback runs at the new tempo.
    void SetTempo(int tempo);
    // Whether the note-ons of track 2 are sent; its other messages and marks always are.
    void SetMetronomeSound(bool on);
    // Marks are posted this many milliseconds after their moment (sound-card delay).
    void SetSyncDelay(uint16_t ms);
    // Who hears of the clicks of track 2 (null: nobody); it must outlive its binding.
    void SetClickObserver(PlayedClickObserver* observer) {
        clickObserver_.store(observer, std::memory_order_release);
    }

    bool Playing() const { return activeSession_.load(std::memory_order_acquire) != 0; }
    int Tempo() const { return tempo_.load(std::memory_order_relaxed); }
    bool MetronomeSound() const { return metronomeSound_.load(std::memory_order_relaxed); }
    uint16_t SyncDelay() const { return syncDelayMs_.load(std::memory_order_relaxed); }
    // The moment the last group of the latest playback was due (its end), 0 before any.
    int64_t LastDueNs() const { return lastDueNs_.load(std::memory_order_acquire); }
    // Whether marks still wait to be posted.
    bool SyncsPending() const { return syncCount_.load(std::memory_order_acquire) != 0; }

    // Counters for tests and the benchmark.
    uint64_t SyncOverruns() const { return syncOverruns_.load(std::memory_order_relaxed); }
    uint64_t LateEvents() const { return lateEvents_.load(std::memory_order_relaxed); }
    uint64_t DroppedEvents() const { return droppedEvents_.load(std::memory_order_relaxed); }

    // --- who drives the player ---
    // Runs a thread of its own that calls Service at the right moments (the program).
    void StartThread();
    void StopThread();
    void SetWakeStats(PlayerWakeStats* stats) { wakeStats_ = stats; }
    // Hands out everything due by nowNs + lead and posts the marks due by nowNs; returns the
    // next moment it must run again (kNever when idle). Tests and the render sink call it with
    // their own time; the player thread with the clock's.
    int64_t Service(int64_t nowNs);

  private:
    struct Track {
        std::array<tPlayerEvent, kTrackRingSize> events{};
        std::atomic<int> writeIndex{0};     // written by the UI thread
        std::atomic<int> publishedRead{1};  // the player's read index, for the overflow check
        int readIndex = 1;                  // player side
        int64_t time = 0;                   // tenths of a millisecond after the time base
    };
    struct PendingSync {
        int64_t dueNs;
        int64_t postNs;
        int32_t value;
        uint16_t code;
        bool delayed;  // posted after the sync delay: needs one of the ten slots
        bool slotted;
        bool dropped;
    };
    static constexpr int64_t kEmptyTrackTime = 268435455;
    static constexpr size_t kSyncQueueSize = 2 * kTrackRingSize;

    bool TrackEmpty(const Track& t) const;
    void BeginSession(uint32_t session);
    void ApplyPendingTempo(int64_t nowNs);
    void PlayGroup(int trackNo, int64_t dueNs, int64_t nowNs);
    void StepPastDelay(int trackNo);
    int NextTrack() const;
    int64_t ServiceSyncs(int64_t nowNs);
    void ClearSyncs();
    void Wake();
    void ThreadLoop();

    Clock& clock_;
    Options options_;

    // Bound by InitPlayer while the player is idle.
    std::atomic<MidiOutPort*> port_{nullptr};
    std::atomic<UiEventPoster*> poster_{nullptr};
    std::atomic<PlayedClickObserver*> clickObserver_{nullptr};

    Track tracks_[2];

    // UI thread to player.
    std::atomic<uint32_t> activeSession_{0};  // the playing session, 0 when not playing
    uint32_t lastSessionId_ = 0;              // UI side
    std::atomic<uint32_t> stopCount_{0};
    std::atomic<int64_t> startTimeBaseNs_{0};
    std::atomic<int> tempo_{kInitialTempo};
    std::atomic<int> pendingTempo_{kInitialTempo};
    std::atomic<bool> tempoChangePending_{false};
    std::atomic<bool> metronomeSound_{false};
    std::atomic<uint16_t> syncDelayMs_{0};
    std::atomic<bool> busy_{false};  // someone is inside Service

    // Player side.
    uint32_t session_ = 0;
    uint32_t seenStops_ = 0;
    int current_ = 2;
    int64_t timeBaseNs_ = 0;
    int64_t lastHandedDueNs_ = 0;
    bool overrunReported_ = false;
    std::array<PendingSync, kSyncQueueSize> syncs_{};
    size_t syncHead_ = 0;
    std::atomic<size_t> syncCount_{0};
    int slotsInUse_ = 0;

    std::atomic<int64_t> lastDueNs_{0};
    std::atomic<uint64_t> syncOverruns_{0};
    std::atomic<uint64_t> lateEvents_{0};
    std::atomic<uint64_t> droppedEvents_{0};

    // The player thread.
    std::thread thread_;
    std::atomic<bool> quit_{false};
    int wakeFd_ = -1;
    PlayerWakeStats* wakeStats_ = nullptr;
};

}  // namespace vl
