/*
 * Turns the text of a scenario into a list of steps, or into one error with its line number. Each
 * line is split into tokens, its command is looked up in the table, and LineParser reads the
 * remaining tokens by the command's pattern into a Step; a block pattern also takes the indented
 * lines below. Names declared by NEWAPP are remembered across lines, so an application must be
 * declared before it is used by name. Helpers report trouble by throwing LineError, which
 * parseScenario catches and returns as a ParseError.
 */
#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <sstream>

#include "platform/sim/runner/Escapes.h"
#include "platform/sim/runner/Scenario.h"
#include "platform/sim/runner/StoredValues.h"

namespace wl::sim::scenario {

namespace {

struct Token {
    std::string text;  // unescaped
    // Tells "12" the text from 12 the number, and keeps quoted words from being read as command
    // names or literals.
    bool quoted = false;
    // Lets an array be read again from the raw line, where its quotes and escapes are still in
    // place.
    std::size_t offset = 0;  // where it starts in the line
};

struct LineError {
    std::string message;
};

// Splits a line into words and quoted texts; a word starting with '#' starts a comment.
std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (true) {
        // The carriage return counts as space, so files with CRLF line ends parse alike.
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
            ++i;
        }
        // A '#' is a comment only where a token would start: a#b stays one word.
        if (i == line.size() || line[i] == '#') {
            return tokens;
        }
        std::size_t start = i;
        std::string raw;
        bool quoted = line[i] == '"';
        if (quoted) {
            for (++i; i < line.size() && line[i] != '"'; ++i) {
                // The backslash and the character after it are both kept, so an escaped quote does
                // not end the text; unescape decodes the pair later.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    raw += line[i++];
                }
                raw += line[i];
            }
            if (i == line.size()) {
                throw LineError{"a quoted text is not closed"};
            }
            ++i;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                raw += line[i++];
            }
        }
        std::string error;
        auto text = unescape(raw, error);
        if (!text) {
            throw LineError{error};
        }
        tokens.push_back({std::move(*text), quoted, start});
    }
}

const std::map<std::string_view, AXCall>& callNames() {
    static const std::map<std::string_view, AXCall> names = {
        {"windows", AXCall::Windows},
        {"close-button", AXCall::CloseButton},
        {"position", AXCall::Position},
        {"button-size", AXCall::ButtonSize},
        {"window-size", AXCall::WindowSize},
        {"create-observer", AXCall::CreateObserver},
        {"add-notification", AXCall::AddNotification},
    };
    return names;
}

const std::map<std::string_view, FailureKind>& failureKindNames() {
    static const std::map<std::string_view, FailureKind> names = {
        {"error", FailureKind::Error},
        {"novalue", FailureKind::NoValue},
        {"wrongtype", FailureKind::WrongType},
    };
    return names;
}

template <typename Map>
std::string choices(const Map& names) {
    std::string text;
    for (const auto& [name, value] : names) {
        text += (text.empty() ? "" : "|") + std::string(name);
    }
    return text;
}

// Accepts a token only if it is unquoted and a number to its last character. As an integer, 12 is
// read, while 12px, 1.5 and values out of range give nothing.
template <typename Number>
std::optional<Number> number(const Token& token) {
    if (token.quoted) {
        return std::nullopt;
    }
    Number value{};
    const char* first = token.text.data();
    const char* last = first + token.text.size();
    auto result = std::from_chars(first, last, value);
    if (result.ec != std::errc() || result.ptr != last) {
        return std::nullopt;
    }
    return value;
}

// Matches the arguments of one line against its command's pattern.
class LineParser {
public:
    // The step and the set of declared names belong to the caller and are filled in place; the
    // line must outlive the parser, which keeps only a view of it.
    LineParser(std::string_view line, std::vector<Token> tokens, std::size_t first,
               std::set<std::string>& declaredApps, Step& step)
        : line_(line),
          tokens_(std::move(tokens)),
          next_(first),
          declaredApps_(declaredApps),
          step_(step) {}

    // Returns whether the pattern wants the indented block that follows.
    bool parse(std::string_view pattern) {
        // Each pattern word uses up the tokens it needs, left to right. For "APP at NUM NUM size
        // NUM NUM" and the line window 42 at 10 20 size 300 200, apps gets pid 42 and numbers gets
        // 10, 20, 300, 200.
        bool wantsBlock = false;
        std::istringstream words{std::string(pattern)};
        std::string word;
        while (words >> word) {
            if (word == "BLOCK") {
                wantsBlock = true;
            } else {
                parsePlaceholder(word);
            }
        }
        if (next_ < tokens_.size()) {
            throw LineError{"unexpected '" + tokens_[next_].text + "'"};
        }
        return wantsBlock;
    }

private:
    const Token& take(const std::string& what) {
        if (next_ == tokens_.size()) {
            throw LineError{"missing " + what};
        }
        return tokens_[next_++];
    }

