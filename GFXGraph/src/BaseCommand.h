// An undoable editor command.
#pragma once

namespace UlvoEditor
{
namespace DiveDedavEditor
{
// Execute does the command and also redoes it; Undo takes it back.
class BaseCommand
{
public:
    virtual ~BaseCommand() {}
    virtual void Execute() = 0;
    virtual void Undo() = 0;
    // Whether running it changes what a save writes (a selection does not).
    virtual bool ChangesGraph() const { return true; }
    // Takes in the command that follows it, when both are one step for the user (edits of one
    // widget in a row): afterwards this command's Undo and Execute do both. False leaves both
    // as they are.
    virtual bool Absorb(const BaseCommand& /*next*/) { return false; }
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
