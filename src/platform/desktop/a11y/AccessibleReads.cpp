/*
 * Turns AT-SPI method calls into typed answers for the searches and rechecks that need them. A
 * read sends its D-Bus calls through BusCalls and gets its answer later in a `done` callback, with
 * none standing for a failed call. readAccessible combines three calls, two of its own and one
 * through readExtents, in a shared NodeRead that lives until the last callback lets go of it.
 */
#include "platform/desktop/a11y/AccessibleReads.h"

#include <memory>

#include "platform/desktop/a11y/AtspiProtocol.h"

namespace wl::desktop::a11y {

namespace {

// What the three reads of one object have brought so far.
struct NodeRead {
    AccessibleNode node;
    // One for each of GetRole, GetState and GetExtents; it must equal the number of settle calls,
    // or `done` would run early or not at all.
    int waiting = 3;
    bool failed = false;
    std::function<void(std::optional<AccessibleNode>)> done;

    // Counts one answer in, whatever order they come in. A failure does not cut the wait short: if
    // GetState fails first, waiting goes from 3 to 2, and `done` gets none only when the other two
    // have answered, so it runs once.
    void settle(bool ok) {
        failed = failed || !ok;
        if (--waiting == 0) {
            done(failed ? std::nullopt : std::optional<AccessibleNode>(std::move(node)));
        }
    }
};

platform::Rect rectFrom(GVariant* reply) {
    gint32 x = 0;
    gint32 y = 0;
    gint32 width = 0;
    gint32 height = 0;
    g_variant_get(reply, "((iiii))", &x, &y, &width, &height);
    return {{double(x), double(y)}, {double(width), double(height)}};
}

}  // namespace

void readAccessible(BusCalls& calls, const ObjectRef& object,
                    std::function<void(std::optional<AccessibleNode>)> done) {
    auto read = std::make_shared<NodeRead>();
    read->node.path = object.second;
    read->done = std::move(done);
    calls.call(object.first, object.second, atspi::kAccessibleInterface, "GetRole", nullptr, "(u)",
               [read](GVariant* reply, const GError*) {
                   if (reply != nullptr) {
                       guint32 role = 0;
                       g_variant_get(reply, "(u)", &role);
                       read->node.role = role;
                   }
                   read->settle(reply != nullptr);
               });
    calls.call(object.first, object.second, atspi::kAccessibleInterface, "GetState", nullptr,
               "(au)", [read](GVariant* reply, const GError*) {
                   if (reply != nullptr) {
                       // The array read below is memory owned by this value, so the words are
                       // copied into a vector while it is still held.
                       VariantRef words(g_variant_get_child_value(reply, 0));
                       gsize count = 0;
                       const auto* data = static_cast<const guint32*>(
                           g_variant_get_fixed_array(words.value, &count, sizeof(guint32)));
                       read->node.states =
                           stateBits(std::vector<std::uint32_t>(data, data + count));
                   }
                   read->settle(reply != nullptr);
               });
    readExtents(calls, object, [read](std::optional<platform::Rect> extents) {
        if (extents) {
            read->node.extents = *extents;
        }
        read->settle(extents.has_value());
    });
}

void readChildren(BusCalls& calls, const ObjectRef& object,
                  std::function<void(std::optional<std::vector<ObjectRef>>)> done) {
    calls.call(object.first, object.second, atspi::kAccessibleInterface, "GetChildren", nullptr,
               "(a(so))", [done = std::move(done)](GVariant* reply, const GError*) {
                   if (reply == nullptr) {
                       done(std::nullopt);
                       return;
                   }
                   std::vector<ObjectRef> children;
                   GVariantIter* iter = nullptr;
                   const gchar* name = nullptr;
                   const gchar* path = nullptr;
                   g_variant_get(reply, "(a(so))", &iter);
                   // The & formats lend strings that belong to the reply; emplace_back copies them
                   // into the ObjectRef before the reply goes away.
                   while (g_variant_iter_next(iter, "(&s&o)", &name, &path)) {
                       children.emplace_back(name, path);
                   }
                   g_variant_iter_free(iter);
                   // An object without children gives an empty list here, which callers tell apart
                   // from the none of a failed call.
                   done(std::move(children));
               });
}

void readExtents(BusCalls& calls, const ObjectRef& object,
                 std::function<void(std::optional<platform::Rect>)> done) {
    calls.call(
        object.first, object.second, atspi::kComponentInterface, "GetExtents",
        g_variant_new("(u)", atspi::kCoordTypeWindow), "((iiii))",
        [done = std::move(done)](GVariant* reply, const GError*) {
            done(reply != nullptr ? std::optional<platform::Rect>(rectFrom(reply)) : std::nullopt);
        });
}

}  // namespace wl::desktop::a11y
