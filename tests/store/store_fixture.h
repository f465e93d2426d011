// A fresh data folder per test, messages recorded instead of shown, busy files retried fast.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/clock.h"
#include "base/messages.h"
#include "store/data_file.h"
#include "store/records.h"
#include "store/user_store.h"

namespace vltest {
using namespace vl;

// Gives each store test its own temporary folder and swaps the program-wide message sink, retry
// policy and clock for test versions. SetUp installs them and TearDown puts them back, so a
// derived SetUp has to call this one before it uses data. Run and Day build the records and times
// that the tests feed to the store.
class StoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name into this array, so it must be writable.
        char tmpl[] = "/tmp/vl-store-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        root = tmpl;
        // Only root exists at this point; data is just a path.
        data = root / "Data";
        SetMessageSink(&messages);
        DataFileRetryPolicy() = DataFileRetry{3, 1, {}};
        clock.SetNow(EncodeDateTime({2025, 3, 10, 12, 0, 0, 0}));
        SetDefaultClock(&clock);
    }
    void TearDown() override {
        // The globals point at members of this fixture, so they are reset before it is destroyed.
        SetDefaultClock(nullptr);
        SetMessageSink(nullptr);
        SetCrashPointHook({});
        DataFileRetryPolicy() = DataFileRetry{};
        std::error_code ec;
        // The error code keeps a failed removal from throwing.
        std::filesystem::remove_all(root, ec);
    }

    static TDateTime Day(int y, int m, int d, int h = 12, int min = 0) {
        return EncodeDateTime({y, m, d, h, min, 0, 0});
    }

    // A run of `exercise` for `user` with `score` of `questions`.
    static TFileResultHeaderV5 Run(uint16_t user, int exercise, TDateTime start, int score,
                                   int questions, std::string_view title = "Customized") {
        TFileResultHeaderV5 h;
        h.SetUserId(user);
        h.SetExercise(static_cast<uint16_t>(exercise));
        h.SetStart(start);
        h.SetDuration(5.0 / 1440);
        // Two seconds per question, as a fraction of a day.
        h.SetAnswerTime(questions * 2.0 / 86400);
        h.SetLessonTitle(title);
        h.SetScore(static_cast<uint16_t>(score));
        h.SetQuestions(static_cast<uint16_t>(questions));
        return h;
    }

    std::filesystem::path root, data;
    RecordingMessageSink messages;
    ManualClock clock;
};

}  // namespace vltest
