// The command-line run's entry: the arguments, then the run, which needs no display.
#include "Render/RenderCommand.h"
#include "Render/RenderOptions.h"
#include "Platform/FileWriting.h"
#include "Platform/Process.h"

#include <unistd.h>

#include <exception>
#include <filesystem>
#include <iostream>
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

    return UlvoRender::RunRenderCommand(options, std::cout, ::isatty(STDOUT_FILENO) != 0, std::cerr);
}
