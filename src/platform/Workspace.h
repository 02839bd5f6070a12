#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Accessibility.h"
#include "platform/Images.h"
#include "platform/Subscription.h"

namespace wl::platform {

// What became of a request to quit: delivered, or the reason it was not, as a short phrase that
// completes "Could not terminate app 'X': ..." (for example "it has already exited").
struct TerminationResult {
    bool delivered = false;
    std::string failure;

    static TerminationResult sent() { return {true, {}}; }
    static TerminationResult refused(std::string reason) { return {false, std::move(reason)}; }
};

// A running application as the workspace reports it.
class RunningApplication {
public:
    virtual ~RunningApplication() = default;
    virtual Pid processIdentifier() const = 0;
    // The display name, or none when the application has none. Comes from another program:
    // never trust it to be printable.
    virtual std::optional<std::string> localizedName() const = 0;
    // Asks the application to quit. The application may still decline once asked; a request that
    // could not be delivered at all (the process exited, the signal was refused, the owner could
    // not be proven) answers not delivered, with the reason.
    virtual TerminationResult terminate() = 0;
};
using RunningApplicationRef = std::shared_ptr<RunningApplication>;

// A workspace notification. `application` is null when the notification carried no application
// (the core reports that and ignores the notification).
struct WorkspaceNotification {
    RunningApplicationRef application;
};

enum class WorkspaceEvent { DidActivateApplication, DidTerminateApplication };

class Workspace {
public:
    virtual ~Workspace() = default;

    // The running applications in a stable order (first seen first). Empty when none are known.
    virtual std::vector<RunningApplicationRef> runningApplications() = 0;

    // Delivers `event` on the main thread until the subscription is dropped.
    virtual Subscription addObserver(WorkspaceEvent event,
                                     std::function<void(const WorkspaceNotification&)> handler) = 0;

    // The icon the desktop shows for an installed application at `path`. Always an image (a
    // generic one when nothing better is known), never null.
    virtual ImageRef iconForFile(const std::string& path) = 0;

    // Opens a URL in the user's default handler. False when nothing could be asked to open it.
    virtual bool openURL(const std::string& url) = 0;
};

}  // namespace wl::platform
