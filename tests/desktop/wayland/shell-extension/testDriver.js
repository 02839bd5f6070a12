/* exported createTestDriver */
'use strict';

// The tests' hands and eyes inside the Shell: a virtual pointer and keyboard, screenshots, and the
// environment programs need to reach the compositor's displays. Only the tests' build of the
// extension carries this file.

const { Clutter, Gio, GLib, Meta, Shell } = imports.gi;
const Main = imports.ui.main;

const BUS_NAME = 'dev.wickerlane.ShellTestDriver';
const OBJECT_PATH = '/dev/wickerlane/ShellTestDriver';
// How long the waits wait for what they wait for.
const WAIT_TIMEOUT_MS = 15000;

// The window a press at (x, y) would go to now: the window of the topmost reactive actor there.
function windowAt(x, y) {
    for (let actor = global.stage.get_actor_at_pos(Clutter.PickMode.REACTIVE, x, y); actor;
        actor = actor.get_parent()) {
        if (actor instanceof Meta.WindowActor)
            return actor.meta_window;
    }
    return null;
}

function windowIdAt(x, y) {
    return windowAt(x, y)?.get_id() ?? 0;
}

// The process owning the window at (x, y), override-redirect windows (menus) included; 0 for none.
function ownerAt(x, y) {
    return windowAt(x, y)?.get_pid() ?? 0;
}

const INTERFACE_XML = `<node>
  <interface name="dev.wickerlane.ShellTestDriver1">
    <method name="MovePointer"><arg name="x" type="d"/><arg name="y" type="d"/></method>
    <method name="PressButton"><arg name="button" type="u"/></method>
    <method name="ReleaseButton"><arg name="button" type="u"/></method>
    <method name="PressKey"><arg name="keyval" type="u"/></method>
    <method name="ReleaseKey"><arg name="keyval" type="u"/></method>
    <method name="Screenshot"><arg name="path" type="s"/></method>
    <method name="GetEnvironment"><arg name="environment" type="a{ss}" direction="out"/></method>
    <method name="WaitForWindowAt">
      <arg name="x" type="d"/><arg name="y" type="d"/><arg name="window" type="t"/>
    </method>
    <method name="WaitForOwnerAt">
      <arg name="x" type="d"/><arg name="y" type="d"/><arg name="pid" type="u"/>
    </method>
    <method name="WaitForStatusIcon">
      <arg name="area" type="(iiii)" direction="out"/>
    </method>
    <method name="IsMinimized">
      <arg name="window" type="t"/><arg name="minimized" type="b" direction="out"/>
    </method>
  </interface>
</node>`;

class TestDriver {
    constructor() {
        const seat = Clutter.get_default_backend().get_default_seat();
        this._pointer = seat.create_virtual_device(Clutter.InputDeviceType.POINTER_DEVICE);
        this._keyboard = seat.create_virtual_device(Clutter.InputDeviceType.KEYBOARD_DEVICE);
        this._dbus = Gio.DBusExportedObject.wrapJSObject(INTERFACE_XML, this);
        this._dbus.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = 0;
        this._startupHandler = 0;
        // Ready once the Shell has started and the overview it opens at start is gone: tests wait
        // for the bus name.
        if (Main.layoutManager._startingUp) {
            this._startupHandler = Main.layoutManager.connect('startup-complete', () => this._ready());
        } else {
            this._ready();
        }
    }

