// A write that fails part way, on demand: while an object of this class lives, no file of the
// process can grow beyond `bytes` (writes past it fail with EFBIG instead of raising SIGXFSZ).
#pragma once

#include <signal.h>
#include <sys/resource.h>

#include <stdexcept>

namespace vltest {
using namespace vl;

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0)
            throw std::runtime_error("getrlimit RLIMIT_FSIZE failed");
        oldSignal_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = saved_;
        lower.rlim_cur = bytes;
        if (::setrlimit(RLIMIT_FSIZE, &lower) != 0)
            throw std::runtime_error("setrlimit RLIMIT_FSIZE failed");
    }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Restores the limit and the signal before the object goes.
    void Lift() {
        if (lifted_) return;
        lifted_ = true;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, oldSignal_);
    }

  private:
    rlimit saved_{};
    sighandler_t oldSignal_ = SIG_DFL;
    bool lifted_ = false;
};

}  // namespace vltest
