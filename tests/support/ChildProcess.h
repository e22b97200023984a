// Running part of a test in a forked child, so that a hang or a crash stays
// bounded and shows as a failure instead of stopping the whole run.
#pragma once

#include <chrono>
#include <functional>
#include <string>

struct ChildOutcome {
    bool finished = false; // the child ended by itself before the timeout
    bool exitedNormally = false;
    int exitCode = -1;
    int signal = 0;     // the signal that ended the child, 0 if none
    std::string output; // the text that body returned
};

// Forks; the child runs body, hands its text back through a pipe and ends
// with _exit(0), so that nothing of the parent's state is torn down twice;
// an exception that escapes body gives the text "exception".
// The parent waits at most timeout (a watchdog, not a measurement), then
// kills the child with SIGKILL. body must not use gtest assertions: they
// would only fail the child.
ChildOutcome RunInChild(const std::function<std::string()>& body,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30));
