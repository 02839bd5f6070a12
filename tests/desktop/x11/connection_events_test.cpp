// Our X connection's event delivery against a private Xvfb: every event must arrive, in order,
// whether it came in a burst larger than one read of the socket, while a handler waited for a reply
// (which reads what follows into xcb's queue), or while the dispatch was held for queued work.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RunEventsUntil.h"
#include "platform/desktop/qt/QtRunLoop.h"
#include "platform/desktop/x11/Connection.h"
#include "platform/desktop/x11/XcbReply.h"
#include "support/XSession.h"
#include "support/XTestConnection.h"

namespace wl::test {
namespace {

using desktop::x11::Connection;
using desktop::x11::XcbPtr;

// Records the root window's property changes by atom. Every `replyEvery`-th event it waits for a
// reply (which reads whatever follows into xcb's queue), every `holdEvery`-th it queues work and
// holds the dispatch until that work has run, as the window mirror does at a close or an
// activation.
class RecordingSink final : public desktop::x11::EventSink {
public:
    RecordingSink(Connection& connection, desktop::qt::QtRunLoop& loop)
        : connection_(connection), loop_(loop) {}

    void handleEvent(const xcb_generic_event_t& event) override {
        if ((event.response_type & ~0x80) != XCB_PROPERTY_NOTIFY) {
            return;
        }
        atoms.push_back(reinterpret_cast<const xcb_property_notify_event_t&>(event).atom);
        if (replyEvery != 0 && atoms.size() % replyEvery == 0) {
            XcbPtr<xcb_get_input_focus_reply_t> reply{xcb_get_input_focus_reply(
                connection_.raw(), xcb_get_input_focus(connection_.raw()), nullptr)};
        }
        if (holdEvery != 0 && atoms.size() % holdEvery == 0) {
            loop_.dispatchAsync([this] { heldAt.push_back(atoms.size()); });
            connection_.holdUntilQueuedWorkRan();
        }
    }

    std::size_t replyEvery = 0;
    std::size_t holdEvery = 0;
    std::vector<xcb_atom_t> atoms;
    // For each hold, how many events had been handled when its work ran.
    std::vector<std::size_t> heldAt;

private:
    Connection& connection_;
    desktop::qt::QtRunLoop& loop_;
};

TEST(ConnectionEvents, EveryEventOfEachBurstArrivesInOrderWithoutAFurtherWakeup) {
    XSession session(XSession::WindowManager::None);
    ::setenv("DISPLAY", session.display().c_str(), 1);
    desktop::qt::QtRunLoop loop;
    Connection connection(loop, {});
    ASSERT_TRUE(connection.isConnected());
    RecordingSink sink(connection, loop);
    connection.addEventSink(sink);
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection.raw(), connection.root(), XCB_CW_EVENT_MASK, &mask);
    // Selected before anything is written.
    XcbPtr<xcb_get_input_focus_reply_t> selected{xcb_get_input_focus_reply(
        connection.raw(), xcb_get_input_focus(connection.raw()), nullptr)};
    connection.startWatching();

    XTestConnection writer(session.display());
    const xcb_atom_t atoms[] = {writer.atom("WICKERLANE_TEST_A"), writer.atom("WICKERLANE_TEST_B"),
                                writer.atom("WICKERLANE_TEST_C")};
    struct Handling {
        std::size_t replyEvery;
        std::size_t holdEvery;
    };
    for (const Handling handling :
         {Handling{0, 0}, Handling{3, 0}, Handling{0, 5}, Handling{3, 5}}) {
        SCOPED_TRACE("a reply wait every " + std::to_string(handling.replyEvery) +
                     " events, a hold every " + std::to_string(handling.holdEvery));
        sink.replyEvery = handling.replyEvery;
        sink.holdEvery = handling.holdEvery;
        sink.atoms.clear();
        sink.heldAt.clear();
        std::vector<xcb_atom_t> sent;
        // A single event, small bursts, and bursts far larger than one read of the socket (an
        // event is 32 bytes; xcb reads at most 4 KB at a time).
        for (const int burst : {1, 2, 7, 400, 1, 1000, 3}) {
            for (int i = 0; i < burst; ++i) {
                const xcb_atom_t atom = atoms[sent.size() % 3];
                const auto value = static_cast<std::uint32_t>(sent.size());
                xcb_change_property(writer.raw(), XCB_PROP_MODE_REPLACE, writer.root(), atom,
                                    XCB_ATOM_CARDINAL, 32, 1, &value);
                sent.push_back(atom);
            }
            writer.sync();
            // Nothing more is sent until the burst has arrived whole: an event left behind in
            // xcb's queue, with the socket read empty, would wait here for a wakeup that never
            // comes.
            ASSERT_TRUE(desktop::test::runUntil([&] { return sink.atoms.size() >= sent.size(); }))
                << "after a burst of " << burst << ": " << sink.atoms.size() << " of "
                << sent.size() << " events arrived";
        }
        EXPECT_EQ(sink.atoms, sent);
        const std::size_t holds = handling.holdEvery == 0 ? 0 : sent.size() / handling.holdEvery;
        ASSERT_TRUE(desktop::test::runUntil([&] { return sink.heldAt.size() == holds; }));
        // Each hold's work ran before the next event was handled.
        for (std::size_t i = 0; i < holds; ++i) {
            EXPECT_EQ(sink.heldAt[i], (i + 1) * handling.holdEvery);
        }
    }
    connection.removeEventSink(sink);
}

}  // namespace
}  // namespace wl::test