    _ready() {
        Main.overview.hide();
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    MovePointer(x, y) {
        this._pointer.notify_absolute_motion(GLib.get_monotonic_time(), x, y);
    }

    PressButton(button) {
        this._pointer.notify_button(GLib.get_monotonic_time(), button, Clutter.ButtonState.PRESSED);
    }

    ReleaseButton(button) {
        this._pointer.notify_button(GLib.get_monotonic_time(), button, Clutter.ButtonState.RELEASED);
    }

    PressKey(keyval) {
        this._keyboard.notify_keyval(GLib.get_monotonic_time(), keyval, Clutter.KeyState.PRESSED);
    }

    ReleaseKey(keyval) {
        this._keyboard.notify_keyval(GLib.get_monotonic_time(), keyval, Clutter.KeyState.RELEASED);
    }

    ScreenshotAsync([path], invocation) {
        const stream = Gio.File.new_for_path(path).replace(null, false,
            Gio.FileCreateFlags.REPLACE_DESTINATION, null);
        new Shell.Screenshot().screenshot(false, stream, (shooter, result) => {
            try {
                shooter.screenshot_finish(result);
                stream.close(null);
                invocation.return_value(null);
            } catch (e) {
                invocation.return_dbus_error('dev.wickerlane.ShellTestDriver1.Failed', e.message);
            }
        });
    }

    GetEnvironment() {
        const environment = {};
        for (const name of ['DISPLAY', 'XAUTHORITY', 'WAYLAND_DISPLAY']) {
            const value = GLib.getenv(name);
            if (value !== null)
                environment[name] = value;
        }
        return new GLib.Variant('(a{ss})', [environment]);
    }

    // Answers once a press at (x, y) would go to the window, looking again after every frame the
    // Shell paints: a window is on screen some frames after the Shell describes it.
    WaitForWindowAtAsync([x, y, id], invocation) {
        this._waitForPaint(invocation, () => windowIdAt(x, y) === id ? null : undefined,
            () => `window ${id} never came to ${x},${y}: ${windowIdAt(x, y)} is there`);
    }

    // Answers once the window at (x, y) belongs to process `pid` (0: once no window is there).
    WaitForOwnerAtAsync([x, y, pid], invocation) {
        this._waitForPaint(invocation, () => ownerAt(x, y) === pid ? null : undefined,
            () => `process ${pid} never came to ${x},${y}: ${ownerAt(x, y)} is there`);
    }

    // Answers with where Wickerlane's icon is in the top bar once it is there.
    WaitForStatusIconAsync(parameters, invocation) {
        this._waitForPaint(invocation, () => {
            const icon = Main.panel.statusArea['wickerlane'];
            if (!icon?.visible)
                return undefined;
            const [x, y] = icon.get_transformed_position();
            const [width, height] = icon.get_transformed_size();
            return new GLib.Variant('((iiii))', [[x, y, width, height].map(Math.round)]);
        }, () => 'Wickerlane\'s icon never came to the top bar');
    }

    // Answers `answer()` once it is not undefined, asking after every frame the Shell paints.
    _waitForPaint(invocation, answer, failure) {
        const now = answer();
        if (now !== undefined) {
            invocation.return_value(now);
            return;
        }
        let timeoutId = 0;
        const paintHandler = global.stage.connect('after-paint', () => {
            const value = answer();
            if (value === undefined)
                return;
            global.stage.disconnect(paintHandler);
            GLib.source_remove(timeoutId);
            invocation.return_value(value);
        });
        timeoutId = GLib.timeout_add(GLib.PRIORITY_DEFAULT, WAIT_TIMEOUT_MS, () => {
            global.stage.disconnect(paintHandler);
            invocation.return_dbus_error('dev.wickerlane.ShellTestDriver1.Timeout', failure());
            return GLib.SOURCE_REMOVE;
        });
        global.stage.queue_redraw();
    }

    IsMinimized(id) {
        const actor = global.get_window_actors().find(a => a.meta_window.get_id() === id);
        return actor?.meta_window.minimized ?? false;
    }

    destroy() {
        if (this._startupHandler !== 0)
            Main.layoutManager.disconnect(this._startupHandler);
        if (this._nameId !== 0)
            Gio.bus_unown_name(this._nameId);
        this._dbus.unexport();
        this._pointer.run_dispose();
        this._keyboard.run_dispose();
    }
}

function createTestDriver() {
    return new TestDriver();
}
