#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Geometry.h"
#include "platform/Pid.h"
#include "platform/RunLoop.h"

namespace wl::platform {

// Every failure of the accessibility service is one code; callers do not tell failures apart.
enum class AXError { Success = 0, Failure = 1 };

enum class TrustPrompt { Silent, ShowPrompt };

// An application, window or control as the accessibility service sees it. Opaque to the core.
class Element {
public:
    virtual ~Element() = default;
};
using ElementRef = std::shared_ptr<const Element>;

enum class AXValueType { Illegal = 0, Point = 1, Size = 2 };

// A typed value as read from an attribute ("AXPosition" holds a point, "AXSize" a size).
struct AXValue {
    AXValueType type = AXValueType::Illegal;
    Point point;
    Size size;

    // Like the platform's value getter: true and the value when the type matches, else false.
    bool get(Point& out) const {
        if (type != AXValueType::Point) {
            return false;
        }
        out = point;
        return true;
    }
    bool get(Size& out) const {
        if (type != AXValueType::Size) {
            return false;
        }
        out = size;
        return true;
    }
};

// What an attribute read gives: nothing, an element, or a typed value.
using AttributeValue = std::variant<std::monostate, ElementRef, AXValue>;

class Observer;
// The plain-function callback an observer is created with. The context is the opaque pointer
// handed to addNotification; the service never reads or frees it.
using ObserverCallback = void (*)(Observer& observer, const ElementRef& element,
                                  std::string_view notification, void* context);

// An observer for the notifications of one process's elements.
class Observer {
public:
    virtual ~Observer() = default;
    // Registers `notification` on `element`; callbacks carry `context`. Failure on a vanished
    // element or an unknown notification.
    virtual AXError addNotification(const ElementRef& element, std::string_view notification,
                                    void* context) = 0;
    // The observer's run-loop source; never null. Callbacks are delivered only while it is on the
    // run loop.
    virtual std::shared_ptr<RunLoopSource> runLoopSource() = 0;
};

inline constexpr std::string_view kAXWindows = "AXWindows";
inline constexpr std::string_view kAXCloseButton = "AXCloseButton";
inline constexpr std::string_view kAXPosition = "AXPosition";
inline constexpr std::string_view kAXSize = "AXSize";
inline constexpr std::string_view kAXValueChanged = "AXValueChanged";

// The accessibility service: other applications' windows and their close buttons. Main thread.
class Accessibility {
public:
    virtual ~Accessibility() = default;

    // Whether this process may use the service now; asked anew at every call, never cached.
    virtual bool isProcessTrusted() = 0;
    // The same, showing the platform's way of asking for the permission when `prompt` says so
    // (the desktop backend writes one line naming what is missing).
    virtual bool isProcessTrustedWithOptions(TrustPrompt prompt) = 0;

    // The element of the application with this process id. Never null, even for a process that
    // does not exist; reads on such an element fail.
    virtual ElementRef createApplicationElement(Pid pid) = 0;

    // Reads a list attribute (for example "AXWindows"): on success fills `out` with up to
    // `maxCount` elements starting at `index`. Failure on an unknown element or attribute.
    virtual AXError copyAttributeValues(const ElementRef& element, std::string_view attribute,
                                        std::int64_t index, std::int64_t maxCount,
                                        std::vector<ElementRef>& out) = 0;

    // Reads one attribute ("AXCloseButton" gives an element, "AXPosition" a point value,
    // "AXSize" a size value). Failure leaves `out` as monostate; success may still give nothing.
    virtual AXError copyAttributeValue(const ElementRef& element, std::string_view attribute,
                                       AttributeValue& out) = 0;

    // The process id owning the element; sets `pid` (callers preset it to 0) and answers Failure
    // when the element is unknown.
    virtual AXError getPid(const ElementRef& element, Pid& pid) = 0;

    // Creates an observer for the process. Failure (and null `out`) for a pid that cannot be
    // observed.
    virtual AXError createObserver(Pid pid, ObserverCallback callback,
                                   std::shared_ptr<Observer>& out) = 0;
};

}  // namespace wl::platform
