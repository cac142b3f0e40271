/*
 * Filters the offered backends by the settings, then runs them in order on one job. Because the
 * job is a copy, a deadline that one backend moves later carries on to the backends after it but
 * not back to the caller. The first outcome other than BackendUnusable ends the run.
 */
#include "engine/core/backend_choice.h"

namespace brindle::engine {

std::vector<Backend*> chooseBackends(const Settings& settings,
                                     std::span<const OfferedBackend> offered) {
    std::vector<Backend*> chosen;
    for (const OfferedBackend& o : offered) {
        // A cold setting drops the resident backends; otherwise serviceRequired drops the cold
        // ones. With neither, every offered backend is kept in its order.
        if (settings.cold && o.role == BackendRole::Resident) continue;
        if (!settings.cold && settings.serviceRequired && o.role == BackendRole::Cold) continue;
        chosen.push_back(o.backend);
    }
    return chosen;
}

Outcome runBackends(std::span<Backend* const> backends, DecompileJob job,
                    const std::function<void(const Outcome&)>& notice) {
    // An empty list returns this outcome.
    Outcome last = Outcome::unusable("no decompiler to run");
    for (std::size_t i = 0; i < backends.size(); ++i) {
        // The first backend always starts, even past the deadline; handling the time-out is then
        // its own job.
        if (i > 0 && Clock::now() >= job.deadline)
            return Outcome::failure(OutcomeKind::TimedOut, {}, job.timeLimit.count());
        // Only an outcome that a later backend replaces is announced; the last backend's outcome
        // is returned instead.
        if (i > 0 && last.tellUser) notice(last);
        last = backends[i]->decompile(job);
        if (last.kind != OutcomeKind::BackendUnusable) return last;
    }
    return last;
}

}  // namespace brindle::engine
