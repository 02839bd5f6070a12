/*
 * Parses JSON text in two passes so that nesting is bounded before a value exists. The first pass
 * runs a handler that counts open containers and can halt the parser; the second builds the value
 * from text that already passed. The caller gets either a value or an error text.
 */
#include "platform/desktop/net/BoundedJson.h"

namespace wl::desktop::net {
namespace {

using nlohmann::json;

// A SAX pass that builds nothing: it only measures nesting and stops at the first level too deep.
class DepthCheck final : public nlohmann::json_sax<json> {
public:
    explicit DepthCheck(std::size_t maxDepth) : maxDepth_(maxDepth) {}

    bool tooDeep() const { return tooDeep_; }
    const std::string& syntaxError() const { return syntaxError_; }

    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return enter(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return leave(); }
    bool start_array(std::size_t) override { return enter(); }
    bool end_array() override { return leave(); }
    bool parse_error(std::size_t, const std::string&, const json::exception& error) override {
        syntaxError_ = error.what();
        return false;
    }

private:
    // Counts the container before judging it, so with maxDepth_ 2 the text [[1]] passes, while the
    // third bracket of [[[1]]] makes depth_ 3 and halts the parser by returning false.
    bool enter() {
        if (++depth_ > maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        return true;
    }
    // Undoes one enter(), so siblings do not add up: [[],[]] never goes past 2.
    bool leave() {
        --depth_;
        return true;
    }

    std::size_t maxDepth_;
    std::size_t depth_ = 0;
    bool tooDeep_ = false;
    std::string syntaxError_;
};

}  // namespace

BoundedJson parseBoundedJson(std::string_view text, std::size_t maxDepth) {
    DepthCheck check(maxDepth);
    if (!json::sax_parse(text.begin(), text.end(), &check)) {
        // sax_parse returns false both for a stop from enter() and for a syntax error, so the flag
        // tells them apart.
        if (check.tooDeep()) {
            return {std::nullopt, "nests deeper than " + std::to_string(maxDepth) + " levels"};
        }
        return {std::nullopt, "not valid JSON (" + check.syntaxError() + ")"};
    }
    json value = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        return {std::nullopt, "not valid JSON"};
    }
    return {std::move(value), {}};
}

}  // namespace wl::desktop::net
