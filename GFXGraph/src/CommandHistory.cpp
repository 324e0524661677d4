// The command stacks, their clean point and the macros of one user action.
#include "GFXGraph/src/CommandHistory.h"

#include <algorithm>
#include <utility>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
namespace
{
// The commands of one user action as one step.
class MacroCommand : public BaseCommand
{
public:
    explicit MacroCommand(std::vector<std::unique_ptr<BaseCommand>> steps) : m_Steps(std::move(steps)) {}
    ~MacroCommand() override
    {
        // The later steps may hold what the earlier ones made: they go first, as from a stack.
        while (!m_Steps.empty())
            m_Steps.pop_back();
    }
    void Execute() override
    {
        for (const std::unique_ptr<BaseCommand>& step : m_Steps)
            step->Execute();
    }
    void Undo() override
    {
        for (auto step = m_Steps.rbegin(); step != m_Steps.rend(); ++step)
            (*step)->Undo();
    }
    bool ChangesGraph() const override
    {
        return std::any_of(m_Steps.begin(), m_Steps.end(),
                           [](const std::unique_ptr<BaseCommand>& step) { return step->ChangesGraph(); });
    }

private:
    std::vector<std::unique_ptr<BaseCommand>> m_Steps;
};

void DeleteFromTheTop(CommandHistory::Stack& stack)
{
    while (!stack.empty())
        stack.pop_back();
}
} // namespace

CommandHistory::~CommandHistory()
{
    Clear();
}

void CommandHistory::Push(std::unique_ptr<BaseCommand> command)
{
    if (!command)
        return;
    if (IsMacroOpen())
    {
        if (m_Macro.empty() || !m_Macro.back()->Absorb(*command))
            m_Macro.push_back(std::move(command));
        return;
    }
    PushStep(std::move(command), true);
}

void CommandHistory::EndMacro()
{
    if (m_uiMacroDepth == 0 || --m_uiMacroDepth > 0 || m_Macro.empty())
        return;
    std::vector<std::unique_ptr<BaseCommand>> steps = std::move(m_Macro);
    m_Macro.clear();
    std::unique_ptr<BaseCommand> step =
        steps.size() == 1 ? std::move(steps.front()) : std::make_unique<MacroCommand>(std::move(steps));
    PushStep(std::move(step), false);
    // Nothing pushed later is taken into the action's step.
    m_pLastPushed = nullptr;
}

void CommandHistory::PushStep(std::unique_ptr<BaseCommand> command, bool absorb)
{
    // Where the clean point lies among the commands that the push discards, the graph is still
    // as saved when none of those between here and there changes what a save writes.
    if (m_bCleanPointReachable && m_uiCleanDepth > m_Undo.size())
    {
        const size_t ahead = m_uiCleanDepth - m_Undo.size();
        m_bCleanPointReachable = !ChangesGraph(m_Redo, m_Redo.size() - ahead, m_Redo.size());
        m_uiCleanDepth = m_Undo.size();
    }
    if (absorb && m_pLastPushed && !m_Undo.empty() && m_Undo.back().get() == m_pLastPushed &&
        m_Undo.back()->Absorb(*command))
        return;
    m_pLastPushed = command.get();
    m_Undo.push_back(std::move(command));
    DeleteFromTheTop(m_Redo);
}

bool CommandHistory::Undo()
{
    return Move(m_Undo, m_Redo, &BaseCommand::Undo);
}

bool CommandHistory::Redo()
{
    return Move(m_Redo, m_Undo, &BaseCommand::Execute);
}

bool CommandHistory::Move(Stack& from, Stack& to, void (BaseCommand::*step)())
{
    if (from.empty() || IsMacroOpen())
        return false;
    m_pLastPushed = nullptr;
    std::unique_ptr<BaseCommand> command = std::move(from.back());
    from.pop_back();
    try
    {
        ((*command).*step)();
    }
    catch (...)
    {
        m_bCleanPointReachable = false;
        throw;
    }
    to.push_back(std::move(command));
    return true;
}

void CommandHistory::Clear()
{
    const bool modified = IsModified();
    m_pLastPushed = nullptr;
    DeleteFromTheTop(m_Redo);
    DeleteFromTheTop(m_Undo);
    while (!m_Macro.empty())
        m_Macro.pop_back();
    m_uiCleanDepth = 0;
    m_bCleanPointReachable = !modified;
}

bool CommandHistory::ChangesGraph(const Stack& stack, size_t begin, size_t end)
{
    for (size_t i = begin; i < end && i < stack.size(); ++i)
        if (stack[i]->ChangesGraph())
            return true;
    return false;
}

bool CommandHistory::IsModified() const
{
    if (!m_bCleanPointReachable ||
        std::any_of(m_Macro.begin(), m_Macro.end(), [](const std::unique_ptr<BaseCommand>& step) { return step->ChangesGraph(); }))
        return true;
    const size_t depth = m_Undo.size();
    if (m_uiCleanDepth <= depth)
        return ChangesGraph(m_Undo, m_uiCleanDepth, depth);
    // The clean point lies under the top commands of the redo stack.
    const size_t ahead = m_uiCleanDepth - depth;
    return ahead > m_Redo.size() || ChangesGraph(m_Redo, m_Redo.size() - ahead, m_Redo.size());
}

void CommandHistory::MarkSaved()
{
    m_uiCleanDepth = m_Undo.size();
    m_bCleanPointReachable = true;
    m_pLastPushed = nullptr;
}
} // namespace DiveDedavEditor
} // namespace UlvoEditor
