// The window's runs off its thread: results reach the window only from the
// run that is current, Cancel and a new run drop the old one's, and ending
// the runner waits for its threads.
#include "AnalysisRunner.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

// Work that posts a result, then waits until it is cancelled or released.
struct Gate {
    std::atomic<bool> release{false};
    std::atomic<int> running{0};
};

AnalysisRunner::Work waitingWork(std::shared_ptr<Gate> gate, int value, int* delivered)
{
    return [gate, value, delivered](AnalysisRunner::Job& job) {
        ++gate->running;
        job.setProgress(0.25);
        while (!job.cancelled() && !gate->release)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        job.post([delivered, value] { *delivered = value; });
        --gate->running;
    };
}

TEST(AnalysisRunner, DeliversTheCurrentRunsResultsOnTheWindowsThread)
{
    // AnalysisRunner runs this work on another thread; the lambda captures locals by reference,
    // which holds only because the test waits for finished before they go out of scope.
    AnalysisRunner runner;
    QSignalSpy finished(&runner, &AnalysisRunner::finished);
    const auto windowThread = std::this_thread::get_id();
    std::thread::id deliveredOn;
    int delivered = 0;
    runner.start([&](AnalysisRunner::Job& job) {
        job.post([&] {
            deliveredOn = std::this_thread::get_id();
            delivered = 7;
        });
    });
    // running() is already true when start returns, before anything posted has arrived.
    EXPECT_TRUE(runner.running());
    // qWaitFor spins this thread's event loop, and only that lets the posted lambda run here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    EXPECT_EQ(delivered, 7);
    EXPECT_EQ(deliveredOn, windowThread);
    // The first argument of finished is false for a run that ended by itself; the cancel test
    // below sees it true for a dropped run.
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(runner.running());
}

TEST(AnalysisRunner, CancelAndANewRunDropTheOldResults)
{
    auto gate = std::make_shared<Gate>();
    AnalysisRunner runner;
    QSignalSpy finished(&runner, &AnalysisRunner::finished);
    int delivered = 0;
    runner.start(waitingWork(gate, 1, &delivered));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->running == 1; }, 5000));
    // finished(true) for the dropped run is emitted inside this start call, so the count is
    // already 1 when it returns, with no waiting.
    runner.start(waitingWork(gate, 2, &delivered)); // a second OK during the run
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    // The first run stops by itself; what it posts is dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->running == 1; }, 5000));
    // Gives the first run's post time to arrive if it were going to be delivered.
    QTest::qWait(50);
    EXPECT_EQ(delivered, 0);

    // As with a new run, cancel emits finished(true) before it returns.
    runner.cancel();
    ASSERT_EQ(finished.count(), 2);
    EXPECT_TRUE(finished.at(1).at(0).toBool());
    // running falls to 0 only after the work has posted, so the 50 ms wait covers that post.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->running == 0; }, 5000));
    QTest::qWait(50);
    EXPECT_EQ(delivered, 0);
    // A cancelled run emits no second finished when its thread ends.
    EXPECT_EQ(finished.count(), 2);
    EXPECT_FALSE(runner.running());

    runner.start(waitingWork(gate, 3, &delivered));
    // Set after start, and the work is still in its loop, so it leaves through release rather than
    // cancel and posts 3.
    gate->release = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 3; }, 5000));
    EXPECT_EQ(delivered, 3);
    EXPECT_FALSE(finished.at(2).at(0).toBool());
}

TEST(AnalysisRunner, ShowsProgressOnlyWhenARunIsSlow)
{
    auto gate = std::make_shared<Gate>();
    AnalysisRunner runner;
    QSignalSpy slow(&runner, &AnalysisRunner::slow);
    QSignalSpy progressed(&runner, &AnalysisRunner::progressed);
    int delivered = 0;
    runner.start(waitingWork(gate, 1, &delivered));
    // At half of kQuietMs a still running run has not yet been reported as slow.
    QTest::qWait(AnalysisRunner::kQuietMs / 2);
    EXPECT_EQ(slow.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slow.count() == 1; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return progressed.count() >= 1; }, 5000));
    // progressed carries the fraction in thousandths: the work's 0.25 arrives as 250.
    EXPECT_EQ(progressed.last().at(0).toInt(), 250);
    EXPECT_DOUBLE_EQ(runner.progress(), 0.25);

    // A quick run shows nothing.
    gate->release = true;
    runner.start([](AnalysisRunner::Job&) {});
    // Made after start, so this spy misses the finished(true) that start emits for the dropped
    // slow run and counts only the quick run's own end.
    QSignalSpy finished(&runner, &AnalysisRunner::finished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    // Waiting past kQuietMs shows the quick run added no slow signal; the count stays at the one
    // from the first run.
    QTest::qWait(AnalysisRunner::kQuietMs + 100);
    EXPECT_EQ(slow.count(), 1);
}

TEST(AnalysisRunner, EndingWaitsForTheRunningThreads)
{
    auto gate = std::make_shared<Gate>();
    int delivered = 0;
    {
        AnalysisRunner runner;
        runner.start(waitingWork(gate, 1, &delivered));
        ASSERT_TRUE(QTest::qWaitFor([&] { return gate->running == 1; }, 5000));
    }
    // Checked right after the runner's scope closes: its destructor returned only after the work
    // had left its loop, and with release false that happens only through cancel.
    EXPECT_EQ(gate->running, 0);
    QTest::qWait(20);
    // The post of the run cut off by destruction is never delivered, even once events are
    // processed.
    EXPECT_EQ(delivered, 0);

    // A run that throws ends without results, and the next one runs.
    AnalysisRunner runner;
    QSignalSpy finished(&runner, &AnalysisRunner::finished);
    runner.start([](AnalysisRunner::Job&) { throw std::bad_alloc(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 5000));
    // The run that threw still emitted finished, and this next run is accepted and delivers.
    runner.start([&](AnalysisRunner::Job& job) { job.post([&] { delivered = 5; }); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 5000));
    EXPECT_EQ(delivered, 5);
}

} // namespace
