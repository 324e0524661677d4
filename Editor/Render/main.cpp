// The command-line run's entry: the arguments, a virtual X server when there is no display, the run.
#include "Editor/Render/RenderCommand.h"
#include "Editor/Render/RenderOptions.h"
#include "Platform/FileWriting.h"
#include "Platform/Process.h"
#include "Platform/VirtualDisplay.h"

#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::string program = std::filesystem::path(argc > 0 ? argv[0] : "ResearchRender").filename().string();
    UlvoRender::RenderOptions options;
    try
    {
        options = UlvoRender::ParseRenderOptions(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    }
    catch (const UlvoRender::OptionError& error)
    {
        std::cerr << error.what() << "\nSee " << program << " --help." << std::endl;
        return UlvoRender::ExitRefused;
    }
    if (options.m_bHelp)
    {
        std::cout << UlvoRender::RenderHelpText(program);
        return UlvoRender::ExitSuccess;
    }
    try
    {
        UlvoRender::MakePathsAbsolute(options);
    }
    catch (const UlvoRender::OptionError& error)
    {
        std::cerr << error.what() << std::endl;
        return UlvoRender::ExitRefused;
    }

    // As in the editor, a picture past the process's file-size limit fails with its reason
    // instead of ending the run with a temporary file left behind.
    Ulvo::Platform::IgnoreFileSizeLimitSignal();
    // Ended by the user or the system, the run leaves no half-written picture beside the others.
    Ulvo::Platform::RemoveUnfinishedFileOnSignals();

    // Without a display the run starts an X server of its own, which it ends when it is done.
    std::unique_ptr<Ulvo::Platform::VirtualDisplay> display;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
    {
        try
        {
            display = std::make_unique<Ulvo::Platform::VirtualDisplay>();
        }
        catch (const std::exception& error)
        {
            std::cerr << error.what() << std::endl;
            return UlvoRender::ExitRunError;
        }
    }
    return UlvoRender::RunRenderCommand(options, std::cout, ::isatty(STDOUT_FILENO) != 0, std::cerr);
}
