// Which backends run, and the fall-back from one to the next, on fake backends.
#include "engine/core/backend_choice.h"

#include <gtest/gtest.h>

#include "fake_backends.h"

namespace {

using namespace brindle::engine;
using jadtest::FakeBackend;

// With neither flag, every offered backend is chosen in order. The cold flag keeps only the Cold
// role, and the required flag keeps only Resident roles.
TEST(BackendChoice, ColdAndRequiredPickTheRoles) {
    FakeBackend resident({Outcome::withSource("r")});
    FakeBackend other({Outcome::withSource("o")});
    FakeBackend cold({Outcome::withSource("c")});
    const std::vector<OfferedBackend> offered = {{&resident, BackendRole::Resident},
                                                 {&other, BackendRole::Resident},
                                                 {&cold, BackendRole::Cold}};
    const struct {
        bool cold;
        bool required;
        std::vector<Backend*> chosen;
    } cases[] = {
        {false, false, {&resident, &other, &cold}},
        {true, false, {&cold}},
        {false, true, {&resident, &other}},
        {true, true, {&cold}},  // a forced cold run wins over a required service
    };
    for (const auto& c : cases) {
        Settings settings;
        settings.cold = c.cold;
        settings.serviceRequired = c.required;
        EXPECT_EQ(chooseBackends(settings, offered), c.chosen) << c.cold << c.required;
    }
}

// Runs the backends in order through runBackends and records each notice the callback receives.
struct Chain {
    std::vector<Backend*> backends;
    std::vector<Outcome> notices;

    Outcome run(const DecompileJob& job) {
        return runBackends(backends, job, [this](const Outcome& o) { notices.push_back(o); });
    }
};

// The time limit and the absolute deadline come from the same budget, so a backend can be checked
// against either.
DecompileJob jobWithin(std::chrono::seconds budget) {
    DecompileJob job;
    job.classFile = "/in/A.class";
    job.timeLimit = budget;
    job.deadline = Clock::now() + budget;
    return job;
}

// An unusable service passes the same class file and the same deadline on to the cold backend. The
// reason carries no user-fixable flag, so no notice is given.
TEST(BackendChoice, AnUnusableBackendHandsOverWithinTheSameBudget) {
    FakeBackend service({Outcome::unusable("the service answered garbage")});
    FakeBackend cold({Outcome::withSource("class A {}")});
    Chain chain{{&service, &cold}, {}};
    const DecompileJob job = jobWithin(std::chrono::seconds(60));
    const Outcome outcome = chain.run(job);

    EXPECT_EQ(outcome.kind, OutcomeKind::Source);
    EXPECT_EQ(outcome.source, "class A {}");
    ASSERT_EQ(cold.jobs.size(), 1u);
    EXPECT_EQ(cold.jobs[0].deadline, job.deadline)
        << "the cold run gets what is left, not a new limit";
    EXPECT_EQ(cold.jobs[0].classFile, job.classFile);
    EXPECT_TRUE(chain.notices.empty()) << "nothing the user could fix";
}

// The 50 seconds the service reports as queued are added to the deadline passed on, so the cold
// run is not charged for time spent waiting in the queue.
TEST(BackendChoice, TimeABackendWaitedInAQueueIsGivenBackToTheNext) {
    FakeBackend service({Outcome::unusable("the service is busy with other class files")});
    service.queued = std::chrono::seconds(50);
    FakeBackend cold({Outcome::withSource("class A {}")});
    Chain chain{{&service, &cold}, {}};
    const DecompileJob job = jobWithin(std::chrono::seconds(60));
    EXPECT_TRUE(chain.run(job).succeeded());
    ASSERT_EQ(cold.jobs.size(), 1u);
    EXPECT_EQ(cold.jobs[0].deadline, job.deadline + std::chrono::seconds(50));
}

// A reason flagged as user-fixable reaches the callback only when another backend runs after it.
// With a single backend, the reason becomes the outcome and no notice is given.
TEST(BackendChoice, OnlyAReasonTheUserCanFixIsToldAndOnlyWhenAnotherBackendRuns) {
    FakeBackend service({Outcome::unusable("the socket folder /r is not private", true)});
    FakeBackend cold({Outcome::withSource("class A {}")});
    Chain fallback{{&service, &cold}, {}};
    EXPECT_TRUE(fallback.run(jobWithin(std::chrono::seconds(60))).succeeded());
    ASSERT_EQ(fallback.notices.size(), 1u);
    EXPECT_EQ(fallback.notices[0].detail, "the socket folder /r is not private");

    // Service required: the reason is the outcome itself, said once.
    Chain required{{&service}, {}};
    const Outcome outcome = required.run(jobWithin(std::chrono::seconds(60)));
    EXPECT_EQ(outcome.kind, OutcomeKind::BackendUnusable);
    EXPECT_EQ(outcome.detail, "the socket folder /r is not private");
    EXPECT_TRUE(required.notices.empty());
}

// NoSource, TimedOut and SourceTooLarge outcomes are returned as they are, and the cold backend is
// never called.
TEST(BackendChoice, AFailureOfTheClassIsNotRetriedElsewhere) {
    for (const Outcome& final : {Outcome::failure(OutcomeKind::NoSource, "!!! ERROR"),
                                 Outcome::failure(OutcomeKind::TimedOut, "", 60),
                                 Outcome::failure(OutcomeKind::SourceTooLarge)}) {
        FakeBackend service({final});
        FakeBackend cold({Outcome::withSource("class A {}")});
        Chain chain{{&service, &cold}, {}};
        EXPECT_EQ(chain.run(jobWithin(std::chrono::seconds(60))).kind, final.kind);
        EXPECT_TRUE(cold.jobs.empty());
    }
}

// Even with the deadline already passed, the first backend runs. No later backend starts, and the
// outcome is TimedOut carrying the job's time limit of 7 seconds.
TEST(BackendChoice, NoBackendStartsOnceTheBudgetIsSpent) {
    FakeBackend service({Outcome::unusable("the service did not start: it did not start in time")});
    FakeBackend cold({Outcome::withSource("class A {}")});
    Chain chain{{&service, &cold}, {}};
    DecompileJob spent = jobWithin(std::chrono::seconds(7));
    spent.deadline = Clock::now() - std::chrono::milliseconds(1);
    const Outcome outcome = chain.run(spent);
    EXPECT_EQ(outcome.kind, OutcomeKind::TimedOut);
    EXPECT_EQ(outcome.number, 7);
    EXPECT_EQ(service.jobs.size(), 1u) << "the first backend always gets its chance";
    EXPECT_TRUE(cold.jobs.empty());
}

// Once every backend has been tried, the last one's unusable reason is the one returned.
TEST(BackendChoice, WhenEveryBackendIsUnusableTheLastReasonStands) {
    FakeBackend first({Outcome::unusable("first")});
    FakeBackend second({Outcome::unusable("second")});
    Chain chain{{&first, &second}, {}};
    const Outcome outcome = chain.run(jobWithin(std::chrono::seconds(60)));
    EXPECT_EQ(outcome.kind, OutcomeKind::BackendUnusable);
    EXPECT_EQ(outcome.detail, "second");
}

}  // namespace
