#pragma once

#include <functional>
#include <memory>
#include <string>

#include "support/Deadline.h"

typedef struct _GDBusConnection GDBusConnection;
typedef struct _GVariant GVariant;
typedef struct _GMainContext GMainContext;

namespace wl::test {

// A signal a test waits for after doing something: listened for from the moment it is made, so
// one that comes at once is not missed.
class ExpectedSignal {
public:
    // Only a signal whose parameters `matches` (when given) counts.
    ExpectedSignal(GDBusConnection* connection, const std::string& interface,
                   const std::string& member, std::function<bool(GVariant*)> matches = {});
    ~ExpectedSignal();
    ExpectedSignal(const ExpectedSignal&) = delete;
    ExpectedSignal& operator=(const ExpectedSignal&) = delete;

    // Whether it came (or comes before the deadline).
    bool wait(const Deadline& deadline = Deadline());
    // Whether one more comes before the deadline.
    bool waitForAnother(const Deadline& deadline = Deadline());
    // What the first one carried; null until it came.
    GVariant* parameters() const { return parameters_; }

private:
    GDBusConnection* connection_;
    GMainContext* context_;
    std::function<bool(GVariant*)> matches_;
    unsigned subscription_ = 0;
    unsigned received_ = 0;
    GVariant* parameters_ = nullptr;
};

// A connection of the test's own to a private session bus, for talking to the Shell and waiting
// for names on it.
class SessionBus {
public:
    explicit SessionBus(const std::string& address);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Waits until someone owns `name`; false when the deadline passed first.
    bool waitForName(const std::string& name, const Deadline& deadline = Deadline());
    // Waits until nobody owns `name`; false when the deadline passed first.
    bool waitForNameGone(const std::string& name, const Deadline& deadline = Deadline());
    bool hasOwner(const std::string& name);
    // Waits until `satisfied` holds, asking again after every signal `member` of `interface` that
    // comes to this connection; false when the deadline passed first.
    bool waitUntil(const std::function<bool()>& satisfied, const std::string& interface,
                   const std::string& member, const Deadline& deadline = Deadline());

    // Starts listening for signal `member` of `interface` coming to this connection (one whose
    // parameters `matches`, when given).
    std::unique_ptr<ExpectedSignal> expectSignal(const std::string& interface,
                                                 const std::string& member,
                                                 std::function<bool(GVariant*)> matches = {});

    // Calls a method and answers its reply (the caller unrefs it); throws on an error reply.
    // `parameters` is consumed when floating.
    GVariant* call(const std::string& destination, const std::string& path,
                   const std::string& interface, const std::string& method, GVariant* parameters);

    // Takes a name on the bus as this connection (for a program pretending to be someone).
    bool ownName(const std::string& name);
    void releaseName(const std::string& name);

    GDBusConnection* raw() { return connection_; }

private:
    GDBusConnection* connection_ = nullptr;
};

}  // namespace wl::test
