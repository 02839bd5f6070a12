#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AppDelegate.h"
#include "app/Main.h"
#include "platform/sim/SimDesktop.h"

namespace wl::test {

// A simulated desktop and the application launched on it. The delegate is destroyed before the
// desktop it runs on.
class SimFixture : public testing::Test {
protected:
    ~SimFixture() override { app::destroyDelegate(); }

    // Runs the process entry: the delegate launches at once on the simulated desktop.
    void launch() { app::main(desktop); }

    app::AppDelegate& delegate() { return *app::delegate(); }
    core::Menu& menu() { return **app::delegate()->menu; }
    const std::vector<std::string>& lines() const { return desktop.outputLines(); }

    sim::SimDesktop desktop;
};

}  // namespace wl::test
