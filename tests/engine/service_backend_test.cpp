// The service client over a scripted transport: finding or starting the service, the one
// retry, the time-out, and every answer that is not a proper one. Answers are built with the
// protocol's own encoder.
#include "engine/core/service_backend.h"

#include <gtest/gtest.h>

#include "engine/core/limits.h"
#include "engine/core/service_protocol.h"
#include "fake_backends.h"

namespace {

using namespace brindle::engine;
using jadtest::FakeService;
using jadtest::FakeTransport;
using Read = ServiceConnection::Read;

// Drives ServiceBackend against a FakeTransport, whose scripted services reply with frames built
// by encodeAnswer. Each test sets fields such as listening, services, refusal, lockable or
// startError, then checks the Outcome and the transport's counters (starts, locks, connects, sent,
// opened, ended). The helpers job, ask and served build one fixed job, run it through a backend
// with a test delay of 7, and put a started frame in front of an answer. Between them the tests
// trace a request from connecting or starting a service, through the single retry, to reading and
// judging the reply.
constexpr auto kSource = static_cast<std::uint8_t>(AnswerKind::Source);
constexpr auto kNoSource = static_cast<std::uint8_t>(AnswerKind::NoSource);
constexpr auto kRunCold = static_cast<std::uint8_t>(AnswerKind::RunCold);

// Builds the job every test sends. It has a class path with non-ASCII characters, a 60 s limit
// whose deadline counts from now, and the Vineflower engine, and the request check in the first
// test relies on each of these values.
DecompileJob job() {
    DecompileJob j;
    j.classFile = "/in/源/A.class";
    j.workingFolder = "/work";
    j.timeLimit = std::chrono::seconds(60);
    // timeLimit is a span and deadline is a point in time. A test that shortens the limit has to
    // reset both, as the queue test does.
    j.deadline = Clock::now() + j.timeLimit;
    j.engine = EngineChoice::Vineflower;
    return j;
}

Outcome ask(FakeTransport& transport) {
    // The second argument becomes the request's testDelayMillis, which is why the first test
    // expects 7 in the encoded request.
    ServiceBackend backend(transport, 7);
    DecompileJob j = job();
    return backend.decompile(j);
}

// What a service sends for a request: "started", then the answer.
std::string served(std::uint8_t kind, std::string_view body) {
    // The backend counts the time limit from started and rejects an answer that lacks it, so every
    // proper reply in these tests goes through here.
    return encodeAnswer(kStartedKind, {}) + encodeAnswer(kind, body);
}

TEST(ServiceBackend, StartsAMissingServiceAndSendsTheRequest) {
    FakeTransport transport;
    // listening is left unset, so the first connect finds nothing and the backend must lock and
    // then start a service.
    transport.services = {{served(kSource, "class A {}")}};
    const Outcome outcome = ask(transport);
    ASSERT_EQ(outcome.kind, OutcomeKind::Source) << outcome.detail;
    EXPECT_EQ(outcome.source, "class A {}");
    EXPECT_EQ(transport.starts, 1);
    EXPECT_EQ(transport.locks, 1);
    EXPECT_EQ(transport.connects, 3) << "before the lock, after it, after the start";

    // The exact request bytes: the key comes from the transport, 60 from the job's limit, 7 from
    // ask, and the engine is written in lower case.
    ServiceRequest expected;
    expected.key = transport.key();
    expected.timeLimitSeconds = 60;
    expected.testDelayMillis = 7;
    expected.classFile = "/in/源/A.class";
    expected.workingFolder = "/work";
    expected.engine = "vineflower";
    EXPECT_EQ(transport.sent, std::vector<std::string>{*encodeRequest(expected)});
}

TEST(ServiceBackend, AServiceThatVanishesIsReplacedOnce) {
    FakeTransport once;
    once.listening = true;
    // An empty entry is a service that ends without writing anything. The first attempt meets it
    // and the second attempt starts the next entry.
    once.services = {{""}, {served(kSource, "class A {}")}};
    const Outcome retried = ask(once);
    ASSERT_EQ(retried.kind, OutcomeKind::Source) << retried.detail;
    EXPECT_EQ(once.starts, 1) << "the second attempt starts a new service";
    EXPECT_EQ(once.sent.size(), 2u);

    FakeTransport twice;
    twice.listening = true;
    // Two vanishing services in a row: the third entry is never reached, and only two requests go
    // out.
    twice.services = {{""}, {""}, {served(kSource, "class A {}")}};
    const Outcome given = ask(twice);
    EXPECT_EQ(given.kind, OutcomeKind::BackendUnusable);
    EXPECT_EQ(given.detail, "the service ended without an answer");
    EXPECT_EQ(twice.sent.size(), 2u);
}

TEST(ServiceBackend, PastTheDeadlineTheServiceIsEnded) {
    // Two partial replies, each followed by a read that times out: a bare started frame, and
    // started plus the first 21 bytes of a source answer. Either way the service is ended and
    // number carries the 60 s limit.
    for (const std::string& answer :
         {encodeAnswer(kStartedKind, {}), served(kSource, "class A {}").substr(0, 21)}) {
        FakeTransport transport;
        transport.listening = true;
        // The second field is what the read reports once the scripted bytes have all been
        // delivered.
        transport.services = {{answer, Read::TimedOut}};
        const Outcome outcome = ask(transport);
        EXPECT_EQ(outcome.kind, OutcomeKind::TimedOut);
        EXPECT_EQ(outcome.number, 60);
        EXPECT_EQ(transport.ended, 1);
    }
}

TEST(ServiceBackend, TheTimeLimitRunsFromStartedAndAQueueEndsNothing) {
    // Queued past the whole time limit, then decompiled well within it.
    FakeTransport queued;
    queued.listening = true;
    queued.services = {
        {served(kSource, "class A {}"), Read::Closed, false, std::chrono::milliseconds(1500)}};
    ServiceBackend backend(queued, 0);
    DecompileJob j = job();
    j.timeLimit = std::chrono::seconds(1);
    j.deadline = Clock::now() + j.timeLimit;
    // Kept for comparison, since the backend is expected to move j.deadline later by at least the
    // time spent before started.
    const auto deadline = j.deadline;
    const Outcome outcome = backend.decompile(j);
    ASSERT_EQ(outcome.kind, OutcomeKind::Source) << outcome.detail;
    EXPECT_GE(j.deadline - deadline, std::chrono::milliseconds(1500))
        << "what comes after gets the time limit less the decompile, not less the queue";
    EXPECT_EQ(queued.ended, 0);

    // Never started: another run's work keeps the decompilers busy; this run ends none of it.
    FakeTransport busy;
    busy.listening = true;
    // Not even a started frame arrives before the time-out, so the backend reports busy rather
    // than a time-out and ends nothing.
    busy.services = {{"", Read::TimedOut}};
    const Outcome passed = ask(busy);
    EXPECT_EQ(passed.kind, OutcomeKind::BackendUnusable);
    EXPECT_EQ(passed.detail, "the service is busy with other class files");
    EXPECT_EQ(busy.ended, 0);
}

TEST(ServiceBackend, EveryAnswerReachesTheCheckNamedForIt) {
    using namespace std::string_literals;
    // One byte over kMaxServiceMessage, so a run-cold reason of this length is judged garbage
    // instead of being passed on.
    const std::string longReason(kMaxServiceMessage + 1, 'r');
    const std::string started = encodeAnswer(kStartedKind, {});
    const struct {
        const char* what;
        std::string answer;
        OutcomeKind kind;
        std::string detail;
    } cases[] = {
        {"no source", served(kNoSource, "!!! ERROR: Failed to load class X.\nmore\n"),
         OutcomeKind::NoSource, "!!! ERROR: Failed to load class X."},
        {"no source, nothing said", served(kNoSource, ""), OutcomeKind::NoSource, ""},
        {"run cold", served(kRunCold, "a class may come from jad's working folder"),
         OutcomeKind::BackendUnusable, "a class may come from jad's working folder"},
        {"garbage", "HTTP/1.1 400 Bad Request\r\n\r\n", OutcomeKind::BackendUnusable,
         "the service answered garbage"},
        {"an answer without started", encodeAnswer(kSource, "class A {}"),
         OutcomeKind::BackendUnusable, "the service answered garbage"},
        {"started twice", started + served(kSource, "class A {}"), OutcomeKind::BackendUnusable,
         "the service answered garbage"},
        {"another protocol",
         "BRJ2\x03\0\0\0\0BRJ2\0\0\0\0\x05"s
         "class",
         OutcomeKind::BackendUnusable, "the service answered garbage"},
        {"an unknown kind", served(7, "class A {}"), OutcomeKind::BackendUnusable,
         "the service answered garbage"},
        {"a reason too long", served(kRunCold, longReason), OutcomeKind::BackendUnusable,
         "the service answered garbage"},
        {"a source cut short", served(kSource, "class A {}").substr(0, 23),
         OutcomeKind::BackendUnusable, "the service's answer was cut short"},
        {"more than the answer", served(kSource, "class A {}") + " and more",
         OutcomeKind::BackendUnusable, "the service answered garbage"},
    };
    // Each case gets a fresh listening transport with one scripted service, so no start happens
    // and the sent count shows exactly one request.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTransport transport;
        transport.listening = true;
        transport.services = {FakeService{c.answer}};
        const Outcome outcome = ask(transport);
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.detail, c.detail);
        EXPECT_EQ(transport.sent.size(), 1u) << "only a vanished service is asked again";
    }
}

