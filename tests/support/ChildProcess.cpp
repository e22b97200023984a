/*
 * Runs a callable in a forked child and collects what it returns. The child writes the callable's
 * text into a pipe and exits. The parent reads the pipe until end of file or a deadline, kills the
 * child if the deadline came first, then reaps it with waitpid and records how it ended. When pipe
 * or fork fails, the default outcome comes back unchanged: not finished, exit code -1, no signal.
 */
#include "ChildProcess.h"

#include <cerrno>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Loops because write may take only part of the text; an interrupted call is retried, and any
// other error or a zero-byte write ends the loop with the rest unsent.
void WriteAllTo(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<size_t>(n);
    }
}

} // namespace

ChildOutcome RunInChild(const std::function<std::string()>& body, std::chrono::milliseconds timeout)
{
    ChildOutcome outcome;
    int fds[2];
    if (::pipe(fds) != 0)
        return outcome;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return outcome;
    }
    if (pid == 0) {
        ::close(fds[0]);
        std::string text;
        // An exception must not unwind into the parent's copy of the test.
        try {
            text = body();
        } catch (...) {
            text = "exception";
        }
        WriteAllTo(fds[1], text);
        ::close(fds[1]);
        ::_exit(0);
    }
    ::close(fds[1]);

    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so retries after EINTR shorten the remaining wait instead of
    // restarting it; duration_cast truncates, so under a millisecond left counts as expired.
    const Clock::time_point deadline = Clock::now() + timeout;
    bool open = true;
    while (open) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        // Zero is poll's timeout; a poll error also stops reading with open still true, so either
        // way the child is treated as stuck and killed.
        if (ready <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            open = false;
        else
            outcome.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);

    int status = 0;
    // The pipe closes when the child ends; a child still running now is stuck.
    outcome.finished = !open;
    if (!outcome.finished)
        ::kill(pid, SIGKILL);
    // Reaps the child also after SIGKILL, retrying only when interrupted, so no zombie is left
    // behind.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        outcome.exitedNormally = true;
        outcome.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        outcome.signal = WTERMSIG(status);
    }
    return outcome;
}
