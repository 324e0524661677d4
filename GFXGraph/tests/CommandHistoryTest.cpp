// The command history and the modified mark: after any sequence of edits, selections, undos,
// redos, saves, cleared histories and macros, the graph is modified exactly when the edits in
// force differ from those in force at the last save; a macro is one step; commands merge only
// where nothing came between them.
#include "GFXGraph/src/CommandHistory.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using UlvoEditor::DiveDedavEditor::BaseCommand;
using UlvoEditor::DiveDedavEditor::CommandHistory;

// A command that changes what a save writes (an edit) or not (a selection), and that adds its
// number to the list of edits in force or takes it from the list's end (an undo out of order fails).
// A command made to merge takes in a following mergeable one: their numbers then go and come
// together. One made to fail throws from its undo, and from its redo, having done nothing.
class HistoryCommand : public BaseCommand
{
public:
    enum Failing
    {
        None,
        InUndo,
        InRedo
    };
    HistoryCommand(std::vector<int>& inForce, int number, bool edit, bool merges = false, Failing failing = None)
        : m_InForce(inForce), m_Numbers{number}, m_bEdit(edit), m_bMerges(merges), m_Failing(failing)
    {
        // It has run when it is pushed.
        Do();
    }
    void Execute() override
    {
        if (m_Failing == InRedo)
            throw std::runtime_error("redo fails");
        Do();
    }
    void Undo() override
    {
        if (m_Failing == InUndo)
            throw std::runtime_error("undo fails");
        if (!m_bEdit)
            return;
        for (auto number = m_Numbers.rbegin(); number != m_Numbers.rend(); ++number)
        {
            EXPECT_FALSE(m_InForce.empty());
            if (m_InForce.empty())
                return;
            EXPECT_EQ(*number, m_InForce.back());
            m_InForce.pop_back();
        }
    }
    bool ChangesGraph() const override { return m_bEdit; }
    bool Absorb(const BaseCommand& next) override
    {
        const auto* other = dynamic_cast<const HistoryCommand*>(&next);
        if (!m_bMerges || !other || !other->m_bMerges || other->m_bEdit != m_bEdit)
            return false;
        m_Numbers.insert(m_Numbers.end(), other->m_Numbers.begin(), other->m_Numbers.end());
        return true;
    }

private:
    void Do()
    {
        if (m_bEdit)
            m_InForce.insert(m_InForce.end(), m_Numbers.begin(), m_Numbers.end());
    }

    std::vector<int>& m_InForce;
    std::vector<int> m_Numbers;
    bool m_bEdit;
    bool m_bMerges;
    Failing m_Failing;
};

// Steps: 'e' an edit, 's' a selection, 'm' an edit that merges with a following one, 'u' an undo,
// 'r' a redo, 'S' a save, 'C' a cleared history, '(' and ')' the start and end of a macro. A save
// comes only between actions: inside a macro 'S' does nothing.
class CommandHistorySteps : public ::testing::Test
{
protected:
    void Run(char step)
    {
        switch (step)
        {
        case 'e':
        case 's':
        case 'm':
            m_History.Push(std::make_unique<HistoryCommand>(m_InForce, ++m_iNumbers, step != 's', step == 'm'));
            break;
        case 'u': m_History.Undo(); break;
        case 'r': m_History.Redo(); break;
        case 'S':
            if (m_History.IsMacroOpen())
                break;
            m_History.MarkSaved();
            m_Saved = m_InForce;
            break;
        case 'C': m_History.Clear(); break;
        case '(': m_History.BeginMacro(); break;
        case ')': m_History.EndMacro(); break;
        }
    }

    // Runs the steps; after each one, the mark must say whether the edits in force differ from
    // those of the last save (none before the first).
    void Expect(const std::string& steps)
    {
        for (size_t i = 0; i < steps.size(); ++i)
        {
            Run(steps[i]);
            ASSERT_EQ(m_InForce != m_Saved, m_History.IsModified())
                << "after step " << i << " of " << steps.substr(0, i) << "[" << steps[i] << "]" << steps.substr(i + 1);
        }
    }

    // Starts again from an empty, saved history.
    void Reset()
    {
        m_History.Clear();
        m_History.MarkSaved();
        m_InForce.clear();
        m_Saved.clear();
    }

    CommandHistory m_History;
    std::vector<int> m_InForce;
    std::vector<int> m_Saved;
    int m_iNumbers = 0;
};

TEST_F(CommandHistorySteps, TheMarkFollowsTheEditsInForceAgainstTheLastSave)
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
        "S(ee)uru", // a macro of two edits undone and redone as one step
        "eS(s)ur", // a macro of a selection alone changes nothing saved
        "S(e(e)e)uu", // nested macros are one step
        "eS(e)C", // a history cleared after a macro stays modified
        "S(euerC)", // an undo inside a macro does nothing, a clear inside it drops its steps
        "mmSumm", // merged edits undone as one step; the save stands between the next two
    };
    for (const char* steps : cases)
    {
        SCOPED_TRACE(steps);
        Reset();
        Expect(steps);
    }
}

