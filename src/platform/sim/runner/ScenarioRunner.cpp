/*
 * Runs a scenario from start to end: parses the whole text, then lets each step's handler act on
 * one Session and stops at the first step that fails. Since parsing comes first, a malformed line
 * anywhere means that no step runs. The outcome is returned as an exit status.
 */
#include "platform/sim/runner/ScenarioRunner.h"

#include <fstream>
#include <sstream>

#include "platform/sim/runner/Scenario.h"
#include "platform/sim/runner/ScenarioSession.h"

namespace wl::sim::scenario {

int runScenario(std::string_view name, std::string_view text, std::ostream& transcript,
                std::ostream& errors) {
    auto parsed = parseScenario(text);
    if (const auto* error = std::get_if<ParseError>(&parsed)) {
        errors << name << ":" << error->line << ": error: " << error->message << "\n";
        return kScenarioMalformed;
    }
    Session session(transcript);
    for (const Step& step : std::get<Scenario>(parsed).steps) {
        StepResult result = step.command->handler(session, step);
        // Settles before the result is looked at, so the output of a failing step still reaches
        // the transcript.
        session.settle();
        if (result.kind == StepResult::Kind::Error) {
            errors << name << ":" << step.line << ": error: " << result.message << "\n";
            return kScenarioMalformed;
        }
        if (result.kind == StepResult::Kind::Unmet) {
            errors << name << ":" << step.line << ": " << step.command->name
                   << " failed: " << result.message << "\n";
            return kScenarioFailed;
        }
    }
    return kScenarioPassed;
}

int runScenarioFile(const std::string& path, std::ostream& transcript, std::ostream& errors) {
    // Binary mode keeps the bytes as they are; the parser copes with carriage returns itself.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (!file || !(text << file.rdbuf())) {
        errors << path << ": error: cannot read the scenario file\n";
        return kScenarioMalformed;
    }
    return runScenario(path, text.str(), transcript, errors);
}

}  // namespace wl::sim::scenario
