// The editor program's entry: the built-in start-up description, handed to the application object.
#include "Editor/Editor.h"

#include <cstdlib>

int main()
{
    // The toolkit's file dialogs keep settings through GSettings, whose default store (dconf)
    // warns on every access when no session bus runs; they stay in memory instead, unless the
    // user chose a store. Set before the toolkit starts, which reads it once.
    setenv("GSETTINGS_BACKEND", "memory", 0);

    Ulvo::ApplicationDesc description;
    description.m_sWorkingDirectory = L"./";
    description.m_sEngineRootDirectory = L"../../../UlvoEngine";
    description.m_sApplicationName = L"SampleApp01";
    description.m_InitCallback = [](Ulvo::GameApplication&, Ulvo::Core&) { return true; };
    return UlvoEditor::RunEditor(description);
}
