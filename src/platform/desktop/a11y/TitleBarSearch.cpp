/*
 * Walks a window's accessible tree through asynchronous reads and hands the collected nodes to one
 * callback. Each children list leads to addChild for its entries, and a node that arrives may
 * start the next list. waiting_ counts the open reads: it goes up before a read is sent and
 * settle() takes one off once it is answered, so it reaches zero when no work is left. The
 * callbacks keep the search alive through shared_from_this, so a shared_ptr must own it, as
 * start() arranges.
 */
#include "platform/desktop/a11y/TitleBarSearch.h"

#include "platform/desktop/a11y/TitleBarControls.h"

namespace wl::desktop::a11y {

namespace {

// GTK 4 puts the window controls 7 levels below the frame; a title bar of about 20 objects in
// all. A budget far above that still bounds what an unusual window costs.
constexpr std::size_t kMaxObjects = 400;
constexpr int kMaxDepth = 16;

// Counts the steps up to the frame, whose parent is -1 and whose depth is therefore 0.
int depthOf(const std::vector<AccessibleNode>& tree, int index) {
    int depth = 0;
    for (int i = tree[static_cast<std::size_t>(index)].parent; i >= 0;
         i = tree[static_cast<std::size_t>(i)].parent) {
        ++depth;
    }
    return depth;
}

}  // namespace

void TitleBarSearch::start(BusCalls& calls, std::string busName, AccessibleNode frame, Done done) {
    auto search = std::make_shared<TitleBarSearch>(calls, std::move(busName), std::move(frame),
                                                   std::move(done));
    // Held by its own reads until the last one has answered.
    ++search->waiting_;
    search->readChildrenOf(0, true);
    search->settle();
}

TitleBarSearch::TitleBarSearch(BusCalls& calls, std::string busName, AccessibleNode frame,
                               Done done)
    : calls_(calls), busName_(std::move(busName)), done_(std::move(done)) {
    frameOrigin_ = frame.extents.origin;
    frame.extents.origin = {0, 0};
    frame.parent = -1;
    // Children are indices into tree_, which addChild appends as nodes arrive, so the list has to
    // begin empty.
    frame.children.clear();
    tree_.push_back(std::move(frame));
}

void TitleBarSearch::readChildrenOf(int index, bool expandFurther) {
    ++waiting_;
    readChildren(calls_, {busName_, tree_[static_cast<std::size_t>(index)].path},
                 [self = shared_from_this(), index,
                  expandFurther](std::optional<std::vector<ObjectRef>> children) {
                     if (children) {
                         for (const ObjectRef& child : *children) {
                             self->addChild(index, child, expandFurther);
                         }
                     } else {
                         self->completeness_ = Completeness::Partial;
                     }
                     self->settle();
                 });
}

void TitleBarSearch::addChild(int parent, const ObjectRef& child, bool expandFurther) {
    // Open reads count against the budget, because they may still add nodes: with 390 nodes and 10
    // open reads nothing more is asked for. Children on another bus name are skipped.
    if (tree_.size() + static_cast<std::size_t>(waiting_) >= kMaxObjects ||
        child.first != busName_) {
        return;
    }
    ++waiting_;
    readAccessible(
        calls_, child,
        [self = shared_from_this(), parent, expandFurther](std::optional<AccessibleNode> node) {
            if (!node) {
                self->completeness_ = Completeness::Partial;
            } else if (self->tree_.size() < kMaxObjects) {
                node->extents.origin.x -= self->frameOrigin_.x;
                node->extents.origin.y -= self->frameOrigin_.y;
                node->parent = parent;
                const int index = static_cast<int>(self->tree_.size());
                self->tree_[static_cast<std::size_t>(parent)].children.push_back(index);
                self->tree_.push_back(std::move(*node));
                // Taken after push_back, which may move the nodes and would leave an earlier
                // reference dangling.
                const AccessibleNode& added = self->tree_.back();
                const platform::Size frame = self->tree_.front().extents.size;
                if (expandFurther && depthOf(self->tree_, index) < kMaxDepth &&
                    mayHoldTitleBarControls(added, frame)) {
                    // A button's own children tell an icon-only window control from an
                    // application's labelled button; nothing below them matters.
                    self->readChildrenOf(index, !added.is(atspi::Role::PushButton));
                }
            }
            // Comes after readChildrenOf, so that a new read is counted before this one is taken
            // off.
            self->settle();
        });
}

void TitleBarSearch::settle() {
    if (--waiting_ == 0 && done_) {
        auto done = std::move(done_);
        done(std::move(tree_), completeness_);
    }
}

}  // namespace wl::desktop::a11y
