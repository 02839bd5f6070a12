/* exported WindowWatcher */
'use strict';

const { Gio, GLib } = imports.gi;
const Main = imports.ui.main;
const ExtensionUtils = imports.misc.extensionUtils;

const Me = ExtensionUtils.getCurrentExtension();
const { InputSequence } = Me.imports.inputSequence;
const { ManagedWindows, WINDOW_SIGNATURE } = Me.imports.managedWindows;
const { StatusIcon } = Me.imports.statusIcon;

const BUS_NAME = 'dev.wickerlane.WindowWatcher';
const OBJECT_PATH = '/dev/wickerlane/WindowWatcher';
const INTERFACE = 'dev.wickerlane.WindowWatcher1';
const REVISION = 1;
// A status picture is a small icon; anything larger is refused.
const MAX_STATUS_IMAGE_BYTES = 1024 * 1024;

function focusWindow() {
    return global.display.focus_window?.get_id() ?? 0;
}

function interfaceXml() {
    const file = Me.dir.get_child(`${INTERFACE}.xml`);
    const [, bytes] = file.load_contents(null);
    return new TextDecoder().decode(bytes);
}

// The D-Bus side of the extension: answers questions about the windows, and sends what happens to
// the programs that subscribed, to each one alone. Watching starts with the first subscriber and
// stops with the last, so the extension costs nothing while Wickerlane does not run.
var WindowWatcher = class WindowWatcher {
    constructor() {
        this._subscribers = new Map();  // unique bus name -> name watch id
        this._windows = null;
        this._input = null;
        this._focusHandler = 0;
        this._statusIcon = null;
        this._statusIconOwner = null;
        this._monitorsHandler = 0;
        this._dbus = Gio.DBusExportedObject.wrapJSObject(interfaceXml(), this);
        this._dbus.export(Gio.DBus.session, OBJECT_PATH);
        this._nameId = Gio.bus_own_name_on_connection(Gio.DBus.session, BUS_NAME,
            Gio.BusNameOwnerFlags.NONE, null, null);
    }

    destroy() {
        Gio.bus_unown_name(this._nameId);
        this._dbus.unexport();
        for (const name of [...this._subscribers.keys()])
            this._unsubscribe(name);
    }

    SubscribeAsync(parameters, invocation) {
        const sender = invocation.get_sender();
        if (!this._subscribers.has(sender)) {
            const watch = Gio.bus_watch_name_on_connection(Gio.DBus.session, sender,
                Gio.BusNameWatcherFlags.NONE, null, () => this._unsubscribe(sender));
            this._subscribers.set(sender, watch);
            this._startWatching();
        }
        invocation.return_value(new GLib.Variant(`(ua${WINDOW_SIGNATURE}t(ii))`, [
            REVISION, this._windows.descriptions(), focusWindow(), global.display.get_size(),
        ]));
    }

    UnsubscribeAsync(parameters, invocation) {
        this._unsubscribe(invocation.get_sender());
        invocation.return_value(null);
    }

    // The caller's icon in the top bar, shown while it stays subscribed.
    SetStatusIconAsync([png], invocation) {
        const sender = invocation.get_sender();
        if (!this._subscribers.has(sender) || png.length > MAX_STATUS_IMAGE_BYTES) {
            invocation.return_dbus_error('dev.wickerlane.WindowWatcher1.Refused',
                'Only a subscriber may show a status icon, of at most 1 MiB');
            return;
        }
        if (this._statusIconOwner !== sender)
            this._removeStatusIcon();
        this._statusIconOwner = sender;
        this._statusIcon ??= new StatusIcon(
            (x, y) => this._emitTo(sender, 'StatusIconActivated', '(ii)', [x, y]),
            () => this._emitTo(sender, 'StatusIconApproached', '()', []));
        this._statusIcon.setImage(new GLib.Bytes(png));
        invocation.return_value(null);
    }

    RemoveStatusIconAsync(parameters, invocation) {
        if (invocation.get_sender() === this._statusIconOwner)
            this._removeStatusIcon();
        invocation.return_value(null);
    }

    _removeStatusIcon() {
        this._statusIcon?.destroy();
        this._statusIcon = null;
        this._statusIconOwner = null;
    }

    GetWindows() {
        const windows = this._windows ?? new ManagedWindows(this._quiet());
        const descriptions = windows.descriptions();
        if (windows !== this._windows)
            windows.destroy();
        return new GLib.Variant(`(a${WINDOW_SIGNATURE})`, [descriptions]);
    }

    _unsubscribe(name) {
        const watch = this._subscribers.get(name);
        if (watch === undefined)
            return;
        Gio.bus_unwatch_name(watch);
        this._subscribers.delete(name);
        if (name === this._statusIconOwner)
            this._removeStatusIcon();
        if (this._subscribers.size === 0)
            this._stopWatching();
    }

    _startWatching() {
        if (this._windows)
            return;
        this._input = new InputSequence({
            leftPress: (serial, window, x, y, time) =>
                this._emit('LeftPress', '(utddx)', [serial, window, x, y, time]),
            leftRelease: (serial, time) => this._emit('LeftRelease', '(ux)', [serial, time]),
        }, actor => this._statusIcon !== null && this._statusIcon.contains(actor));
        this._windows = new ManagedWindows({
            changed: description => this._emit('WindowChanged', `(${WINDOW_SIGNATURE})`, [description]),
            closing: window => this._emit('WindowClosing', '(tux)',
                [window.get_id(), this._input.serial, GLib.get_monotonic_time()]),
            userTimeChanged: window => this._input.windowUserTimeChanged(window),
        });
        this._focusHandler = global.display.connect('notify::focus-window',
            () => this._emit('FocusWindowChanged', '(t)', [focusWindow()]));
        this._monitorsHandler = Main.layoutManager.connect('monitors-changed',
            () => this._emit('DesktopSizeChanged', '(ii)', global.display.get_size()));
    }

    _stopWatching() {
        if (!this._windows)
            return;
        global.display.disconnect(this._focusHandler);
        Main.layoutManager.disconnect(this._monitorsHandler);
        this._windows.destroy();
        this._windows = null;
        this._input.destroy();
        this._input = null;
    }

    // A window list that reports nothing, for answering GetWindows while nobody subscribed.
    _quiet() {
        return { changed: () => {}, closing: () => {}, userTimeChanged: () => {} };
    }

    _emit(signal, signature, values) {
        for (const name of this._subscribers.keys())
            this._emitTo(name, signal, signature, values);
    }

    _emitTo(name, signal, signature, values) {
        Gio.DBus.session.emit_signal(name, OBJECT_PATH, INTERFACE, signal,
            new GLib.Variant(signature, values));
    }
};
