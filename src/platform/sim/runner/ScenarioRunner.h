#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace wl::sim::scenario {

// Exit statuses of a scenario run.
inline constexpr int kScenarioPassed = 0;
inline constexpr int kScenarioFailed = 1;     // an expectation was not met
inline constexpr int kScenarioMalformed = 2;  // the scenario could not be read or carried out

// Runs a scenario given as text; `name` names it in messages ("name:line: error: ..."). The
// system's output lines go to `transcript`, unmet expectations and errors to `errors`.
int runScenario(std::string_view name, std::string_view text, std::ostream& transcript,
                std::ostream& errors);

// Reads the scenario file at `path` and runs it.
int runScenarioFile(const std::string& path, std::ostream& transcript, std::ostream& errors);

}  // namespace wl::sim::scenario