TEST(ServiceBackend, ASourceOverTheLimitIsTooLarge) {
    // Keeps the started frame and the source header minus its last four bytes, then appends a
    // big-endian length of kMaxSourceBytes + 1 (shifts 24, 16, 8, 0). No body follows, so the
    // outcome must come from the header alone.
    std::string head = served(kSource, "").substr(0, 2 * kAnswerHeaderSize - 4);
    const auto length = static_cast<std::uint32_t>(kMaxSourceBytes + 1);
    for (int shift = 24; shift >= 0; shift -= 8)
        head.push_back(static_cast<char>((length >> shift) & 0xFF));
    FakeTransport transport;
    transport.listening = true;
    transport.services = {{head}};
    EXPECT_EQ(ask(transport).kind, OutcomeKind::SourceTooLarge);
}

TEST(ServiceBackend, NoServiceToAskIsUnusable) {
    const struct {
        const char* what;
        // Each case changes one thing on the transport that blocks the way to a service, and
        // tellUser is whether the outcome is flagged for the user.
        void (*setUp)(FakeTransport&);
        std::string detail;
        bool tellUser;
    } cases[] = {
        {"no private folder",
         [](FakeTransport& t) {
             // Only this case fails in openOutcome and only this one sets tellUser.
             t.openOutcome = Outcome::unusable("the socket folder /r is not private", true);
         },
         "the socket folder /r is not private", true},
        {"another user's socket",
         [](FakeTransport& t) { t.refusal = "the socket belongs to another user"; },
         "the socket belongs to another user", false},
        {"no lock", [](FakeTransport& t) { t.lockable = false; }, "cannot lock the service start",
         false},
        {"no start", [](FakeTransport& t) { t.startError = "it ended while starting"; },
         "the service did not start: it ended while starting", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTransport transport;
        transport.services = {{served(kSource, "class A {}")}};
        c.setUp(transport);
        const Outcome outcome = ask(transport);
        EXPECT_EQ(outcome.kind, OutcomeKind::BackendUnusable);
        EXPECT_EQ(outcome.detail, c.detail);
        EXPECT_EQ(outcome.tellUser, c.tellUser);
        // No request bytes in any case, because each failure comes before anything is sent.
        EXPECT_TRUE(transport.sent.empty());
    }
}

TEST(ServiceBackend, APathThatIsNotUtf8NeverReachesTheService) {
    FakeTransport transport;
    transport.listening = true;
    transport.services = {{served(kSource, "class A {}")}};
    ServiceBackend backend(transport, 0);
    DecompileJob odd = job();
    // A lone 0xE9 byte is not valid UTF-8. The backend refuses the job before opening the
    // transport at all, as opened staying 0 shows.
    odd.workingFolder = "/caf\xe9";
    EXPECT_EQ(backend.decompile(odd).kind, OutcomeKind::BackendUnusable);
    EXPECT_EQ(transport.opened, 0);
}

}  // namespace
