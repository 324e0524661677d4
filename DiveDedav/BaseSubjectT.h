// The observer list of a subject.
#pragma once

#include <algorithm>
#include <vector>

namespace Ulvo
{
// Registering fills the first empty slot or appends; removing empties the slot, so
// an observer may leave while the list is being walked. Subjects notify after an
// addition has taken effect and before a removal takes effect.
template <typename T>
class BaseSubjectT
{
public:
    virtual ~BaseSubjectT() {}

    void RegisterObserver(T* observer)
    {
        if (!observer || IsObserverRegistered(observer))
            return;
        auto empty = std::find(m_Observers.begin(), m_Observers.end(), nullptr);
        if (empty != m_Observers.end())
            *empty = observer;
        else
            m_Observers.push_back(observer);
    }

    void UnregisterObserver(T* observer)
    {
        for (T*& slot : m_Observers)
            if (slot == observer)
                slot = nullptr;
    }

    bool IsObserverRegistered(const T* observer) const
    {
        return observer && std::find(m_Observers.begin(), m_Observers.end(), observer) != m_Observers.end();
    }

    // Calls f(observer) for every observer, front to back; slots emptied meanwhile are skipped.
    template <typename F>
    void NotifyObservers(F&& f)
    {
        for (size_t i = 0; i < m_Observers.size(); ++i)
            if (T* observer = m_Observers[i])
                f(*observer);
    }

    // Erases every empty slot; the observers keep their order. Not while notifying.
    void CompactObservers()
    {
        m_Observers.erase(std::remove(m_Observers.begin(), m_Observers.end(), nullptr), m_Observers.end());
    }

    const std::vector<T*>& GetObservers() const { return m_Observers; }

protected:
    std::vector<T*> m_Observers;
};
} // namespace Ulvo
