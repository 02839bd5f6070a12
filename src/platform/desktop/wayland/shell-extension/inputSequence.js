/* exported InputSequence */
'use strict';

const { Clutter, GLib } = imports.gi;

// After the primary button's release, input is followed this long (or until the next press),
// longer than any close Wickerlane attributes to a click.
const FOLLOW_AFTER_RELEASE_US = 2 * GLib.USEC_PER_SEC;

const PRESS_TYPES = new Set([
    Clutter.EventType.BUTTON_PRESS,
    Clutter.EventType.KEY_PRESS,
    Clutter.EventType.TOUCH_BEGIN,
    Clutter.EventType.PAD_BUTTON_PRESS,
]);

function eventKey(event) {
    const type = event.type();
    let detail = '';
    if (type === Clutter.EventType.BUTTON_PRESS || type === Clutter.EventType.BUTTON_RELEASE)
        detail = event.get_button();
    else if (type === Clutter.EventType.KEY_PRESS)
        detail = event.get_key_symbol();
    return `${type}/${event.get_time()}/${detail}`;
}

// Numbers every press the compositor handles (pointer buttons, keys, touch points), in the order it
// handles them, and reports presses and releases of the primary button.
//
// Presses are seen without any polling: the compositor stamps a window's user time for every
// press that goes to it (the window's `user-time` changes while the event is being handled), and
// presses on the Shell's own chrome pass through the stage. Neither sees releases, nor presses on
// X11 override-redirect menus, so from a primary press until shortly after its release every
// input event is followed through the idle monitor, which hears each one as it happens.
var InputSequence = class InputSequence {
    // `report.leftPress(serial, windowId, x, y, timeUs)`, `report.leftRelease(serial, timeUs)`.
    // `isWickerlanesOwn(actor)` tells whether an actor of the Shell's is Wickerlane's own (its
    // top-bar icon): presses there are counted, never reported, as presses on Wickerlane's menus.
    constructor(report, isWickerlanesOwn) {
        this._report = report;
        this._serial = 0;
        this._countedKey = null;
        this._reportedKey = null;
        this._pressSerial = null;
        this._releasedAt = null;
        this._idleMonitor = global.backend.get_core_idle_monitor();
        this._followWatch = 0;
        this._stageHandler = global.stage.connect('captured-event', (stage, event) => {
            this.handleEvent(event, isWickerlanesOwn(event.get_source()) ? null : 0);
            return Clutter.EVENT_PROPAGATE;
        });
    }

    // The serial of the last press handled so far.
    get serial() {
        return this._serial;
    }

    // A window's user time changed: when that happened while an input event was handled, the
    // event went to that window.
    windowUserTimeChanged(window) {
        const event = Clutter.get_current_event();
        if (event)
            this.handleEvent(event, window.get_id());
    }

    // `windowId` is the window the event went to, 0 for the Shell itself, null when not known.
    handleEvent(event, windowId) {
        const type = event.type();
        if (PRESS_TYPES.has(type))
            this._press(event, windowId);
        else if (type === Clutter.EventType.BUTTON_RELEASE)
            this._release(event);
    }

    _press(event, windowId) {
        const key = eventKey(event);
        if (key !== this._countedKey) {
            this._countedKey = key;
            this._serial++;
            // Any press after the release ends what the release could still be followed for.
            if (this._releasedAt !== null)
                this._stopFollowing();
        }
        const primary = event.type() === Clutter.EventType.BUTTON_PRESS &&
            event.get_button() === Clutter.BUTTON_PRIMARY;
        if (!primary || windowId === null || key === this._reportedKey)
            return;
        this._reportedKey = key;
        const [x, y] = event.get_coords();
        this._pressSerial = this._serial;
        this._releasedAt = null;
        this._report.leftPress(this._serial, windowId, x, y, GLib.get_monotonic_time());
        this._follow();
    }

    _release(event) {
        if (event.get_button() !== Clutter.BUTTON_PRIMARY || this._pressSerial === null ||
            this._releasedAt !== null)
            return;
        this._releasedAt = GLib.get_monotonic_time();
        this._report.leftRelease(this._pressSerial, this._releasedAt);
    }

    _follow() {
        if (this._followWatch === 0)
            this._followWatch = this._idleMonitor.add_user_active_watch(() => this._followed());
    }

    // Runs while the compositor handles an input event; the watch ends after each one.
    _followed() {
        this._followWatch = 0;
        const event = Clutter.get_current_event();
        if (event)
            this.handleEvent(event, null);
        if (this._pressSerial === null)
            return;
        if (this._releasedAt !== null &&
            GLib.get_monotonic_time() - this._releasedAt > FOLLOW_AFTER_RELEASE_US) {
            this._stopFollowing();
            return;
        }
        this._follow();
    }

    _stopFollowing() {
        this._pressSerial = null;
        this._releasedAt = null;
        if (this._followWatch !== 0) {
            this._idleMonitor.remove_watch(this._followWatch);
            this._followWatch = 0;
        }
    }

    destroy() {
        this._stopFollowing();
        global.stage.disconnect(this._stageHandler);
    }
};
