#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/sim/SimDesktop.h"

namespace wl::sim::scenario {

// An application as a scenario names it: by the name an `app` line gave it, or by pid.
struct AppRef {
    std::optional<std::string> name;
    Pid pid = 0;
};

class Session;
struct Step;

// What a step did: went on, found an expectation unmet (a test failure), or could not be carried
// out (a scenario error, like a malformed line).
struct StepResult {
    enum class Kind { Done, Unmet, Error };
    Kind kind = Kind::Done;
    std::string message;

    static StepResult done() { return {}; }
    static StepResult unmet(std::string message) { return {Kind::Unmet, std::move(message)}; }
    static StepResult error(std::string message) { return {Kind::Error, std::move(message)}; }
};

using StepHandler = StepResult (*)(Session& session, const Step& step);

// One command of the language: its name (one or two words), the shape of its arguments, and what
// carries it out. The pattern's words are literals or placeholders:
//   APP      an application: a name declared by an earlier `app`, or a pid
//   NEWAPP   a text that declares an application name
//   NUM      a number          INT  an integer          TEXT  a quoted or bare text
//   ONOFF    on or off         CALL an accessibility call    KIND?  an optional failure kind
//   TEXT?    an optional text  INT* any number of integers   VALUE  a stored value (the rest)
//   BLOCK    the indented lines that follow
struct CommandSpec {
    std::string_view name;
    std::string_view pattern;
    StepHandler handler;
};
const std::vector<CommandSpec>& commands();

// One line of a scenario, its arguments parsed by kind, in order.
struct Step {
    int line = 0;
    const CommandSpec* command = nullptr;
    std::vector<AppRef> apps;
    std::vector<double> numbers;
    std::vector<std::int64_t> integers;
    std::vector<std::string> texts;
    std::vector<bool> switches;
    std::optional<AXCall> call;
    FailureKind failureKind = FailureKind::Error;
    std::optional<DefaultsValue> value;  // none for `absent`
    std::vector<std::string> block;
};

struct Scenario {
    std::vector<Step> steps;
};

struct ParseError {
    int line = 0;
    std::string message;
};

// Reads a whole scenario; the first malformed line stops it.
std::variant<Scenario, ParseError> parseScenario(std::string_view text);

}  // namespace wl::sim::scenario
