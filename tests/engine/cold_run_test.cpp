// A cold run's command and how each way java ends becomes an outcome, on a fake runner.
#include "engine/core/cold_run.h"

#include <gtest/gtest.h>

#include "fake_backends.h"

namespace {

using namespace brindle::engine;
using jadtest::FakeRunner;
using Ending = RunResult::Ending;

// Builds the RunResult a fake runner hands back. Only StartFailed gets a startError, and the
// backend prefixes it with the program, giving "/usr/bin/java: Permission denied" in the table
// below.
RunResult ended(Ending ending, int status = 0, std::string out = {}, std::string err = {}) {
    RunResult r;
    r.ending = ending;
    r.status = status;
    r.out = std::move(out);
    r.err = std::move(err);
    if (ending == Ending::StartFailed) r.startError = "Permission denied";
    return r;
}

// The time limit is 120 s but the deadline is only 30 s away, so the tests can tell which of the
// two bounds a run's timeout.
DecompileJob job() {
    DecompileJob j;
    j.classFile = "/in/A.class";
    j.timeLimit = std::chrono::seconds(120);
    j.deadline = Clock::now() + std::chrono::seconds(30);  // a backend before took the rest
    return j;
}

// The config is given as program, class path, environment and extra options. Each of these turns
// up in a different part of the recorded request.
TEST(ColdRun, RunsTheServiceProgramsColdModeWithinWhatIsLeftOfTheBudget) {
    FakeRunner runner(ended(Ending::Exited, 0, "class A {}\n"));
    ColdRunBackend cold(
        runner, {"/usr/bin/java", "/p.jar:/jad-service.jar", {"LC_ALL=C.UTF-8"}, {"@/opts"}});
    DecompileJob j = job();
    j.engine = EngineChoice::Procyon;
    const Outcome outcome = cold.decompile(j);
    EXPECT_EQ(outcome.kind, OutcomeKind::Source);
    EXPECT_EQ(outcome.source, "class A {}\n");
    ASSERT_EQ(runner.requests.size(), 1u);
    const RunRequest& request = runner.requests[0];
    EXPECT_EQ(request.program, "/usr/bin/java");
    // The two -XX flags always come first, then the configured options, then -cp with the class
    // path, the service's main class, --cold, the engine's name and last the class file.
    EXPECT_EQ(request.args, (std::vector<std::string>{
                                "-XX:-UsePerfData", "-XX:-OmitStackTraceInFastThrow", "@/opts",
                                "-cp", "/p.jar:/jad-service.jar", "brindle.jad.JadService",
                                "--cold", "procyon", "/in/A.class"}));
    EXPECT_EQ(request.env, std::vector<std::string>{"LC_ALL=C.UTF-8"});
    // The timeout is what is left until the job's deadline (30 s less the time the test has taken
    // so far), not the 120 s limit; the 25 s floor leaves room for a slow machine.
    EXPECT_LE(request.timeout, std::chrono::seconds(30));
    EXPECT_GT(request.timeout, std::chrono::seconds(25));
}

// The number field carries the limit in seconds for TimedOut (120, the job's timeLimit), the
// status for Interrupted and Signaled, and the exit status for a failed java. The detail is the
// first line of stderr that is not blank, with trailing blanks cut but leading ones kept ("
// Killed"). A zero exit with blank output, or an exit of 3 with a load error, is NoSource. A
// 400-character message is cut to 300 characters plus "...".
TEST(ColdRun, EachEndingBecomesItsOutcome) {
    const struct {
        RunResult run;
        OutcomeKind kind;
        long long number;
        std::string detail;
    } cases[] = {
        {ended(Ending::StartFailed), OutcomeKind::CannotStartJava, 0,
         "/usr/bin/java: Permission denied"},
        {ended(Ending::TimedOut), OutcomeKind::TimedOut, 120, ""},
        {ended(Ending::OutputTooLarge), OutcomeKind::SourceTooLarge, 0, ""},
        {ended(Ending::Interrupted, 15), OutcomeKind::Interrupted, 15, ""},
        {ended(Ending::Signaled, 9, "partial", "\n  \n  Killed  \nmore"),
         OutcomeKind::DecompilerSignaled, 9, "  Killed"},
        {ended(Ending::Exited, 1, "partial", "Error: no main class"), OutcomeKind::DecompilerFailed,
         1, "Error: no main class"},
        {ended(Ending::Exited, 3, "", "!!! ERROR: Failed to load class /in/A.class.\n"),
         OutcomeKind::NoSource, 0, "!!! ERROR: Failed to load class /in/A.class."},
        {ended(Ending::Exited, 0, " \n\t\r\n", "!!! ERROR: Failed to load class"),
         OutcomeKind::NoSource, 0, "!!! ERROR: Failed to load class"},
        {ended(Ending::Exited, 0, "", std::string(400, 'e')), OutcomeKind::NoSource, 0,
         std::string(300, 'e') + "..."},
    };
    for (const auto& c : cases) {
        // Tags each failure with its expected kind, so a broken row can be told from the others.
        SCOPED_TRACE(static_cast<int>(c.kind));
        FakeRunner runner(c.run);
        // This config has no environment and no extra options; only the outcome is checked here.
        ColdRunBackend cold(runner, {"/usr/bin/java", "/p.jar", {}, {}});
        DecompileJob j = job();
        const Outcome outcome = cold.decompile(j);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.number, c.number);
        EXPECT_EQ(outcome.detail, c.detail);
    }
}

}  // namespace
