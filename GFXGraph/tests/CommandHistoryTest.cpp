// The command history and the modified mark: after any sequence of edits, selections, undos,
// redos, saves and cleared histories, the graph is modified exactly when the edits in force differ
// from those in force at the last save.
#include "GFXGraph/src/BaseCommand.h"
#include "GFXGraph/src/BlueprintController.h"
#include "Singleton/Core.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using UlvoEditor::DiveDedavEditor::BaseCommand;
using UlvoEditor::DiveDedavEditor::BlueprintController;

// A command that changes what a save writes (an edit) or not (a selection), and that adds or
// takes its number from the list of edits in force.
class HistoryCommand : public BaseCommand
{
public:
    HistoryCommand(std::vector<int>& inForce, int number, bool edit) : m_InForce(inForce), m_iNumber(number), m_bEdit(edit) {}
    void Execute() override
    {
        if (m_bEdit)
            m_InForce.push_back(m_iNumber);
    }
    void Undo() override
    {
        if (m_bEdit)
            m_InForce.pop_back();
    }
    bool ChangesGraph() const override { return m_bEdit; }

private:
    std::vector<int>& m_InForce;
    int m_iNumber;
    bool m_bEdit;
};

// Steps: 'e' an edit, 's' a selection, 'u' an undo, 'r' a redo, 'S' a save, 'C' a cleared history.
class CommandHistory : public ::testing::Test
{
protected:
    CommandHistory() : m_Controller(m_Core, nullptr, nullptr) {}

    // Runs the steps; after each one, the mark must say whether the edits in force differ from
    // those of the last save (none before the first).
    void Expect(const std::string& steps)
    {
        for (size_t i = 0; i < steps.size(); ++i)
        {
            switch (steps[i])
            {
            case 'e':
            case 's':
                m_Controller.ExecuteCommand(std::make_unique<HistoryCommand>(m_InForce, ++m_iNumbers, steps[i] == 'e'));
                break;
            case 'u': m_Controller.Undo(); break;
            case 'r': m_Controller.Redo(); break;
            case 'S':
                m_Controller.MarkSaved();
                m_Saved = m_InForce;
                break;
            case 'C': m_Controller.ClearCommands(); break;
            }
            ASSERT_EQ(m_InForce != m_Saved, m_Controller.IsModified())
                << "after step " << i << " of " << steps.substr(0, i) << "[" << steps[i] << "]" << steps.substr(i + 1);
        }
    }

    Ulvo::Core m_Core;
    std::vector<int> m_InForce;
    std::vector<int> m_Saved;
    int m_iNumbers = 0;
    BlueprintController m_Controller;
};

TEST_F(CommandHistory, TheMarkFollowsTheEditsInForceAgainstTheLastSave)
{
    const char* const cases[] = {
        "eSueru", // an edit undone and redone around its save
        "esSuer", // the selection after the save undone, then an edit: the save's edits are still in force
        "esSuus", // a selection pushed while the save lies beyond the undone edit: the save is out of reach
        "essSuus", // a selection pushed while only selections lie up to the save: still as saved
        "esSuuseS", // a later save reaches the mark again
        "eeSuCe", // a history cleared while modified stays modified
        "eSusCeu", // a history cleared while saved: an edit after it is a change
        "sSuree", // a selection before the save undone and redone
    };
    for (const char* steps : cases)
    {
        SCOPED_TRACE(steps);
        m_Controller.ClearCommands();
        m_Controller.MarkSaved();
        m_InForce.clear();
        m_Saved.clear();
        Expect(steps);
    }
}

// A long walk of every kind of step, the selections and undos frequent, as the table's cases
// cannot list every order.
TEST_F(CommandHistory, ALongWalkOfEveryKindOfStepKeepsTheMarkRight)
{
    std::mt19937 random(115);
    const char kinds[] = "eesssuuuurrSC";
    std::string steps;
    for (int i = 0; i < 3000; ++i)
        steps += kinds[random() % (sizeof(kinds) - 1)];
    Expect(steps);
}
} // namespace
