// GTK and GDK calls of the editor.
#include "EditorKit/src_win/NativeToolkit.h"

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/mousestate.h>
#include <wx/window.h>

#include <algorithm>
#include <new>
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
        // A reparenting window manager keeps only its frames among the root's children: the
        // window stands where the frame around it does.
        Ulvo::Platform::NativeWindow standing = gdk_x11_window_get_xid(window);
        auto place = order.end();
        while (standing && (place = std::find(order.begin(), order.end(), standing)) == order.end())
            standing = Ulvo::Platform::GetParentWindow(standing);
        raised.emplace_back(std::size_t(place - order.begin()), window);
    }
    std::stable_sort(raised.begin(), raised.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : raised)
        gdk_window_raise(entry.second);
}

struct PopupGrab::Native
{
    static GtkWidget* WidgetOf(const PopupGrab& grab) { return static_cast<GtkWidget*>(grab.m_pPopup->GetHandle()); }

    static bool IsInside(GtkWidget* popup, GtkWidget* widget)
    {
        for (; widget; widget = gtk_widget_get_parent(widget))
            if (widget == popup)
                return true;
        return false;
    }

    static gboolean OnPress(GtkWidget* popup, GdkEventButton* event, gpointer data)
    {
        PopupGrab& grab = *static_cast<PopupGrab*>(data);
        GtkWidget* target = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event));
        // A press on another program comes to the popup's own window, outside its frame.
        GdkRectangle frame = {0, 0, 0, 0};
        gdk_window_get_frame_extents(gtk_widget_get_window(popup), &frame);
        const int x = static_cast<int>(event->x_root), y = static_cast<int>(event->y_root);
        const bool overPopup = x >= frame.x && y >= frame.y && x < frame.x + frame.width && y < frame.y + frame.height;
        if (IsInside(popup, target) && (target != popup || overPopup))
            return FALSE;
        const int button = event->button == 1 ? wxMOUSE_BTN_LEFT : event->button == 3 ? wxMOUSE_BTN_RIGHT
                                                                                      : wxMOUSE_BTN_MIDDLE;
        // The handler may close the popup, which destroys this grab: nothing of it is used after.
        const PressHandler handler = grab.m_OnPress;
        GdkEvent* copy = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
        const bool passOn = handler(wxPoint(x, y), button) && target && !IsInside(popup, target);
        if (passOn)
            gtk_main_do_event(copy);
        gdk_event_free(copy);
        return TRUE;
    }

    static gboolean OnMap(GtkWidget*, GdkEvent*, gpointer data)
    {
        static_cast<PopupGrab*>(data)->TakePointer();
        return FALSE;
    }

    static gboolean OnGrabBroken(GtkWidget*, GdkEventGrabBroken* event, gpointer data)
    {
        PopupGrab& grab = *static_cast<PopupGrab*>(data);
        grab.m_bPointerHeld = false;
        // Another window of the program that takes the pointer leaves the popup open: presses on
        // the program's windows still reach it. A popup taken off the screen (by a window
        // manager) has lost it for good.
        if (!event->grab_window && grab.m_OnLost)
            grab.m_OnLost();
        return FALSE;
    }
};

PopupGrab::PopupGrab(wxWindow* popup, PressHandler onPress, std::function<void()> onLost)
    : m_pPopup(popup), m_OnPress(std::move(onPress)), m_OnLost(std::move(onLost))
{
    GtkWidget* widget = Native::WidgetOf(*this);
    gtk_grab_add(widget);
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK);
    m_ulPressHandler = g_signal_connect(widget, "button-press-event", G_CALLBACK(Native::OnPress), this);
    m_ulBrokenHandler = g_signal_connect(widget, "grab-broken-event", G_CALLBACK(Native::OnGrabBroken), this);
    if (gtk_widget_get_mapped(widget))
        TakePointer();
    else
        m_ulMapHandler = g_signal_connect(widget, "map-event", G_CALLBACK(Native::OnMap), this);
}

void PopupGrab::TakePointer()
{
    GtkWidget* widget = Native::WidgetOf(*this);
    GdkWindow* window = gtk_widget_get_window(widget);
    if (m_bPointerHeld || !window)
        return;
    // Owner events: the program's own windows get the pointer's events as usual, which the
    // toolkit's grab above then hands to the popup; only the rest come to the popup's window.
    const GdkGrabStatus status = gdk_seat_grab(gdk_display_get_default_seat(gdk_window_get_display(window)), window,
                                               GDK_SEAT_CAPABILITY_ALL_POINTING, TRUE, nullptr, nullptr, nullptr, nullptr);
    m_bPointerHeld = status == GDK_GRAB_SUCCESS;
}

PopupGrab::~PopupGrab()
{
    GtkWidget* widget = Native::WidgetOf(*this);
    for (unsigned long handler : {m_ulPressHandler, m_ulMapHandler, m_ulBrokenHandler})
        if (handler && g_signal_handler_is_connected(widget, handler))
            g_signal_handler_disconnect(widget, handler);
    if (m_bPointerHeld)
    {
        GdkDisplay* display = gtk_widget_get_display(widget);
        gdk_seat_ungrab(gdk_display_get_default_seat(display));
        gdk_display_flush(display);
    }
    gtk_grab_remove(widget);
}

// A source of the toolkit's main context, as the toolkit's own for its connection: ready when the
// descriptor is readable or when events are queued already, which a poll would not see.
struct ExposureWatch::Source
{
    GSource base; // first: GLib hands the source back by its address
    GPollFD poll;
    std::function<void(Ulvo::Platform::NativeWindow)> onExposed;

    static gboolean Prepare(GSource*, gint* timeout)
    {
        *timeout = -1;
        return Ulvo::Platform::HasQueuedEvents();
    }

    static gboolean Check(GSource* source)
    {
        return (reinterpret_cast<Source*>(source)->poll.revents & G_IO_IN) || Ulvo::Platform::HasQueuedEvents();
    }

    static gboolean Dispatch(GSource* source, GSourceFunc, gpointer)
    {
        const auto& onExposed = reinterpret_cast<Source*>(source)->onExposed;
        for (const Ulvo::Platform::NativeWindow window : Ulvo::Platform::TakeExposedWindows())
            onExposed(window);
        return G_SOURCE_CONTINUE;
    }

    static void Finalize(GSource* source) { reinterpret_cast<Source*>(source)->onExposed.~function(); }
};

ExposureWatch::ExposureWatch(std::function<void(Ulvo::Platform::NativeWindow)> onExposed)
{
    const int descriptor = Ulvo::Platform::GetDisplayFileDescriptor();
    if (descriptor < 0)
        return;
    static GSourceFuncs functions = {&Source::Prepare, &Source::Check, &Source::Dispatch, &Source::Finalize,
                                     nullptr, nullptr};
    m_pSource = reinterpret_cast<Source*>(g_source_new(&functions, sizeof(Source)));
    new (&m_pSource->onExposed) std::function<void(Ulvo::Platform::NativeWindow)>(std::move(onExposed));
    m_pSource->poll.fd = descriptor;
    m_pSource->poll.events = G_IO_IN;
    g_source_add_poll(&m_pSource->base, &m_pSource->poll);
    // Before the toolkit's redraws, as its own events are.
    g_source_set_priority(&m_pSource->base, GDK_PRIORITY_EVENTS);
    g_source_attach(&m_pSource->base, nullptr);
}

ExposureWatch::~ExposureWatch()
{
    if (!m_pSource)
        return;
    g_source_destroy(&m_pSource->base);
    g_source_unref(&m_pSource->base);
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