// A long walk of every kind of step, the selections and undos frequent, as the table's cases
// cannot list every order.
TEST_F(CommandHistorySteps, ALongWalkOfEveryKindOfStepKeepsTheMarkRight)
{
    std::mt19937 random(115);
    const char kinds[] = "eesssmmuuuurrSC()";
    std::string steps;
    int open = 0;
    for (int i = 0; i < 4000; ++i)
    {
        char step = kinds[random() % (sizeof(kinds) - 1)];
        if (step == ')' && open == 0)
            step = '(';
        open += step == '(' ? 1 : step == ')' ? -1
                                              : 0;
        steps += step;
    }
    steps.append(size_t(open), ')');
    Expect(steps);
}

// The commands of a macro go on the stack as one step, which undo takes back in the reverse order
// and redo runs again in their order; a single command goes as itself, an empty macro leaves the
// stacks (and the steps to redo) as they were.
TEST_F(CommandHistorySteps, AMacroIsOneStepOnTheStack)
{
    Expect("ee");
    ASSERT_TRUE(m_History.Undo());
    ASSERT_EQ(1u, m_History.GetRedoStack().size());

    m_History.BeginMacro();
    m_History.EndMacro();
    EXPECT_EQ(1u, m_History.GetUndoStack().size());
    EXPECT_EQ(1u, m_History.GetRedoStack().size());

    // The steps wait for the macro's end.
    m_History.BeginMacro();
    Expect("e");
    EXPECT_EQ(1u, m_History.GetUndoStack().size());
    EXPECT_EQ(1u, m_History.GetRedoStack().size());
    m_History.EndMacro();
    ASSERT_EQ(2u, m_History.GetUndoStack().size());
    EXPECT_NE(nullptr, dynamic_cast<const HistoryCommand*>(m_History.GetUndoStack().back().get()));
    EXPECT_TRUE(m_History.GetRedoStack().empty());

    m_History.BeginMacro();
    Expect("es(e)s");
    EXPECT_FALSE(m_History.Undo());
    EXPECT_FALSE(m_History.Redo());
    m_History.EndMacro();
    ASSERT_EQ(3u, m_History.GetUndoStack().size());
    const std::vector<int> all = m_InForce;
    ASSERT_EQ(4u, all.size());

    ASSERT_TRUE(m_History.Undo());
    EXPECT_EQ(std::vector<int>(all.begin(), all.begin() + 2), m_InForce);
    ASSERT_TRUE(m_History.Redo());
    EXPECT_EQ(all, m_InForce);
    EXPECT_EQ(3u, m_History.GetUndoStack().size());
}

// A command merges into the one pushed just before it, inside a macro as outside; never across an
// undo, a redo, a save or a macro's edge.
TEST_F(CommandHistorySteps, CommandsMergeOnlyWithTheOnePushedJustBefore)
{
    const struct
    {
        const char* steps;
        size_t undo;
    } cases[] = {
        {"mmm", 1},
        {"mmumm", 1},
        {"mmur", 1},
        {"mSm", 2},
        {"m(m)", 2},
        {"(m)m", 2},
        {"(mm)", 1},
        {"(mem)", 1},
        {"(mm)(mm)", 2},
        {"msm", 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.steps);
        Reset();
        Expect(c.steps);
        EXPECT_EQ(c.undo, m_History.GetUndoStack().size());
    }
}

// A command that fails in undo or redo leaves its stack and the exception passes; the graph stays
// modified, as nothing takes back what such a step did half-way.
TEST_F(CommandHistorySteps, AStepThatFailsLeavesItsStackAndTheGraphModified)
{
    m_History.Push(std::make_unique<HistoryCommand>(m_InForce, 1, true));
    m_History.MarkSaved();
    m_History.Push(std::make_unique<HistoryCommand>(m_InForce, 2, true, false, HistoryCommand::InUndo));
    EXPECT_THROW(m_History.Undo(), std::runtime_error);
    EXPECT_EQ(1u, m_History.GetUndoStack().size());
    EXPECT_TRUE(m_History.GetRedoStack().empty());
    EXPECT_TRUE(m_History.IsModified());

    Reset();
    m_History.Push(std::make_unique<HistoryCommand>(m_InForce, 3, true, false, HistoryCommand::InRedo));
    ASSERT_TRUE(m_History.Undo());
    m_History.MarkSaved();
    EXPECT_THROW(m_History.Redo(), std::runtime_error);
    EXPECT_TRUE(m_History.GetUndoStack().empty());
    EXPECT_TRUE(m_History.GetRedoStack().empty());
    EXPECT_TRUE(m_History.IsModified());
}
} // namespace
