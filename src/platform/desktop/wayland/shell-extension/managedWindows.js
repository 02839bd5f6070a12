/* exported ManagedWindows, WINDOW_SIGNATURE */
'use strict';

const { GLib, Meta, Shell } = imports.gi;

// One window as dev.wickerlane.WindowWatcher1 describes it.
var WINDOW_SIGNATURE = '(tussb(iiii)(iiii)(iiii)sss)';

const CLIENT_TYPES = {
    [Meta.WindowClientType.WAYLAND]: 'wayland',
    [Meta.WindowClientType.X11]: 'x11',
};

const WINDOW_TYPES = Object.fromEntries(
    Object.entries(Meta.WindowType).map(([name, value]) => [value, name.toLowerCase()]));

// What changes a window's description.
const DESCRIPTION_SIGNALS = [
    'position-changed', 'size-changed', 'notify::decorated', 'notify::window-type',
    'notify::wm-class', 'notify::gtk-application-id',
];

function rectangle(rect) {
    return [rect.x, rect.y, rect.width, rect.height];
}

// The window's fields in the order of WINDOW_SIGNATURE.
function describe(window) {
    const app = Shell.WindowTracker.get_default().get_window_app(window);
    const frame = window.get_frame_rect();
    return [
        window.get_id(),
        Math.max(window.get_pid(), 0),
        CLIENT_TYPES[window.get_client_type()] ?? 'unknown',
        WINDOW_TYPES[window.get_window_type()] ?? 'unknown',
        window.decorated,
        rectangle(frame),
        rectangle(window.get_buffer_rect()),
        rectangle(window.frame_rect_to_client_rect(frame)),
        app && !app.is_window_backed() ? app.get_id() : '',
        window.get_wm_class() ?? '',
        window.get_wm_class_instance() ?? '',
    ];
}

// The windows the compositor manages (override-redirect windows aside), from the moment the Shell
// first maps them on screen until they go. Changes of a window's description are reported once per frame at most,
// however fast a window is dragged.
var ManagedWindows = class ManagedWindows {
    // `report.changed(description)`, `report.closing(window)`, `report.userTimeChanged(window)`.
    constructor(report) {
        this._report = report;
        this._windows = new Map();  // Meta.Window -> { shown, handlers }
        this._pendingChanges = new Set();
        this._laterId = 0;
        this._createdHandler = global.display.connect('window-created',
            (display, window) => this._add(window, false));
        // A window is on screen, where presses reach it, once the Shell maps its actor.
        this._mapHandler = global.window_manager.connect('map',
            (shellwm, actor) => this._mapped(actor.meta_window));
        for (const actor of global.get_window_actors())
            this._add(actor.meta_window, true);
    }

    // Descriptions of every window shown so far.
    descriptions() {
        return [...this._windows].filter(([, state]) => state.shown).map(([window]) => describe(window));
    }

    _add(window, alreadyShown) {
        if (window.is_override_redirect() || this._windows.has(window))
            return;
        const state = { shown: false, handlers: [] };
        this._windows.set(window, state);
        const on = (signal, handler) => state.handlers.push(window.connect(signal, handler));
        on('unmanaging', () => this._unmanaging(window));
        on('notify::user-time', () => this._report.userTimeChanged(window));
        for (const signal of DESCRIPTION_SIGNALS)
            on(signal, () => this._changed(window));
        if (alreadyShown)
            this._mapped(window);
    }

    _mapped(window) {
        const state = this._windows.get(window);
        if (!state || state.shown)
            return;
        state.shown = true;
        this._report.changed(describe(window));
    }

    _changed(window) {
        if (!this._windows.get(window).shown)
            return;
        this._pendingChanges.add(window);
        if (this._laterId === 0)
            this._laterId = Meta.later_add(Meta.LaterType.BEFORE_REDRAW, () => this._flushChanges());
    }

    _flushChanges() {
        this._laterId = 0;
        const windows = [...this._pendingChanges];
        this._pendingChanges.clear();
        for (const window of windows)
            this._report.changed(describe(window));
        return GLib.SOURCE_REMOVE;
    }

    _unmanaging(window) {
        const state = this._windows.get(window);
        this._forget(window, state);
        if (state.shown)
            this._report.closing(window);
    }

    _forget(window, state) {
        for (const id of state.handlers)
            window.disconnect(id);
        this._windows.delete(window);
        this._pendingChanges.delete(window);
    }

    destroy() {
        global.display.disconnect(this._createdHandler);
        global.window_manager.disconnect(this._mapHandler);
        if (this._laterId !== 0)
            Meta.later_remove(this._laterId);
        for (const [window, state] of [...this._windows])
            this._forget(window, state);
    }
};
