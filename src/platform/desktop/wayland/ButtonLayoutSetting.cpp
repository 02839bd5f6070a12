/*
 * Reads GNOME's button layout through GSettings and has closeButtonSideOf turn it into a side. The
 * constructor decides once whether the setting can be read; without a settings object, layout
 * answers with a fixed default.
 */
#include "platform/desktop/wayland/ButtonLayoutSetting.h"

#include <gio/gio.h>

#include "platform/desktop/wayland/ButtonLayout.h"

namespace wl::desktop::wayland {

namespace {

constexpr const char* kSchema = "org.gnome.desktop.wm.preferences";
constexpr const char* kKey = "button-layout";
constexpr const char* kGnomeDefault = "appmenu:close";

}  // namespace

ButtonLayoutSetting::ButtonLayoutSetting() {
    // GSettings aborts the process on a schema that is not installed: look first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        source != nullptr ? g_settings_schema_source_lookup(source, kSchema, TRUE) : nullptr;
    if (schema == nullptr) {
        return;
    }
    // Reading a key the schema lacks would abort as well.
    if (g_settings_schema_has_key(schema, kKey)) {
        settings_ = g_settings_new(kSchema);
    }
    // Gives back the reference the lookup returned, whether or not settings were made.
    g_settings_schema_unref(schema);
}

ButtonLayoutSetting::~ButtonLayoutSetting() {
    if (settings_ != nullptr) {
        g_object_unref(settings_);
    }
}

std::string ButtonLayoutSetting::layout() const {
    if (settings_ == nullptr) {
        return kGnomeDefault;
    }
    // The returned string is ours to free, so it is copied first.
    gchar* value = g_settings_get_string(settings_, kKey);
    std::string layout = value;
    g_free(value);
    return layout;
}

std::optional<x11::CloseButtonSide> ButtonLayoutSetting::closeButtonSide() const {
    return closeButtonSideOf(layout());
}

}  // namespace wl::desktop::wayland