    void parsePlaceholder(const std::string& word) {
        if (word == "APP") {
            step_.apps.push_back(app(take("an application")));
        } else if (word == "NEWAPP") {
            const Token& name = take("an application name");
            // The set outlives this line, so later APP arguments can name the application.
            declaredApps_.insert(name.text);
            step_.texts.push_back(name.text);
        } else if (word == "NUM") {
            const Token& token = take("a number");
            auto value = number<double>(token);
            if (!value) {
                throw LineError{"'" + token.text + "' is not a number"};
            }
            step_.numbers.push_back(*value);
        } else if (word == "INT") {
            step_.integers.push_back(integer(take("an integer")));
        } else if (word == "INT*") {
            while (next_ < tokens_.size()) {
                step_.integers.push_back(integer(tokens_[next_++]));
            }
        } else if (word == "TEXT") {
            step_.texts.push_back(take("a text").text);
        } else if (word == "TEXT?") {
            // When the text is missing nothing is added, so a handler can tell by the size of
            // texts.
            if (next_ < tokens_.size()) {
                step_.texts.push_back(tokens_[next_++].text);
            }
        } else if (word == "ONOFF") {
            step_.switches.push_back(onOff(take("on or off")));
        } else if (word == "CALL") {
            step_.call = lookUp(callNames(), take("an accessibility call"), "accessibility call");
        } else if (word == "KIND?") {
            if (next_ < tokens_.size()) {
                step_.failureKind = lookUp(failureKindNames(), tokens_[next_++], "failure kind");
            }
        } else if (word == "VALUE") {
            parseValue();
        } else {
            expectLiteral(word);
        }
    }

    void expectLiteral(const std::string& literal) {
        const Token& token = take("'" + literal + "'");
        if (token.quoted || token.text != literal) {
            throw LineError{"expected '" + literal + "', found '" + token.text + "'"};
        }
    }

    AppRef app(const Token& token) {
        // A number is tried first, so an application declared as 42 must be written "42" in quotes
        // to be meant by name; unquoted it is a pid.
        if (auto pid = number<Pid>(token)) {
            return AppRef{std::nullopt, *pid};
        }
        if (!declaredApps_.contains(token.text)) {
            throw LineError{"no application is named '" + token.text +
                            "' (declare it with an earlier app line, or give a pid)"};
        }
        // The 0 only fills the field: when a name is present, Session::pid looks it up and ignores
        // this pid.
        return AppRef{token.text, 0};
    }

    std::int64_t integer(const Token& token) {
        auto value = number<std::int64_t>(token);
        if (!value) {
            throw LineError{"'" + token.text + "' is not an integer"};
        }
        return *value;
    }

    bool onOff(const Token& token) {
        if (token.text == "on") {
            return true;
        }
        if (token.text == "off") {
            return false;
        }
        throw LineError{"expected on or off, found '" + token.text + "'"};
    }

    template <typename Map>
    typename Map::mapped_type lookUp(const Map& names, const Token& token,
                                     const std::string& what) {
        auto found = names.find(token.text);
        if (found == names.end()) {
            throw LineError{"unknown " + what + " '" + token.text + "' (one of " + choices(names) +
                            ")"};
        }
        return found->second;
    }

    void parseValue() {
        const Token& type = take("a value: absent, bool, int, real, string or array");
        // Leaves the step's value empty, which "expect default" takes to mean that nothing must be
        // stored.
        if (type.text == "absent") {
            return;
        }
        if (type.text == "bool") {
            step_.value = DefaultsValue{onOffOrTrueFalse(take("true or false"))};
        } else if (type.text == "int") {
            step_.value = DefaultsValue{integer(take("an integer"))};
        } else if (type.text == "real") {
            const Token& token = take("a number");
            auto value = number<double>(token);
            if (!value) {
                throw LineError{"'" + token.text + "' is not a number"};
            }
            step_.value = DefaultsValue{*value};
        } else if (type.text == "string") {
            step_.value = DefaultsValue{take("a text").text};
        } else if (type.text == "array") {
            step_.value = arrayFromRestOfLine();
        } else {
            throw LineError{"unknown value type '" + type.text +
                            "' (one of absent|bool|int|real|string|array)"};
        }
    }

    bool onOffOrTrueFalse(const Token& token) {
        if (token.text == "true") {
            return true;
        }
        if (token.text == "false") {
            return false;
        }
        throw LineError{"expected true or false, found '" + token.text + "'"};
    }

    // An array is written in JSON and runs to the end of the line.
    DefaultsValue arrayFromRestOfLine() {
        if (next_ == tokens_.size()) {
            throw LineError{"missing a JSON array"};
        }
        // The raw line is used because tokens are split at spaces and may have lost their quotes,
        // so ["a", "b c"] could not be put together from them. Everything to the end belongs to
        // the JSON, so a '#' comment after the array is refused as well.
        std::string_view raw = line_.substr(tokens_[next_].offset);
        // Marks all tokens as used, or parse would complain about the rest of the array.
        next_ = tokens_.size();
        // With exceptions turned off, a syntax error comes back as a discarded value.
        auto json = nlohmann::json::parse(raw, nullptr, false);
        if (json.is_discarded() || !json.is_array()) {
            throw LineError{"not a JSON array: " + std::string(raw)};
        }
        std::string error;
        auto value = valueFromJson(json, error);
        if (!value) {
            throw LineError{error};
        }
        return *value;
    }

