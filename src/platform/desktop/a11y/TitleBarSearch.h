#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/desktop/a11y/AccessibleNode.h"
#include "platform/desktop/a11y/AccessibleReads.h"
#include "platform/desktop/a11y/BusCalls.h"

namespace wl::desktop::a11y {

// Whether every read of a search was answered: a read that failed or timed out leaves a part of
// the window unknown, so what was not found there may still be there.
enum class Completeness { Complete, Partial };

// Reads the part of one window's accessible tree that can hold its title-bar controls: level by
// level from the frame, every level's reads at once, only into objects that reach into the title
// band, and within a fixed budget of objects, so that a large window costs no more than a small
// one. Extents are made relative to the frame's origin.
class TitleBarSearch : public std::enable_shared_from_this<TitleBarSearch> {
public:
    // `tree` starts with the frame; objects whose reads failed are left out (and make it Partial).
    using Done = std::function<void(std::vector<AccessibleNode> tree, Completeness completeness)>;

    // Starts reading below `frame` (already read, extents as reported) of the application at
    // `busName`. `done` is called once, when every read has answered or failed.
    static void start(BusCalls& calls, std::string busName, AccessibleNode frame, Done done);

    TitleBarSearch(BusCalls& calls, std::string busName, AccessibleNode frame, Done done);

private:
    void readChildrenOf(int index, bool expandFurther);
    void addChild(int parent, const ObjectRef& child, bool expandFurther);
    void settle();

    BusCalls& calls_;
    std::string busName_;
    platform::Point frameOrigin_;
    std::vector<AccessibleNode> tree_;
    int waiting_ = 0;
    Completeness completeness_ = Completeness::Complete;
    Done done_;
};

}  // namespace wl::desktop::a11y
