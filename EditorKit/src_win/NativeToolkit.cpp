// GTK and GDK calls of the editor.
#include "EditorKit/src_win/NativeToolkit.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/window.h>

#include <algorithm>
#include <utility>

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

void RenewTransientFor(wxWindow* topLevel)
{
    wxWindow* parent = topLevel ? topLevel->GetParent() : nullptr;
    GtkWidget* widget = topLevel ? static_cast<GtkWidget*>(topLevel->GetHandle()) : nullptr;
    GtkWidget* parentWidget = parent ? static_cast<GtkWidget*>(parent->GetHandle()) : nullptr;
    if (!widget || !parentWidget || !GTK_IS_WINDOW(widget) || !GTK_IS_WINDOW(parentWidget))
        return;
    gtk_window_set_transient_for(GTK_WINDOW(widget), nullptr);
    gtk_window_set_transient_for(GTK_WINDOW(widget), GTK_WINDOW(parentWidget));
}

void RaiseWithoutFocus(const std::vector<wxWindow*>& topLevels)
{
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return;
    // The server's order once it has what this connection asked for so far.
    gdk_display_sync(display);
    const std::vector<Ulvo::Platform::NativeWindow> order = Ulvo::Platform::GetTopLevelStackingOrder();
    std::vector<std::pair<std::size_t, GdkWindow*>> raised;
    for (wxWindow* topLevel : topLevels)
    {
        GtkWidget* widget = topLevel ? static_cast<GtkWidget*>(topLevel->GetHandle()) : nullptr;
        GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
        if (!window || !GDK_IS_X11_WINDOW(window))
            continue;
        const auto place = std::find(order.begin(), order.end(), gdk_x11_window_get_xid(window));
        raised.emplace_back(std::size_t(place - order.begin()), window);
    }
    std::stable_sort(raised.begin(), raised.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : raised)
        gdk_window_raise(entry.second);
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
