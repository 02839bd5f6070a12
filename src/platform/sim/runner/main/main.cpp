#include <iostream>

#include "platform/sim/runner/ScenarioRunner.h"

// wickerlane-sim SCENARIO-FILE: runs one scenario on the simulated desktop and prints the system's
// output lines as a transcript.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: wickerlane-sim SCENARIO-FILE\n";
        return wl::sim::scenario::kScenarioMalformed;
    }
    return wl::sim::scenario::runScenarioFile(argv[1], std::cout, std::cerr);
}
