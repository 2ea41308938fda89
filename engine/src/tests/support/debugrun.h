// Windows test helpers: running a child program to its end, and running
// one under the test as its debugger to collect its debugger output.
#pragma once

#include <string>
#include <vector>

namespace kztest {

// Runs a command line to its end; its exit code, or -1 when it cannot run
// or takes longer than a minute.
long RunCommand(std::string commandLine);

struct DebuggedRun {
    bool finished = false;
    unsigned long exitCode = (unsigned long)-1;
    std::vector<std::string> output;  // every debugger output text, in order
};

// Starts `commandLine` as a child under this process as its debugger and
// keeps its debugger output until it exits (or a minute passes).
DebuggedRun RunDebugged(std::string commandLine);

// This program's own path, or an empty text.
std::string ThisProgram();

// Runs this program's test `testName` (usually a DISABLED_ one, which only
// such a run executes) as a debugged child.
DebuggedRun RunTestDebugged(const std::string &testName);

// TRUE when one of `texts` contains `part`.
bool AnyContains(const std::vector<std::string> &texts, const std::string &part);

}  // namespace kztest
