/*
 * Holds the table that turns a scenario line into a call: the words that name a command, the
 * pattern its arguments must fit, and the handler that carries it out. The parser looks a line up
 * here and reads its arguments by the pattern; the runner then calls the handler with the
 * filled-in step. Names starting with "expect" go to the checks, the others to the actions.
 */
#include "platform/sim/runner/Scenario.h"
#include "platform/sim/runner/ScenarioSession.h"

namespace wl::sim::scenario {

// Steps keep pointers to these entries, so the table is a constant static that is built on the
// first call and then stays in place until the program ends.
const std::vector<CommandSpec>& commands() {
    namespace a = actions;
    namespace e = expectations;
    // A pattern word that the parser does not know as a placeholder is a literal, so "at" and
    // "size" must be typed as they stand, and a misspelt placeholder would become a required word.
    // Placeholders that take whatever is left, such as INT*, belong at the end. Handlers read
    // arguments by position within their kind: "TEXT ONOFF" fills texts[0] and switches[0].
    static const std::vector<CommandSpec> all = {
        {"launch", "", a::launch},
        {"advance", "NUM", a::advance},
        {"idle", "", a::idle},
        {"trust", "ONOFF", a::trust},
        {"trust-at-query", "INT ONOFF", a::trustAtQuery},
        {"app", "NEWAPP", a::app},
        {"app-unnamed", "", a::appUnnamed},
        {"window", "APP at NUM NUM size NUM NUM", a::window},
        {"move-button", "APP at NUM NUM size NUM NUM", a::moveButton},
        {"remove-window", "APP", a::removeWindow},
        {"press", "NUM NUM", a::press},
        {"press-button", "APP", a::pressButton},
        {"press-own-menu", "NUM NUM", a::pressOwnMenu},
        {"close", "APP", a::close},
        {"activate", "APP", a::activate},
        {"activate-nothing", "", a::activateNothing},
        {"quit", "APP", a::quit},
        {"quit-nothing", "", a::quitNothing},
        {"apps-honour-quit", "ONOFF", a::appsHonourQuit},
        {"menu open", "", a::menuOpen},
        {"menu close", "", a::menuClose},
        {"toggle enable", "ONOFF", a::toggleEnable},
        {"toggle app", "TEXT ONOFF", a::toggleApp},
        {"choose", "TEXT", a::choose},
        {"default", "TEXT VALUE", a::setDefault},
        {"installed", "TEXT", a::installed},
        {"uninstalled", "TEXT", a::uninstalled},
        {"remote", "TEXT TEXT?", a::remote},
        {"remote-fail", "TEXT?", a::remoteFail},
        {"remote-ok", "", a::remoteOk},
        {"remote-delay", "NUM", a::remoteDelay},
        {"remote-thread", "TEXT", a::remoteThread},
        {"screen none", "", a::screenNone},
        {"screen", "NUM NUM", a::screen},
        {"fail", "APP CALL KIND?", a::fail},
        {"unfail", "APP CALL", a::unfail},
        {"version none", "", a::versionNone},
        {"version", "TEXT", a::version},
        {"os-version", "INT INT INT", a::osVersion},
        {"login-error", "TEXT?", a::loginError},
        {"alert-answers", "INT*", a::alertAnswers},
        {"status-item-without-button", "", a::statusItemWithoutButton},

        {"expect line", "TEXT", e::line},
        {"expect skip-to", "TEXT", e::skipTo},
        {"expect no-more-lines", "", e::noMoreLines},
        {"expect terminated", "APP", e::terminated},
        {"expect not-terminated", "APP", e::notTerminated},
        {"expect running", "APP", e::running},
        {"expect not-running", "APP", e::notRunning},
        {"expect icon", "TEXT", e::icon},
        {"expect default", "TEXT VALUE", e::storedDefault},
        {"expect menu", "BLOCK", e::menu},
        {"expect no-menu", "", e::noMenu},
        {"expect url", "TEXT", e::url},
        {"expect no-urls", "", e::noUrls},
        {"expect alert", "TEXT TEXT?", e::alert},
        {"expect no-more-alerts", "", e::noMoreAlerts},
        {"expect quit-requested", "", e::quitRequested},
        {"expect enable-switch", "ONOFF", e::enableSwitch},
        {"expect app-switch", "TEXT ONOFF", e::appSwitch},
        {"expect observers", "INT", e::observers},
        {"expect timers", "INT", e::timers},
        {"expect fetches", "INT", e::fetches},
    };
    return all;
}

}  // namespace wl::sim::scenario
