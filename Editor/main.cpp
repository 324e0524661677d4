// The editor program's entry: the built-in start-up description, handed to the application object.
#include "Editor/Editor.h"

int main()
{
    Ulvo::ApplicationDesc description;
    description.m_sWorkingDirectory = L"./";
    description.m_sEngineRootDirectory = L"../../../UlvoEngine";
    description.m_sApplicationName = L"SampleApp01";
    description.m_InitCallback = [](Ulvo::GameApplication&, Ulvo::Core&) { return true; };
    return UlvoEditor::RunEditor(description);
}
