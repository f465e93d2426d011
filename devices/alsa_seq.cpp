/*
 * Connects packed short MIDI messages to the ALSA sequencer in both directions. Open sets up one
 * client with an output port, a queue and an input port, measures where the queue's zero lies on
 * the monotonic clock, and only then starts the reading thread. OutPort turns due times into queue
 * times through that offset, and HandleEvent turns arrival stamps back with the same offset. The
 * port objects and the reading thread share the atomic addresses, where -1 means nothing is open.
 * A port object keeps a reference to its AlsaSequencer, so it must be destroyed before the
 * sequencer.
 */
#include "devices/alsa_seq.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "devices/midi_lib_messages.h"
#include "sound/player_event.h"

namespace vl {

namespace {

constexpr int64_t kNsPerSecond = 1'000'000'000;

int64_t MonotonicNowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

// Packs both numbers into one integer that fits an atomic: client 128, port 1 gives 32769, and
// OpenOutput and OpenInput get them back by dividing by 256.
int Address(int client, int port) {
    return client * 256 + port;
}

// A packed short message as a sequencer event; false for what is not a channel message.
bool ToSeqEvent(uint32_t message, snd_seq_event_t& ev) {
    int status = MidiStatus(message);
    int ch = status & 0x0F;
    int d1 = MidiData1(message) & 0x7F;
    int d2 = MidiData2(message) & 0x7F;
    switch (status & 0xF0) {
        case 0x80:
            snd_seq_ev_set_noteoff(&ev, ch, d1, d2);
            return true;
        case 0x90:
            snd_seq_ev_set_noteon(&ev, ch, d1, d2);
            return true;
        case 0xA0:
            snd_seq_ev_set_keypress(&ev, ch, d1, d2);
            return true;
        case 0xB0:
            snd_seq_ev_set_controller(&ev, ch, d1, d2);
            return true;
        case 0xC0:
            snd_seq_ev_set_pgmchange(&ev, ch, d1);
            return true;
        case 0xD0:
            snd_seq_ev_set_chanpress(&ev, ch, d1);
            return true;
        case 0xE0:
            // The two 7-bit halves form 0 to 16383, and ALSA wants the bend centred on zero: data
            // bytes 0 and 64 give 8192 - 8192 = 0.
            snd_seq_ev_set_pitchbend(&ev, ch, (d1 | (d2 << 7)) - 8192);
            return true;
        default:
            return false;
    }
}

// A sequencer event as a packed short message; false for anything else.
bool FromSeqEvent(const snd_seq_event_t& ev, uint32_t& message) {
    const auto& n = ev.data.note;
    const auto& c = ev.data.control;
    switch (ev.type) {
        case SND_SEQ_EVENT_NOTEON:
            message = PackMidi(0x90 | n.channel, n.note, n.velocity);
            return true;
        case SND_SEQ_EVENT_NOTEOFF:
            message = PackMidi(0x80 | n.channel, n.note, n.velocity);
            return true;
        case SND_SEQ_EVENT_KEYPRESS:
            message = PackMidi(0xA0 | n.channel, n.note, n.velocity);
            return true;
        case SND_SEQ_EVENT_CONTROLLER:
            message = PackMidi(0xB0 | c.channel, static_cast<int>(c.param), c.value);
            return true;
        case SND_SEQ_EVENT_PGMCHANGE:
            message = PackMidi(0xC0 | c.channel, c.value, 0);
            return true;
        case SND_SEQ_EVENT_CHANPRESS:
            message = PackMidi(0xD0 | c.channel, c.value, 0);
            return true;
        case SND_SEQ_EVENT_PITCHBEND: {
            // Clamped so that an out-of-range value from another client can't spill into the
            // neighbouring bits. Value 0 becomes 8192, packed as data bytes 0 and 64.
            int v = std::clamp(c.value + 8192, 0, 16383);
            message = PackMidi(0xE0 | c.channel, v & 0x7F, v >> 7);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// ------------------------------------------------------------------ ports

class AlsaSequencer::OutPort : public MidiOutPort {
  public:
    OutPort(AlsaSequencer& seq, int client, int port) : seq_(seq), client_(client), port_(port) {}
    ~OutPort() override {
        // The address is cleared first, so that from here on the reading thread doesn't report as
        // gone a device that is being closed on purpose.
        seq_.outputAddr_.store(-1);
        CancelPending();
        snd_seq_disconnect_to(seq_.seq_, seq_.outPort_, client_, port_);
    }
    bool SendNow(uint32_t message) override {
        snd_seq_event_t ev;
        // A message with no sequencer form is skipped and counts as sent, so lastError_ is kept
        // for ALSA's own failures.
        if (!Prepare(message, ev)) return true;
        snd_seq_ev_set_direct(&ev);
        int err = snd_seq_event_output_direct(seq_.seq_, &ev);
        if (err < 0) lastError_ = snd_strerror(err);
        return err >= 0;
    }
    // Player thread: one write to the sequencer device, no allocation (a fixed-size event).
    void SendAt(uint32_t message, int64_t dueNs) override {
        snd_seq_event_t ev;
        if (!Prepare(message, ev)) return;
        // A moment before the queue's start becomes 0, because the fields below are unsigned. With
        // an origin of 5 s, a due time of 6.25 s gives 1 s and 250,000,000 ns.
        int64_t at = std::max<int64_t>(0, dueNs - seq_.queueOriginNs_);
        snd_seq_real_time_t rt{static_cast<unsigned>(at / kNsPerSecond),
                               static_cast<unsigned>(at % kNsPerSecond)};
        snd_seq_ev_schedule_real(&ev, seq_.queue_, 0, &rt);
        snd_seq_event_output_direct(seq_.seq_, &ev);
    }
    // Drops what waits on the queue; note-offs stay, so nothing is left hanging.
    void CancelPending() override {
        snd_seq_remove_events_t* remove;
        snd_seq_remove_events_alloca(&remove);
        snd_seq_remove_events_set_queue(remove, seq_.queue_);
        snd_seq_remove_events_set_condition(remove,
                                            SND_SEQ_REMOVE_OUTPUT | SND_SEQ_REMOVE_IGNORE_OFF);
        snd_seq_remove_events(seq_.seq_, remove);
    }
    std::string ErrorText() const override { return lastError_; }

  private:
    // Builds the part that SendNow and SendAt share. The event is addressed to the subscribers of
    // the output port, which is why OpenOutput connects that port and no destination is named
    // here.
    bool Prepare(uint32_t message, snd_seq_event_t& ev) const {
        snd_seq_ev_clear(&ev);
        if (!ToSeqEvent(message, ev)) return false;
        snd_seq_ev_set_source(&ev, seq_.outPort_);
        snd_seq_ev_set_subs(&ev);
        return true;
    }
    AlsaSequencer& seq_;
    int client_, port_;
    std::string lastError_;
};

class AlsaSequencer::InPort : public MidiInPort {
  public:
    InPort(AlsaSequencer& seq, int client, int port) : seq_(seq), client_(client), port_(port) {}
    ~InPort() override {
        // Stops delivery before the connection is taken down; HandleEvent tests both values and
        // drops what still arrives in between.
        seq_.inputStarted_.store(false);
        seq_.inputAddr_.store(-1);
        snd_seq_disconnect_from(seq_.seq_, seq_.inPort_, client_, port_);
    }
    // Only opens or closes a gate: the connection stays, and events that arrive while stopped are
    // discarded, not kept for later.
    void SetStarted(bool started) override { seq_.inputStarted_.store(started); }

  private:
    AlsaSequencer& seq_;
    int client_, port_;
};

// ------------------------------------------------------------------ the client

AlsaSequencer::AlsaSequencer(UiEventPoster* deviceEvents) : deviceEvents_(deviceEvents) {}

AlsaSequencer::~AlsaSequencer() {
    Close();
}

std::optional<std::string> AlsaSequencer::Open() {
    if (seq_) return std::nullopt;
    SilenceAudioLibraryMessages();
    // Non-blocking, so that ReadLoop can empty the input until it gets an error and then go back
    // to poll. The same mode makes an output call fail instead of waiting when the pool is full.
    int err = snd_seq_open(&seq_, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
    if (err < 0) {
        seq_ = nullptr;
        return std::string("no ALSA sequencer: ") + snd_strerror(err);
    }
    snd_seq_set_client_name(seq_, "Virandole Lumen");
    clientId_ = snd_seq_client_id(seq_);
    snd_seq_set_client_pool_output(seq_, 2000);
    outPort_ = snd_seq_create_simple_port(
        seq_, "Virandole Lumen output", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
        SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    queue_ = snd_seq_alloc_named_queue(seq_, "Virandole Lumen");
    if (outPort_ < 0 || queue_ < 0) {
        // The text is built before Close. The smaller of the two values is a negative error code,
        // since at least one of the calls failed.
        std::string error = std::string("cannot set up the ALSA sequencer client: ") +
                            snd_strerror(std::min(outPort_, queue_));
        Close();
        return error;
    }
    // The input port stamps every arriving event with the queue's real time.
    snd_seq_port_info_t* info;
    snd_seq_port_info_alloca(&info);
    snd_seq_port_info_set_name(info, "Virandole Lumen input");
    snd_seq_port_info_set_capability(info, SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
    snd_seq_port_info_set_type(info,
                               SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    snd_seq_port_info_set_timestamping(info, 1);
    snd_seq_port_info_set_timestamp_real(info, 1);
    snd_seq_port_info_set_timestamp_queue(info, queue_);
    err = snd_seq_create_port(seq_, info);
    if (err < 0) {
        std::string error = std::string("cannot create the ALSA input port: ") + snd_strerror(err);
        Close();
        return error;
    }
    inPort_ = snd_seq_port_info_get_port(info);
    // Announcements of ports and clients that come and go.
    snd_seq_connect_from(seq_, inPort_, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE);

    snd_seq_start_queue(seq_, queue_, nullptr);
    // Starting the queue is itself a buffered event, so it takes effect only with this drain.
    snd_seq_drain_output(seq_);
    // The queue's time 0 on the monotonic clock: the reading taken in the shortest window wins.
    snd_seq_queue_status_t* status;
    snd_seq_queue_status_alloca(&status);
    int64_t bestWindow = INT64_MAX;
    for (int i = 0; i < 5; ++i) {
        int64_t before = MonotonicNowNs();
        if (snd_seq_get_queue_status(seq_, queue_, status) < 0) continue;
        int64_t after = MonotonicNowNs();
        const snd_seq_real_time_t* rt = snd_seq_queue_status_get_real_time(status);
        int64_t queueNs = static_cast<int64_t>(rt->tv_sec) * kNsPerSecond + rt->tv_nsec;
        if (after - before < bestWindow) {
            bestWindow = after - before;
            // Assumes the queue was read in the middle of the window, so the error is at most half
            // its length. With before 1000, after 1400 and queue time 200, the origin is 1200 -
            // 200 = 1000.
            queueOriginNs_ = before + (after - before) / 2 - queueNs;
        }
    }

    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Started last: the thread uses the descriptors, the ports and queueOriginNs_, which is a
    // plain field and isn't written again once the thread runs.
    reader_ = std::thread([this] { ReadLoop(); });
    return std::nullopt;
}

// Runs from the destructor and from a failed Open, so each step copes with something that was
// never created. The thread is joined before the descriptor and the handle are closed, because
// ReadLoop polls the one and reads from the other.
void AlsaSequencer::Close() {
    if (reader_.joinable()) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t w = write(wakeFd_, &one, sizeof one);
        reader_.join();
    }
    if (wakeFd_ >= 0) close(wakeFd_);
    wakeFd_ = -1;
    if (seq_) snd_seq_close(seq_);
    seq_ = nullptr;
}

std::vector<MidiPortInfo> AlsaSequencer::List(unsigned capsWanted) {
    std::vector<MidiPortInfo> result;
    if (!seq_) return result;
    snd_seq_client_info_t* client;
    snd_seq_port_info_t* port;
    snd_seq_client_info_alloca(&client);
    snd_seq_port_info_alloca(&port);
    std::map<std::string, int> seen;
    // -1 starts the search before the first client; the query then puts each next client into the
    // same structure. The ports below work alike.
    snd_seq_client_info_set_client(client, -1);
    while (snd_seq_query_next_client(seq_, client) >= 0) {
        int c = snd_seq_client_info_get_client(client);
        if (c == SND_SEQ_CLIENT_SYSTEM || c == clientId_) continue;
        std::string clientName = snd_seq_client_info_get_name(client);
        snd_seq_port_info_set_client(port, c);
        snd_seq_port_info_set_port(port, -1);
        while (snd_seq_query_next_port(seq_, port) >= 0) {
            unsigned caps = snd_seq_port_info_get_capability(port);
            if ((caps & capsWanted) != capsWanted || (caps & SND_SEQ_PORT_CAP_NO_EXPORT)) continue;
            std::string portName = snd_seq_port_info_get_name(port);
            // A port name that already starts with its client's name is kept: client "Synth" with
            // port "Synth MIDI 1" stays "Synth MIDI 1", while port "MIDI 1" becomes "Synth: MIDI
            // 1".
            std::string name =
                portName.rfind(clientName, 0) == 0 ? portName : clientName + ": " + portName;
            int n = ++seen[name];
            if (n > 1) name += " (" + std::to_string(n) + ")";
            result.push_back(MidiPortInfo{name, Address(c, snd_seq_port_info_get_port(port))});
        }
    }
    return result;
}

std::vector<MidiPortInfo> AlsaSequencer::ListOutputs() {
    return List(SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE);
}

std::vector<MidiPortInfo> AlsaSequencer::ListInputs() {
    return List(SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ);
}

MidiOutOpen AlsaSequencer::OpenOutput(const MidiPortInfo& info) {
    if (!seq_) return MidiOutOpen::Failed("no ALSA sequencer");
    int client = info.id / 256, port = info.id % 256;
    int err = snd_seq_connect_to(seq_, outPort_, client, port);
    if (err < 0) return MidiOutOpen::Failed(snd_strerror(err));
    outputAddr_.store(info.id);
    return {std::make_unique<OutPort>(*this, client, port), {}};
}

MidiInOpen AlsaSequencer::OpenInput(const MidiPortInfo& info, UiEventPoster& poster) {
    if (!seq_) return MidiInOpen::Failed("no ALSA sequencer");
    int client = info.id / 256, port = info.id % 256;
    // The poster goes in before the address. HandleEvent lets an event through only once the
    // address matches and SetStarted(true) was called, so by then the poster is there. It must
    // outlive the open port.
    inputPoster_.store(&poster);
    inputStarted_.store(false);
    int err = snd_seq_connect_from(seq_, inPort_, client, port);
    if (err < 0) return MidiInOpen::Failed(snd_strerror(err));
    inputAddr_.store(info.id);
    return {std::make_unique<InPort>(*this, client, port), {}};
}

void AlsaSequencer::HandleEvent(const void* p) {
    const auto& ev = *static_cast<const snd_seq_event_t*>(p);
    int source = Address(ev.source.client, ev.source.port);
    if (source == Address(SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE)) {
        if (ev.type != SND_SEQ_EVENT_PORT_EXIT && ev.type != SND_SEQ_EVENT_CLIENT_EXIT) return;
        int gone = Address(ev.data.addr.client, ev.data.addr.port);
        bool wholeClient = ev.type == SND_SEQ_EVENT_CLIENT_EXIT;
        auto matches = [&](int addr) {
            return addr >= 0 && (wholeClient ? addr / 256 == ev.data.addr.client : addr == gone);
        };
        // Each open device is reported once: the address is cleared as it is reported.
        for (auto [slot, direction] :
             {std::pair{&outputAddr_, kMidiOutput}, std::pair{&inputAddr_, kMidiInput}}) {
            int addr = slot->load();
            // The exchange fails if OutPort or InPort cleared the slot after the load, so a device
            // that was just closed isn't reported.
            if (matches(addr) && slot->compare_exchange_strong(addr, -1) && deviceEvents_)
                deviceEvents_->Post(MakeMidiDeviceGoneEvent(direction, addr, MonotonicNowNs()));
        }
        return;
    }
    if (source != inputAddr_.load() || !inputStarted_.load()) return;
    uint32_t message;
    if (!FromSeqEvent(ev, message)) return;
    // The time of reading is the fallback. An event with a real-time stamp gets its arrival time
    // on the queue, which doesn't depend on how late the thread ran: origin 5 s and stamp 1.25 s
    // give 6.25 s.
    int64_t at = MonotonicNowNs();
    if ((ev.flags & SND_SEQ_TIME_STAMP_MASK) == SND_SEQ_TIME_STAMP_REAL)
        at = queueOriginNs_ + static_cast<int64_t>(ev.time.time.tv_sec) * kNsPerSecond +
             ev.time.time.tv_nsec;
    if (UiEventPoster* poster = inputPoster_.load()) poster->Post(MakeMidiInEvent(message, at));
}

void AlsaSequencer::ReadLoop() {
    int n = snd_seq_poll_descriptors_count(seq_, POLLIN);
    std::vector<pollfd> fds(static_cast<size_t>(n) + 1);
    fds[0] = pollfd{wakeFd_, POLLIN, 0};
    snd_seq_poll_descriptors(seq_, fds.data() + 1, static_cast<unsigned>(n), POLLIN);
    for (;;) {
        // Waits without a time limit, so Close has to write to the wake-up descriptor to end the
        // thread.
        int r = poll(fds.data(), fds.size(), -1);
        if (r < 0 && errno != EINTR) return;
        if (fds[0].revents & POLLIN) return;
        snd_seq_event_t* ev = nullptr;
        while (snd_seq_event_input(seq_, &ev) >= 0 && ev)
            HandleEvent(ev);
    }
}

}  // namespace vl
