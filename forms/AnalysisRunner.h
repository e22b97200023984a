// Runs a long computation of the window (the bent sheet of a large design,
// the ray trace, the spacing advisor) on a thread of its own, one run at a
// time: a new run cancels the one before, whose results are then dropped.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QTimer;

class AnalysisRunner : public QObject {
    Q_OBJECT
public:
    // What the work sees on its thread.
    class Job {
    public:
        // The flag the core's computations poll; set by Cancel, a new run or
        // the runner's end.
        std::atomic<bool>* cancelFlag() { return &state_->cancel; }
        bool cancelled() const { return state_->cancel.load(); }
        // The share done, 0 to 1, shown by the progress bar.
        void setProgress(double fraction);
        // Runs deliver on the window's thread, unless this run has been
        // cancelled or replaced by then, or the runner is gone.
        void post(std::function<void()> deliver);

    private:
        friend class AnalysisRunner;
        struct State {
            std::atomic<bool> cancel{false};
            std::atomic<int> permille{0};
        };
        Job(AnalysisRunner* runner, quint64 generation, std::shared_ptr<State> state)
            : runner_(runner), generation_(generation), state_(std::move(state))
        {
        }
        AnalysisRunner* runner_;
        quint64 generation_;
        std::shared_ptr<State> state_;
    };
    using Work = std::function<void(Job&)>;

    explicit AnalysisRunner(QObject* parent = nullptr);
    // Cancels every run and waits for their threads.
    ~AnalysisRunner() override;

    // Starts work on a new thread after cancelling the running one.
    void start(Work work);
    // Cancels the running one; its results are dropped and finished() says so.
    void cancel();
    // Cancels every run and waits until their threads have ended.
    void stop();

    bool running() const { return current_ != nullptr; }
    // The share done of the running one, 0 to 1.
    double progress() const;

    // How long a run may take before the progress bar shows.
    static constexpr int kQuietMs = 500;

signals:
    // A run has taken longer than kQuietMs: show the progress and Cancel.
    void slow();
    // The running run's share done, in thousandths.
    void progressed(int permille);
    // The running run has ended; cancelled when Cancel, a new run or stop() ended it.
    void finished(bool cancelled);

private:
    void deliver(quint64 generation, const std::function<void()>& work);
    void ended(quint64 generation);
    void joinThread(quint64 generation);

    struct Run {
        quint64 generation;
        std::shared_ptr<Job::State> state;
        std::thread thread;
    };
    std::vector<Run> runs_; // threads not yet joined, the current one last
    std::shared_ptr<Job::State> current_;
    quint64 generation_ = 0;
    QTimer* quietTimer_;
    QTimer* progressTimer_;
};
