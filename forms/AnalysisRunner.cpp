/*
 * Runs each piece of work on a std::thread of its own, while the window's thread keeps a
 * generation number and a shared cancel-and-progress state for each run. Results posted through
 * Job and the thread's end come back as queued calls tagged with the run's generation, so only the
 * newest uncancelled run delivers. Threads are joined when their end message arrives, or all
 * together by stop().
 */
#include "AnalysisRunner.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

void AnalysisRunner::Job::setProgress(double fraction)
{
    // The negated test also sends NaN to zero, and values above 1 are capped: 0.4567 gives 457
    // thousandths.
    if (!(fraction >= 0.0))
        fraction = 0.0;
    state_->permille = int(std::lround(std::min(fraction, 1.0) * 1000.0));
}

void AnalysisRunner::Job::post(std::function<void()> deliver)
{
    // Queued to the runner: dropped with it when it is gone, since its
    // destructor waits for this thread before the runner's events go.
    QMetaObject::invokeMethod(
        runner_,
        [runner = runner_, generation = generation_, deliver = std::move(deliver)] {
            runner->deliver(generation, deliver);
        },
        Qt::QueuedConnection);
}

AnalysisRunner::AnalysisRunner(QObject* parent)
    : QObject(parent), quietTimer_(new QTimer(this)), progressTimer_(new QTimer(this))
{
    // The progress signals stay silent for the first kQuietMs. After that the first progressed()
    // comes with slow(), and then one every 100 ms.
    quietTimer_->setSingleShot(true);
    quietTimer_->setInterval(kQuietMs);
    connect(quietTimer_, &QTimer::timeout, this, [this] {
        if (current_) {
            emit slow();
            emit progressed(current_->permille);
            progressTimer_->start();
        }
    });
    progressTimer_->setInterval(100);
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        if (current_)
            emit progressed(current_->permille);
    });
}

AnalysisRunner::~AnalysisRunner()
{
    stop();
}

double AnalysisRunner::progress() const
{
    return current_ ? current_->permille / 1000.0 : 0.0;
}

void AnalysisRunner::start(Work work)
{
    // The replaced run's thread stays in runs_ until its own end message joins it.
    cancel();
    auto state = std::make_shared<Job::State>();
    // Each run gets a new generation, and queued messages carrying an older one are ignored.
    const quint64 generation = ++generation_;
    current_ = state;
    Job job(this, generation, state);
    Run run{generation, state, {}};
    // The job holds the state by shared_ptr, so the thread's cancel flag outlives
    // current_.reset().
    run.thread = std::thread([job, work = std::move(work)]() mutable {
        // An exception escaping a std::thread's function would call std::terminate.
        try {
            work(job);
        } catch (...) {
            // A run that fails (out of memory) ends without results; the
            // window stays as it was.
        }
        // The end is queued like every post, so the runner joins the thread only after the
        // thread's earlier posts.
        QMetaObject::invokeMethod(
            job.runner_, [runner = job.runner_, g = job.generation_] { runner->ended(g); },
            Qt::QueuedConnection);
    });
    runs_.push_back(std::move(run));
    quietTimer_->start();
}

void AnalysisRunner::cancel()
{
    if (!current_)
        return;
    // The runner drops current_, so the later ended() for this run emits nothing, and
    // finished(true) goes out once, here.
    current_->cancel = true;
    current_.reset();
    quietTimer_->stop();
    progressTimer_->stop();
    emit finished(true);
}

void AnalysisRunner::stop()
{
    // Every flag is set before any join, so each thread can see its cancel while the runner waits
    // on the others.
    for (Run& run : runs_)
        run.state->cancel = true;
    const bool wasRunning = current_ != nullptr;
    current_.reset();
    quietTimer_->stop();
    progressTimer_->stop();
    for (Run& run : runs_)
        if (run.thread.joinable())
            run.thread.join();
    runs_.clear();
    if (wasRunning)
        emit finished(true);
}

void AnalysisRunner::deliver(quint64 generation, const std::function<void()>& work)
{
    // A result is dropped when its generation is stale, when the flag is set, or when no run is
    // current.
    if (current_ && generation == generation_ && !current_->cancel)
        work();
}

void AnalysisRunner::ended(quint64 generation)
{
    // Stale runs are joined here too, so runs_ does not grow with replaced runs.
    joinThread(generation);
    if (current_ && generation == generation_) {
        const bool cancelled = current_->cancel;
        current_.reset();
        quietTimer_->stop();
        progressTimer_->stop();
        emit finished(cancelled);
    }
}

void AnalysisRunner::joinThread(quint64 generation)
{
    const auto it = std::find_if(runs_.begin(), runs_.end(),
                                 [generation](const Run& r) { return r.generation == generation; });
    if (it == runs_.end())
        return;
    // The thread has posted its last message and is ending.
    if (it->thread.joinable())
        it->thread.join();
    runs_.erase(it);
}
