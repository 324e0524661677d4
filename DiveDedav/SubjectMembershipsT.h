// An observer's record of the subjects it joined, so that it leaves them when it goes.
#pragma once

#include "DiveDedav/BaseSubjectT.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace Ulvo
{
// Kept as a member of an observer of type O. Each subject is joined together with a
// guard: a weak reference to what keeps the subject alive (the item's own shared
// pointer, or a scope's owner). A subject whose guard has expired is gone and is not
// touched again; one joined without guard must outlive the observer. Joining, leaving
// and asking take constant time, so that an observer of every item of a large graph
// (the blueprint's edge disconnectors) grows linearly with it.
template <typename O>
class SubjectMembershipsT
{
public:
    explicit SubjectMembershipsT(O& observer) : m_Observer(observer) {}
    ~SubjectMembershipsT() { LeaveAll(); }
    SubjectMembershipsT(const SubjectMembershipsT&) = delete;
    SubjectMembershipsT& operator=(const SubjectMembershipsT&) = delete;

    // Registers with the subject; joining a subject again registers nothing twice.
    void Join(BaseSubjectT<O>& subject, std::weak_ptr<const void> guard = std::weak_ptr<const void>())
    {
        subject.RegisterObserver(&m_Observer);
        const auto found = m_Positions.find(&subject);
        if (found != m_Positions.end())
        {
            m_Memberships[found->second].m_Guard = std::move(guard);
            return;
        }
        m_Positions.emplace(&subject, m_Memberships.size());
        m_Memberships.push_back(Membership{&subject, std::move(guard)});
    }

    void Leave(BaseSubjectT<O>& subject)
    {
        const auto found = m_Positions.find(&subject);
        if (found == m_Positions.end())
            return;
        const size_t position = found->second;
        if (m_Memberships[position].IsSubjectAlive())
            subject.UnregisterObserver(&m_Observer);
        m_Positions.erase(found);
        // The last membership takes the freed place.
        if (position + 1 != m_Memberships.size())
        {
            m_Memberships[position] = std::move(m_Memberships.back());
            m_Positions[m_Memberships[position].m_pSubject] = position;
        }
        m_Memberships.pop_back();
    }

    void LeaveAll()
    {
        for (Membership& membership : m_Memberships)
            if (membership.IsSubjectAlive())
                membership.m_pSubject->UnregisterObserver(&m_Observer);
        m_Memberships.clear();
        m_Positions.clear();
    }

    bool IsMember(const BaseSubjectT<O>& subject) const
    {
        return m_Positions.count(const_cast<BaseSubjectT<O>*>(&subject)) != 0;
    }

private:
    struct Membership
    {
        BaseSubjectT<O>* m_pSubject;
        std::weak_ptr<const void> m_Guard;

        bool IsSubjectAlive() const
        {
            const bool guarded = m_Guard.owner_before(std::weak_ptr<const void>()) ||
                                 std::weak_ptr<const void>().owner_before(m_Guard);
            return !guarded || !m_Guard.expired();
        }
    };

    O& m_Observer;
    std::vector<Membership> m_Memberships;
    // Where each joined subject's membership is in m_Memberships.
    std::unordered_map<BaseSubjectT<O>*, size_t> m_Positions;
};
} // namespace Ulvo
