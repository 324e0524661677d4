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
};
} // namespace DiveDedavEditor
} // namespace UlvoEditor
