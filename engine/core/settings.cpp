/*
 * Reads the engine's settings from the environment through an injected lookup. java and classPath
 * are set first. Each numeric variable is parsed and range-checked into a local, and the locals
 * reach settings only when all five are good. On a BadEnvironment failure, java and classPath may
 * already have changed, but the numbers and both flags have not. Success is reported as Source
 * with an empty source, meaning nothing to report.
 */
#include "engine/core/settings.h"

#include <algorithm>
#include <string_view>
#include <thread>

namespace brindle::engine {
namespace {

enum class Unit { Seconds, Milliseconds, Count };

// The number in `name`, or an error text when it is not a whole number from low to high.
std::optional<std::string> readNumber(const EnvironmentLookup& lookup, const char* name, Unit unit,
                                      long long low, long long high, long long& into) {
    const std::optional<std::string> text = lookup(name);
    // An unset or empty variable leaves into untouched, so the field keeps its current value.
    if (!text || text->empty()) return std::nullopt;
    // A text longer than kMaxSettingDigits is rejected before any digit is added, so value never
    // has more digits than that. A sign is rejected like any other non-digit.
    bool good = text->size() <= kMaxSettingDigits;
    long long value = 0;
    for (const char c : *text) {
        good = good && c >= '0' && c <= '9';
        if (good) value = value * 10 + (c - '0');
    }
    if (good && value >= low && value <= high) {
        into = value;
        return std::nullopt;
    }
    // Example: BRINDLE_JAD_TIMEOUT=abc gives "BRINDLE_JAD_TIMEOUT must be a whole number of
    // seconds from 1 to …, not \"abc\"". A Count variable has no unit words.
    const char* of = unit == Unit::Seconds        ? " of seconds"
                     : unit == Unit::Milliseconds ? " of milliseconds"
                                                  : "";
    return std::string(name) + " must be a whole number" + of + " from " + std::to_string(low) +
           " to " + std::to_string(high) + ", not \"" + *text + "\"";
}

bool isOne(const EnvironmentLookup& lookup, const char* name) {
    // Only exactly "1" is on; "yes" or "true" count as off.
    return lookup(name) == "1";
}

}  // namespace

unsigned defaultServiceDecompilers() {
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the core count is unknown, which gives 1 here. With 8
    // cores, the result is 7.
    return cores > 1 ? cores - 1 : 1;
}

std::vector<std::string> splitList(const std::string& list, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The <= lets the part after the last separator be read. "a::b:" with ':' gives {"a","b"}, and
    // an empty list gives no parts.
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(separator, start), list.size());
        if (end > start) parts.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

Outcome readSettings(const EnvironmentLookup& lookup, char listSeparator, Settings& settings) {
    if (auto java = lookup("BRINDLE_JAD_JAVA"); java && !java->empty()) settings.java = *java;
    if (auto list = lookup("BRINDLE_JAD_CLASSPATH"); list && !list->empty())
        settings.classPath = splitList(*list, listSeparator);

    long long timeout = settings.timeLimit.count();
    long long idle = settings.serviceIdleSeconds;
    long long delay = settings.serviceDelayMillis;
    long long decompilers = settings.serviceDecompilers;
    long long ahead = settings.serviceAheadResults;
    // All five are parsed before the loop; only the first error in this order is reported.
    for (const auto& error :
         {readNumber(lookup, "BRINDLE_JAD_TIMEOUT", Unit::Seconds, 1, kMaxSettingSeconds, timeout),
          readNumber(lookup, "BRINDLE_JAD_SERVICE_IDLE", Unit::Seconds, 1, kMaxSettingSeconds,
                     idle),
          readNumber(lookup, "BRINDLE_JAD_SERVICE_DELAY_MS", Unit::Milliseconds, 0,
                     kMaxSettingSeconds * 1000, delay),
          readNumber(lookup, "BRINDLE_JAD_WORKERS", Unit::Count, 1, kMaxServiceDecompilers,
                     decompilers),
          readNumber(lookup, "BRINDLE_JAD_AHEAD", Unit::Count, 0, kMaxServiceAheadResults,
                     ahead)}) {
        if (error) return Outcome::failure(OutcomeKind::BadEnvironment, *error);
    }
    // Reached only when every number parsed; each value lies within its range, so the casts to
    // unsigned keep it.
    settings.timeLimit = std::chrono::seconds(timeout);
    settings.serviceIdleSeconds = static_cast<unsigned>(idle);
    settings.serviceDelayMillis = static_cast<unsigned>(delay);
    settings.serviceDecompilers = static_cast<unsigned>(decompilers);
    settings.serviceAheadResults = static_cast<unsigned>(ahead);
    settings.cold = isOne(lookup, "BRINDLE_JAD_COLD");
    settings.serviceRequired = isOne(lookup, "BRINDLE_JAD_SERVICE_REQUIRED");
    return Outcome::withSource({});
}

}  // namespace brindle::engine
