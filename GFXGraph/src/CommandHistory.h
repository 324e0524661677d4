// The command stacks of the edited blueprint: the steps done and undone, the clean point where the
// graph is as saved, the step a following command may be taken into, and the macro that makes the
// steps of one user action one step.
#pragma once

#include "GFXGraph/src/BaseCommand.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// Knows nothing of what its commands do: it runs their Execute and Undo for redo and undo, lets
// their exceptions pass, and keeps its stacks right whether or not they throw.
class CommandHistory
{
public:
    using Stack = std::deque<std::unique_ptr<BaseCommand>>;

    CommandHistory() = default;
    // Deletes every command as Clear does.
    ~CommandHistory();
    CommandHistory(const CommandHistory&) = delete;
    CommandHistory& operator=(const CommandHistory&) = delete;

    // Puts a command that has run on the undo stack and deletes the redo stack's commands. A command
    // that follows the one pushed last, with no undo, redo, clean point or macro between them, may be
    // taken into it instead (BaseCommand::Absorb). While a macro is open the command joins the macro.
    void Push(std::unique_ptr<BaseCommand> command);
    // The top command of the undo stack is undone and goes to the redo stack; Redo executes the top
    // of the redo stack again and puts it back on the undo stack. A command that throws leaves its
    // stack, is deleted and its exception passes; what it did half-way nothing takes back, so the
    // clean point can no longer be reached. False, doing nothing, on an empty stack or while a macro
    // is open (the action that opened it is still running).
    bool Undo();
    bool Redo();
    // Deletes every command of the redo stack, then of the undo stack (and of an open macro), each
    // from the top. The graph stays modified when it was: the clean point is then out of reach.
    void Clear();

    // From BeginMacro to the matching EndMacro (they nest), the commands pushed are one step: at the
    // end they go on the undo stack as one command whose Execute runs them in order and whose Undo
    // takes them back in the reverse order; a single command goes as itself, none leaves the stacks
    // as they are. Within the macro a command may be taken into the one pushed before it; nothing
    // pushed before or after the macro is.
    void BeginMacro() { ++m_uiMacroDepth; }
    void EndMacro();
    bool IsMacroOpen() const { return m_uiMacroDepth > 0; }

    // Whether what a save would write may differ from the file: the stack is not at its clean point
    // (commands that change nothing a save writes, a selection, do not count).
    bool IsModified() const;
    // The graph as it is now is the file's: the current place becomes the clean point. Saves come
    // between user actions, with no macro open.
    void MarkSaved();

    Stack& GetUndoStack() { return m_Undo; }
    Stack& GetRedoStack() { return m_Redo; }
    const Stack& GetUndoStack() const { return m_Undo; }
    const Stack& GetRedoStack() const { return m_Redo; }

private:
    // Whether a command of the stack from begin to end (exclusive) changes what a save writes.
    static bool ChangesGraph(const Stack& stack, size_t begin, size_t end);
    // The push of a whole step: the undo stack's top may take it in when absorb is set.
    void PushStep(std::unique_ptr<BaseCommand> command, bool absorb);
    // Undo and Redo: the top command of one stack runs the step and goes to the other.
    bool Move(Stack& from, Stack& to, void (BaseCommand::*step)());

    Stack m_Undo;
    Stack m_Redo;
    // The depth of the undo stack at the clean point, while some undo or redo leads back to it.
    size_t m_uiCleanDepth = 0;
    bool m_bCleanPointReachable = true;
    // The command pushed last while nothing has been undone, redone or saved since: the one a
    // following command may be taken into.
    const BaseCommand* m_pLastPushed = nullptr;
    // The open macro's commands, in the order they ran.
    size_t m_uiMacroDepth = 0;
    std::vector<std::unique_ptr<BaseCommand>> m_Macro;
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
