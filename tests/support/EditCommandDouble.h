// An edit as the command stack sees it, for tests that need a graph with unsaved changes where no
// filter type is at hand: it changes what a save writes, by the stack's count, and nothing else.
#pragma once

#include "GFXGraph/src/BaseCommand.h"
#include "GFXGraph/src/BlueprintController.h"

#include <memory>

namespace UlvoTest
{
inline void MarkEdited(UlvoEditor::DiveDedavEditor::BlueprintController& controller)
{
    struct Edit : UlvoEditor::DiveDedavEditor::BaseCommand
    {
        void Execute() override {}
        void Undo() override {}
    };
    controller.PushCommand(std::make_unique<Edit>());
}
} // namespace UlvoTest