    std::string_view line_;
    std::vector<Token> tokens_;
    std::size_t next_;
    std::set<std::string>& declaredApps_;
    Step& step_;
};

// Tries two-word names before one-word ones, so the order of the table does not matter: "screen
// none" wins over "screen", while screen 800 600 finds no "screen 800" and falls back to "screen"
// with arguments from token 1. A quoted second word is an argument, so version "none" finds the
// one-word command. The tokens must not be empty.
const CommandSpec* findCommand(const std::vector<Token>& tokens, std::size_t& argumentsStart) {
    const auto& all = commands();
    if (tokens.size() >= 2 && !tokens[1].quoted) {
        std::string twoWords = tokens[0].text + " " + tokens[1].text;
        for (const auto& command : all) {
            if (command.name == twoWords) {
                argumentsStart = 2;
                return &command;
            }
        }
    }
    for (const auto& command : all) {
        if (command.name == tokens[0].text) {
            argumentsStart = 1;
            return &command;
        }
    }
    return nullptr;
}

// Takes a first word or a full name: "menu" lists both menu commands, "expect line" only itself.
// An unknown word gives an empty text, by which parseScenario also tells whether the first word is
// known.
std::string usage(const std::string& word) {
    std::string text;
    for (const auto& command : commands()) {
        if (command.name == word || command.name.starts_with(word + " ")) {
            text += "\n  " + std::string(command.name) + " " + std::string(command.pattern);
        }
    }
    return text.empty() ? "" : "; usage:" + text;
}

std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Empty lines are kept so that index + 1 stays the line number; a newline at the very end adds
    // no further line.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            if (start < text.size()) {
                lines.push_back(text.substr(start));
            }
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::size_t indentation(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) {
        ++n;
    }
    return n;
}

bool isBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The indented lines after line `index`, without the first one's indentation, unescaped.
std::vector<std::string> takeBlock(const std::vector<std::string_view>& lines, std::size_t& index) {
    // Moves index onto each line it takes, so the caller's loop goes on after the block. A blank
    // or unindented line ends the block. Lines are not tokenized, so a '#' in them is text.
    std::vector<std::string> block;
    std::size_t indent = 0;
    while (index + 1 < lines.size()) {
        std::string_view line = lines[index + 1];
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (isBlank(line) || indentation(line) == 0) {
            break;
        }
        // Moved before the checks below, so that an error is reported at the block's line.
        ++index;
        if (block.empty()) {
            indent = indentation(line);
        }
        // Deeper lines keep the extra spaces: with a first line indented by 4, one indented by 6
        // starts with 2 spaces.
        if (indentation(line) < indent) {
            throw LineError{"this line is indented less than the block's first line"};
        }
        std::string error;
        auto text = unescape(line.substr(indent), error);
        if (!text) {
            throw LineError{error};
        }
        block.push_back(std::move(*text));
    }
    if (block.empty()) {
        throw LineError{"missing the indented block of lines that should follow"};
    }
    return block;
}

}  // namespace

std::variant<Scenario, ParseError> parseScenario(std::string_view text) {
    Scenario scenario;
    std::set<std::string> declaredApps;
    auto lines = splitLines(text);
    bool launched = false;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        int lineNumber = static_cast<int>(index) + 1;
        try {
            std::vector<Token> tokens = tokenize(lines[index]);
            if (tokens.empty()) {
                continue;
            }
            std::size_t argumentsStart = 0;
            const CommandSpec* command = findCommand(tokens, argumentsStart);
            // A quoted first word is never a command. If the first word is known, the second is
            // added to the name, so menu shut is reported as 'menu shut' together with the usage
            // of the menu commands.
            if (!command || tokens[0].quoted) {
                std::string known = usage(tokens[0].text);
                std::string name = tokens[0].text;
                if (!known.empty() && tokens.size() >= 2) {
                    name += " " + tokens[1].text;
                }
                throw LineError{"unknown command '" + name + "'" + known};
            }
            if (command->name == "launch") {
                if (launched) {
                    throw LineError{"the system is launched once per scenario"};
                }
                launched = true;
            }
            Step step;
            step.line = lineNumber;
            step.command = command;
            LineParser parser(lines[index], std::move(tokens), argumentsStart, declaredApps, step);
            try {
                if (parser.parse(command->pattern)) {
                    step.block = takeBlock(lines, index);
                }
            } catch (const LineError& error) {
                if (static_cast<int>(index) + 1 != lineNumber) {
                    throw;  // an error inside the block names the block's line
                }
                // This error belongs to the command line itself, so the usage is added; a missing
                // block ends up here too, since index has not moved.
                throw LineError{error.message + usage(std::string(command->name))};
            }
            scenario.steps.push_back(std::move(step));
        } catch (const LineError& error) {
            // The index may have moved into a block, so this can differ from the line of the
            // command. Parsing stops at the first error.
            return ParseError{static_cast<int>(index) + 1, error.message};
        }
    }
    return scenario;
}

}  // namespace wl::sim::scenario
