/* exported StatusIcon */
'use strict';

const { Clutter, Gio, GLib, GObject, St } = imports.gi;
const Main = imports.ui.main;
const PanelMenu = imports.ui.panelMenu;

const STATUS_AREA_ROLE = 'wickerlane';

// Wickerlane's icon in the top bar, with the picture Wickerlane hands over. A press opens
// Wickerlane's menu: the extension only tells Wickerlane where, below the icon. The pointer coming
// onto the icon is told too, so that Wickerlane can prepare the menu for the press that may follow.
var StatusIcon = GObject.registerClass(
class StatusIcon extends PanelMenu.Button {
    // `activated(x, y)` gets the top-left corner for the menu, in desktop coordinates;
    // `approached()` is called when the pointer comes onto the icon.
    _init(activated, approached) {
        super._init(0.0, 'Wickerlane', true);
        this._activated = activated;
        this._approached = approached;
        this._icon = new St.Icon({ style_class: 'system-status-icon' });
        this.add_child(this._icon);
        Main.panel.addToStatusArea(STATUS_AREA_ROLE, this);
    }

    // `png` is the picture as PNG data (GLib.Bytes).
    setImage(png) {
        this._icon.gicon = Gio.BytesIcon.new(png);
    }

    vfunc_event(event) {
        const type = event.type();
        // Crossings between the button and its icon come as enter events too; only the pointer
        // coming from outside the button counts.
        const related = type === Clutter.EventType.ENTER ? event.get_related() : null;
        if (type === Clutter.EventType.ENTER && !(related && this.contains(related))) {
            this._approached();
            return Clutter.EVENT_PROPAGATE;
        }
        if (type !== Clutter.EventType.BUTTON_PRESS && type !== Clutter.EventType.TOUCH_BEGIN)
            return Clutter.EVENT_PROPAGATE;
        const [x, y] = this.get_transformed_position();
        const [, height] = this.get_transformed_size();
        this._activated(Math.round(x), Math.round(y + height));
        return Clutter.EVENT_STOP;
    }
});
