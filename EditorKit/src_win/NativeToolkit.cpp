// GTK and GDK calls of the editor.
#include "EditorKit/src_win/NativeToolkit.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/window.h>

namespace UlvoEditor
{
void ChooseX11Backend()
{
    gdk_set_allowed_backends("x11");
}

Ulvo::Platform::NativeWindow GetNativeWindowId(wxWindow* window)
{
    if (!window)
        return 0;
    GtkWidget* widget = static_cast<GtkWidget*>(window->GetHandle());
    if (!widget)
        return 0;
    gtk_widget_realize(widget);
    GdkWindow* gdkWindow = gtk_widget_get_window(widget);
    if (!gdkWindow || !GDK_IS_X11_WINDOW(gdkWindow))
        return 0;
    // A child's GdkWindow is client-side until asked; an X child needs a real X parent.
    if (!gdk_window_ensure_native(gdkWindow))
        return 0;
    // Other connections to the server (the platform layer's) may use the window only
    // once the toolkit's connection has really made it.
    gdk_display_sync(gdk_window_get_display(gdkWindow));
    return gdk_x11_window_get_xid(gdkWindow);
}

bool HoldsPointerGrab()
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return false;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    return pointer && gdk_display_device_is_grabbed(display, pointer);
}

double GetDisplayRefreshRate(wxWindow* window)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return 0.0;
    GtkWidget* widget = window ? static_cast<GtkWidget*>(window->GetHandle()) : nullptr;
    GdkWindow* gdkWindow = widget ? gtk_widget_get_window(widget) : nullptr;
    GdkMonitor* monitor = gdkWindow ? gdk_display_get_monitor_at_window(display, gdkWindow) : nullptr;
    if (!monitor)
        monitor = gdk_display_get_monitor(display, 0);
    // GDK gives millihertz.
    return monitor ? gdk_monitor_get_refresh_rate(monitor) / 1000.0 : 0.0;
}
} // namespace UlvoEditor
