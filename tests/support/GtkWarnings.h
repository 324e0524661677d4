// Test helper: records the warnings and criticals that GTK and GDK report while it exists.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

namespace UlvoTest
{
// Takes the "Gtk" and "Gdk" log domains' warnings and criticals (such as a failed assertion of a
// widget's size allocation) while it lives; the toolkit's own handling comes back when it goes.
class GtkWarnings
{
public:
    GtkWarnings()
    {
        for (size_t i = 0; i < 2; ++i)
            m_Handlers[i] = g_log_set_handler(kDomains[i], GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL),
                                              &GtkWarnings::Record, this);
    }
    ~GtkWarnings()
    {
        for (size_t i = 0; i < 2; ++i)
            g_log_remove_handler(kDomains[i], m_Handlers[i]);
    }
    GtkWarnings(const GtkWarnings&) = delete;
    GtkWarnings& operator=(const GtkWarnings&) = delete;

    // Each as "Domain: message".
    const std::vector<std::string>& GetMessages() const { return m_Messages; }

private:
    static void Record(const gchar* domain, GLogLevelFlags, const gchar* message, gpointer data)
    {
        static_cast<GtkWarnings*>(data)->m_Messages.push_back(std::string(domain ? domain : "") + ": " +
                                                              (message ? message : ""));
    }

    static constexpr const char* kDomains[2] = {"Gtk", "Gdk"};
    guint m_Handlers[2] = {0, 0};
    std::vector<std::string> m_Messages;
};
} // namespace UlvoTest
