// An idle worker gives its thread back. The idle limit is the job manager's
// own, ten seconds, so this case makes a program of its own: ctest runs it
// beside the others, and a program of one case runs once
// (tests/support/run_test_program.sh).
#include <gtest/gtest.h>

#include <atomic>

#include "runner/base/JobManager.h"
#include "runner/base/Thread.h"
#include "runner/base/Timing.h"
#include "tests/base/JobTestSupport.h"

namespace {

using jobtest::Capture;
using jobtest::CountJob;
using jobtest::WaitFor;

// A worker idle for 10 seconds ends its thread; the main loop reaps one worker
// a frame, or the next job for it does, and the worker starts a new thread
// without any complaint.
TEST(JobIdle, IdleWorkerEndsItsThreadAndRestartsForNewWork) {
    Capture capture;
    JobManager m;
    m.Start(4);  // two workers
    std::atomic<int> ran{0};
    for (int32_t i = 0; i < 2; ++i) m.Worker(i)->AddJob(&CountJob, nullptr, &ran, -1, nullptr, 0);
    ASSERT_TRUE(WaitFor([&] { return ran.load() == 2; }));
    ASSERT_TRUE(WaitFor([&] {
        return m.Worker(0)->state.load() == kJobWorkerFinished && m.Worker(1)->state.load() == kJobWorkerFinished;
    }, 60));
    // Each thread ended only once it had been idle for longer than the limit.
    for (int32_t i = 0; i < 2; ++i) EXPECT_GT(Timing_Time() - m.Worker(i)->idleSince, kJobWorkerIdleLimitMicros);

    // The main loop's reap takes worker 0 on its first call.
    m.RunMainThreadJobs(0);
    EXPECT_EQ(m.Worker(0)->state.load(), kJobWorkerNoThread);
    EXPECT_FALSE(m.Worker(0)->thread.load()->HasSystemThread());
    EXPECT_EQ(m.Worker(1)->state.load(), kJobWorkerFinished);

    // New work: worker 0 starts afresh; worker 1 is joined by AddJob first.
    for (int32_t i = 0; i < 2; ++i) m.Worker(i)->AddJob(&CountJob, nullptr, &ran, -1, nullptr, 0);
    ASSERT_TRUE(WaitFor([&] { return ran.load() == 4; }));
    EXPECT_NE(m.Worker(1)->state.load(), kJobWorkerFinished);
    EXPECT_EQ(capture.Console(), "");
}

}  // namespace
