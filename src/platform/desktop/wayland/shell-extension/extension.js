/* exported init */
'use strict';

const { GLib } = imports.gi;
const ExtensionUtils = imports.misc.extensionUtils;

const Me = ExtensionUtils.getCurrentExtension();
const { WindowWatcher } = Me.imports.windowWatcher;

// The tests' build of the extension carries a driver for input and screenshots; the shipped one
// does not, so the variable alone enables nothing.
const TEST_DRIVER_VARIABLE = 'WICKERLANE_SHELL_TEST_DRIVER';

function testDriverModule() {
    if (GLib.getenv(TEST_DRIVER_VARIABLE) !== '1' ||
        !Me.dir.get_child('testDriver.js').query_exists(null))
        return null;
    return Me.imports.testDriver;
}

class Extension {
    enable() {
        this._watcher = new WindowWatcher();
        this._testDriver = testDriverModule()?.createTestDriver() ?? null;
    }

    disable() {
        this._testDriver?.destroy();
        this._testDriver = null;
        this._watcher.destroy();
        this._watcher = null;
    }
}

function init() {
    return new Extension();
}
