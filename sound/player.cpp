#include "sound/player.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "base/files.h"
#include "base/thread_check.h"

namespace vl {

namespace {
constexpr int64_t kNsPerTenthMs = 100'000;
constexpr int64_t kNsPerMs = 1'000'000;
int Next(int index) {
    return (index + 1) % kTrackRingSize;
}
}  // namespace

MidiBufferPlayer::MidiBufferPlayer(Clock& clock) : MidiBufferPlayer(clock, Options{}) {}

MidiBufferPlayer::MidiBufferPlayer(Clock& clock, Options options)
    : clock_(clock), options_(options) {
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        throw std::runtime_error("cannot create the player's wake-up descriptor: " +
                                 SystemErrorText(errno));
}

MidiBufferPlayer::~MidiBufferPlayer() {
    StopThread();
    close(wakeFd_);
}

// ---------------------------------------------------------------- UI thread

void MidiBufferPlayer::InitPlayer(MidiOutPort* port, UiEventPoster* poster) {
    StopPlaying();
    port_.store(port, std::memory_order_release);
    poster_.store(poster, std::memory_order_release);
    tempoChangePending_.store(false, std::memory_order_relaxed);
    syncDelayMs_.store(0, std::memory_order_relaxed);
}

void MidiBufferPlayer::PutEvent(int track, int32_t value, uint16_t param, uint8_t kind) {
    VL_ASSERT_UI_THREAD();
    if (track != 1 && track != 2) return;
    Track& t = tracks_[track - 1];
    int w = t.writeIndex.load(std::memory_order_relaxed);
    int idx = Next(w);
    // One place stays free: a ring whose next write would reach the read index looks empty.
    if (Next(idx) == t.publishedRead.load(std::memory_order_acquire)) {
        droppedEvents_.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    t.events[idx] = tPlayerEvent{value, param, kind};
    t.writeIndex.store(idx, std::memory_order_release);
}

void MidiBufferPlayer::StartPlaying() {
    if (Playing()) return;
    // With both tracks empty the playback would end at its first step: nothing to start.
    if (tracks_[0].writeIndex.load(std::memory_order_relaxed) == 0 &&
        tracks_[1].writeIndex.load(std::memory_order_relaxed) == 0)
        return;
    for (Track& t : tracks_)
        t.publishedRead.store(1, std::memory_order_release);
    startTimeBaseNs_.store(clock_.MonotonicNs() + options_.startDelayNs, std::memory_order_relaxed);
    uint32_t id = ++lastSessionId_;
    if (id == 0) id = ++lastSessionId_;
    activeSession_.store(id, std::memory_order_seq_cst);
    // The first events go out from here, in the caller's thread, so the start does not wait
    // for the player thread to wake up; the thread takes over from the next one.
    Service(clock_.MonotonicNs());
    Wake();
}

void MidiBufferPlayer::StopPlaying() {
    stopCount_.fetch_add(1, std::memory_order_seq_cst);
    activeSession_.store(0, std::memory_order_seq_cst);
    // Whatever pass of Service is under way finishes; every later pass sees the stop first.
    while (busy_.load(std::memory_order_seq_cst))
        std::this_thread::yield();
    for (Track& t : tracks_) {
        t.writeIndex.store(0, std::memory_order_release);
        t.publishedRead.store(1, std::memory_order_release);
    }
    if (MidiOutPort* port = port_.load(std::memory_order_acquire)) port->CancelPending();
    Wake();
}

void MidiBufferPlayer::SetTempo(int tempo) {
    if (tempo <= 0) return;
    if (!Playing()) {
        tempo_.store(tempo, std::memory_order_relaxed);
        return;
    }
    pendingTempo_.store(tempo, std::memory_order_relaxed);
    tempoChangePending_.store(true, std::memory_order_release);
    Wake();
}

void MidiBufferPlayer::SetMetronomeSound(bool on) {
    metronomeSound_.store(on, std::memory_order_relaxed);
}

void MidiBufferPlayer::SetSyncDelay(uint16_t ms) {
    syncDelayMs_.store(ms, std::memory_order_relaxed);
}

// ---------------------------------------------------------------- player side

bool MidiBufferPlayer::TrackEmpty(const Track& t) const {
    return Next(t.writeIndex.load(std::memory_order_acquire)) == t.readIndex;
}

void MidiBufferPlayer::BeginSession(uint32_t session) {
    session_ = session;
    timeBaseNs_ = startTimeBaseNs_.load(std::memory_order_relaxed);
    lastHandedDueNs_ = timeBaseNs_;
    for (Track& t : tracks_) {
        t.time = 0;
        t.readIndex = 1;
    }
    current_ = 2;  // a playback starts with the clicks of track 2
    overrunReported_ = false;
}

// Rescales what is left of both tracks to the new tempo from the moment of the change: the
// later of now and the last moment already handed to the port, so nothing handed ahead is
// overtaken by what follows it.
void MidiBufferPlayer::ApplyPendingTempo(int64_t nowNs) {
    if (!tempoChangePending_.exchange(false, std::memory_order_acq_rel)) return;
    int newTempo = pendingTempo_.load(std::memory_order_relaxed);
    int oldTempo = tempo_.load(std::memory_order_relaxed);
    int64_t anchor = std::max(nowNs, lastHandedDueNs_);
    int64_t elapsed = anchor > timeBaseNs_ ? (anchor - timeBaseNs_) / kNsPerTenthMs : 0;
    for (Track& t : tracks_)
        t.time = (t.time - elapsed) * oldTempo / newTempo;
    timeBaseNs_ += elapsed * kNsPerTenthMs;
    tempo_.store(newTempo, std::memory_order_relaxed);
}

void MidiBufferPlayer::PlayGroup(int trackNo, int64_t dueNs, int64_t nowNs) {
    Track& t = tracks_[trackNo - 1];
    MidiOutPort* port = port_.load(std::memory_order_acquire);
    bool muteNoteOns = trackNo == 2 && !metronomeSound_.load(std::memory_order_relaxed);
    PlayedClickObserver* clicks =
        trackNo == 2 ? clickObserver_.load(std::memory_order_acquire) : nullptr;
    while (!TrackEmpty(t)) {
        const tPlayerEvent& ev = t.events[t.readIndex];
        if (ev.Kind == pkDelay) break;
        if (ev.Kind == pkMidi) {
            bool muted = muteNoteOns && (ev.Value & 0xF0) == 0x90;
            if (!muted && port) {
                if (dueNs < nowNs) lateEvents_.fetch_add(1, std::memory_order_relaxed);
                port->SendAt(static_cast<uint32_t>(ev.Value), dueNs);
            }
            const bool click = (ev.Value & 0xF0) == 0x90 && ((ev.Value >> 16) & 0x7F) != 0;
            if (click && !muted && clicks) clicks->ClickDue(dueNs);
        } else if (ev.Kind == pkSync) {
            uint16_t delay = syncDelayMs_.load(std::memory_order_relaxed);
            size_t n = syncCount_.load(std::memory_order_relaxed);
            if (n < kSyncQueueSize) {
                syncs_[(syncHead_ + n) % kSyncQueueSize] = PendingSync{
                    dueNs, dueNs + delay * kNsPerMs, ev.Value, ev.Param, delay != 0, false, false};
                syncCount_.store(n + 1, std::memory_order_release);
            }
        }
        t.readIndex = Next(t.readIndex);
    }
    lastHandedDueNs_ = std::max(lastHandedDueNs_, dueNs);
    // An empty track is parked far away; otherwise the delay that ended the group sets the
    // track's next time. The caller steps past that delay after choosing the next track, so a
    // track waiting out its last delay still counts as playing.
    if (TrackEmpty(t)) {
        t.time = kEmptyTrackTime;
    } else {
        t.time +=
            TicksToTenthsMs(t.events[t.readIndex].Value, tempo_.load(std::memory_order_relaxed));
    }
}

void MidiBufferPlayer::StepPastDelay(int trackNo) {
    Track& t = tracks_[trackNo - 1];
    if (!TrackEmpty(t)) t.readIndex = Next(t.readIndex);
    t.publishedRead.store(t.readIndex, std::memory_order_release);
}

int MidiBufferPlayer::NextTrack() const {
    if (TrackEmpty(tracks_[0])) return 2;
    if (TrackEmpty(tracks_[1])) return 1;
    return tracks_[1].time < tracks_[0].time ? 2 : 1;
}

void MidiBufferPlayer::ClearSyncs() {
    syncHead_ = 0;
    syncCount_.store(0, std::memory_order_release);
    slotsInUse_ = 0;
}

// Posts the marks whose time has come, in the order they were queued. A delayed mark takes one
// of the ten slots at its moment and frees it when posted; with all ten taken it is dropped and
// reported, and the player goes on.
int64_t MidiBufferPlayer::ServiceSyncs(int64_t nowNs) {
    size_t n = syncCount_.load(std::memory_order_relaxed);
    UiEventPoster* poster = poster_.load(std::memory_order_acquire);
    for (size_t i = 0; i < n; ++i) {
        PendingSync& s = syncs_[(syncHead_ + i) % kSyncQueueSize];
        if (s.dueNs > nowNs) break;
        if (!s.delayed || s.slotted || s.dropped) continue;
        if (slotsInUse_ >= kSyncSlots) {
            s.dropped = true;
            syncOverruns_.fetch_add(1, std::memory_order_relaxed);
            if (!overrunReported_ && poster) {
                overrunReported_ = true;
                poster->Post(MakePlayerProblemEvent(kPlayerSyncOverrun, nowNs));
            }
        } else {
            s.slotted = true;
            ++slotsInUse_;
        }
    }
    while (n > 0) {
        PendingSync& s = syncs_[syncHead_];
        if (!s.dropped) {
            if (s.dueNs > nowNs || s.postNs > nowNs) break;
            if (poster) poster->Post(MakePlayerSyncEvent(s.code, s.value, s.dueNs));
            if (s.slotted) --slotsInUse_;
        }
        syncHead_ = (syncHead_ + 1) % kSyncQueueSize;
        --n;
    }
    syncCount_.store(n, std::memory_order_release);
    // Next: the head's posting (those behind it wait for it), or a later mark's moment, when
    // it takes a slot.
    int64_t next = kNever;
    if (n > 0) {
        const PendingSync& head = syncs_[syncHead_];
        next = head.dueNs > nowNs ? head.dueNs : head.postNs;
    }
    for (size_t i = 1; i < n; ++i) {
        const PendingSync& s = syncs_[(syncHead_ + i) % kSyncQueueSize];
        if (!s.dropped && s.dueNs > nowNs) next = std::min(next, s.dueNs);
    }
    return next;
}

int64_t MidiBufferPlayer::Service(int64_t nowNs) {
    // One caller at a time: the player thread, or StartPlaying in the UI thread.
    for (bool idle = false; !busy_.compare_exchange_weak(idle, true, std::memory_order_seq_cst);
         idle = false)
        std::this_thread::yield();
    uint32_t stops = stopCount_.load(std::memory_order_seq_cst);
    if (stops != seenStops_) {
        seenStops_ = stops;
        session_ = 0;
        ClearSyncs();
    }
    uint32_t active = activeSession_.load(std::memory_order_seq_cst);
    if (active == 0) {
        session_ = 0;
    } else if (active != session_) {
        BeginSession(active);
    }

    int64_t nextGroup = kNever;
    while (session_ != 0) {
        ApplyPendingTempo(nowNs);
        Track& t = tracks_[current_ - 1];
        int64_t dueNs = timeBaseNs_ + t.time * kNsPerTenthMs;
        if (dueNs > nowNs + options_.leadNs) {
            nextGroup = dueNs - options_.leadNs;
            break;
        }
        PlayGroup(current_, dueNs, nowNs);
        if (TrackEmpty(tracks_[0]) && TrackEmpty(tracks_[1])) {
            lastDueNs_.store(dueNs, std::memory_order_release);
            uint32_t mine = session_;
            activeSession_.compare_exchange_strong(mine, 0, std::memory_order_acq_rel);
            session_ = 0;
            break;
        }
        int played = current_;
        current_ = NextTrack();
        StepPastDelay(played);
    }
    int64_t nextSync = ServiceSyncs(nowNs);
    busy_.store(false, std::memory_order_seq_cst);
    return std::min(nextGroup, nextSync);
}

// ---------------------------------------------------------------- the player thread

void MidiBufferPlayer::Wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t w = write(wakeFd_, &one, sizeof one);
}

void MidiBufferPlayer::StartThread() {
    if (thread_.joinable()) return;
    quit_.store(false);
    thread_ = std::thread([this] { ThreadLoop(); });
}

void MidiBufferPlayer::StopThread() {
    if (!thread_.joinable()) return;
    quit_.store(true);
    Wake();
    thread_.join();
}

void MidiBufferPlayer::ThreadLoop() {
    // Ask for the tightest timer slack the kernel allows a normal thread.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    while (!quit_.load(std::memory_order_acquire)) {
        int64_t now = clock_.MonotonicNs();
        int64_t next = Service(now);
        pollfd p{wakeFd_, POLLIN, 0};
        int r;
        if (next == kNever) {
            r = ppoll(&p, 1, nullptr, nullptr);
        } else {
            int64_t wait = next - clock_.MonotonicNs();
            if (wait <= 0) continue;
            timespec ts{static_cast<time_t>(wait / 1'000'000'000),
                        static_cast<long>(wait % 1'000'000'000)};
            r = ppoll(&p, 1, &ts, nullptr);
            if (r == 0 && wakeStats_) {
                size_t i = wakeStats_->count.load(std::memory_order_relaxed);
                if (i < wakeStats_->capacity) {
                    wakeStats_->lateNs[i] = clock_.MonotonicNs() - next;
                    wakeStats_->count.store(i + 1, std::memory_order_release);
                }
            }
        }
        if (r > 0) {
            uint64_t count;
            [[maybe_unused]] ssize_t rd = read(wakeFd_, &count, sizeof count);
        }
    }
}

}  // namespace vl
