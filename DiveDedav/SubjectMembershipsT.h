// An observer's record of the subjects it joined, so that it leaves them when it goes.
#pragma once

#include "DiveDedav/BaseSubjectT.h"

#include <memory>
#include <vector>

namespace Ulvo
{
// Kept as a member of an observer of type O. Each subject is joined together with a
// guard: a weak reference to what keeps the subject alive (the item's own shared
// pointer, or a scope's owner). A subject whose guard has expired is gone and is not
// touched again; one joined without guard must outlive the observer.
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
        for (Membership& membership : m_Memberships)
            if (membership.m_pSubject == &subject)
            {
                membership.m_Guard = guard;
                return;
            }
        m_Memberships.push_back(Membership{&subject, guard});
    }

    void Leave(BaseSubjectT<O>& subject)
    {
        for (auto it = m_Memberships.begin(); it != m_Memberships.end(); ++it)
            if (it->m_pSubject == &subject)
            {
                if (it->IsSubjectAlive())
                    subject.UnregisterObserver(&m_Observer);
                m_Memberships.erase(it);
                return;
            }
    }

    void LeaveAll()
    {
        for (Membership& membership : m_Memberships)
            if (membership.IsSubjectAlive())
                membership.m_pSubject->UnregisterObserver(&m_Observer);
        m_Memberships.clear();
    }

    bool IsMember(const BaseSubjectT<O>& subject) const
    {
        for (const Membership& membership : m_Memberships)
            if (membership.m_pSubject == &subject)
                return true;
        return false;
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
};
} // namespace Ulvo
