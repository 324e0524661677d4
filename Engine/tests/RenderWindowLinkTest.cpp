// A filter's render window kept by name: saved and read as "WindowName", its listeners
// listed once, and let go of whichever of window, configuration or link goes first.
#include "DiveDedav/BasicXMLSerializer.h"
#include "Engine/RenderWindowLink.h"
#include "support/GraphicsTestDoubles.h"
#include "support/XmlTestSupport.h"

#include <algorithm>
#include <functional>

namespace
{
using Ulvo::GFX::RenderWindow;

// Drives a link that ties a mouse and a keyboard listener to one window of a configuration.
// Windows are set by pointer, by name, from XML or by taking the first one, and the tests then
// count the slots in the windows' listener lists. The fixture's base owns the windows, while the
// configuration and the link hold plain pointers, so the later tests end window, configuration and
// link in different orders. The name outlives the window: it is what gets saved, and what a window
// added later is matched against.
class LinkSerializer : public Ulvo::Serialization::BasicXMLSerializer<LinkSerializer>
{
public:
    using BasicXMLSerializer::BasicXMLSerializer;
};

struct Listener : Ulvo::GFX::RenderWindowMouseListener, Ulvo::GFX::RenderWindowKeyboardListener
{
    void OnLeftDown(const Ulvo::GFX::RenderWindowMouseEvent&) override { ++m_iMouse; }
    void OnKeyDown(const Ulvo::GFX::RenderWindowKeyEvent&) override { ++m_iKeys; }
    int m_iMouse = 0;
    int m_iKeys = 0;
};

// Addresses are compared as void pointers, so the caller must first convert the listener to the
// list's entry type. Listener has two polymorphic bases at different addresses, and a plain
// Listener pointer could match in one list and miss in the other.
template <typename T>
size_t Listed(const std::vector<T*>& list, const void* listener)
{
    return static_cast<size_t>(std::count_if(list.begin(), list.end(), [listener](T* entry) {
        return entry != nullptr && static_cast<const void*>(entry) == listener;
    }));
}

// A removed listener leaves a null entry behind, so the size of the list does not tell whether
// anyone is still listed.
template <typename T>
size_t Filled(const std::vector<T*>& list)
{
    return static_cast<size_t>(std::count_if(list.begin(), list.end(), [](T* entry) { return entry != nullptr; }));
}

class RenderWindowLinkTest : public UlvoTest::ConfigurationTest
{
protected:
    // The window stays owned by m_Windows of the base class; the returned pointer is valid until
    // its entry there is erased.
    RenderWindow* AddWindow(const std::wstring& name)
    {
        RenderWindow* window = MakeWindow(UlvoTest::MakeDesc(name));
        m_Configuration.AddRenderWindow(window);
        return window;
    }

    // One Listener serves as both the mouse and the keyboard listener, and null stands for
    // m_Listener. The tests hold the link in a local, so it goes before m_Listener, a fixture
    // member.
    std::unique_ptr<Ulvo::GFX::RenderWindowLink> MakeLink(Listener* listener = nullptr)
    {
        listener = listener ? listener : &m_Listener;
        return std::make_unique<Ulvo::GFX::RenderWindowLink>(m_Configuration, listener, listener);
    }

    // The listener's entries in the window's two lists.
    void ExpectListedOnce(RenderWindow* window)
    {
        EXPECT_EQ(1u, Listed(window->GetMouseListeners(), static_cast<Ulvo::GFX::RenderWindowMouseListener*>(&m_Listener)));
        EXPECT_EQ(1u,
                  Listed(window->GetKeyboardListeners(), static_cast<Ulvo::GFX::RenderWindowKeyboardListener*>(&m_Listener)));
    }
    // Looks for entries of any listener, not just m_Listener, so it also catches a slot left by a
    // second link.
    void ExpectNoSlotFilled(RenderWindow* window)
    {
        EXPECT_EQ(0u, Filled(window->GetMouseListeners()));
        EXPECT_EQ(0u, Filled(window->GetKeyboardListeners()));
    }

    // The document owns the new root element, so the text has to be printed before the function
    // returns.
    std::string Save(Ulvo::GFX::RenderWindowLink& link)
    {
        TiXmlDocument document;
        TiXmlNode* root = document.LinkEndChild(new TiXmlElement("UserData"));
        LinkSerializer writer(true, &document, root);
        link.Serialize(writer);
        return UlvoTest::PrintXml(*root);
    }
    void Load(Ulvo::GFX::RenderWindowLink& link, const std::string& xml)
    {
        TiXmlDocument document;
        document.Parse(xml.c_str());
        // A failed ASSERT returns from Load alone; the calling test runs on with the link
        // unchanged.
        ASSERT_FALSE(document.Error());
        LinkSerializer reader(false, &document, document.FirstChildElement("UserData"));
        link.Serialize(reader);
    }

    Listener m_Listener;
};

TEST_F(RenderWindowLinkTest, WindowNameRoundTrip)
{
    AddWindow(L"Left");
    RenderWindow* main = AddWindow(L"Main \u00e9");
    auto link = MakeLink();
    // Without a window the element is still written, with an empty value.
    EXPECT_EQ("<UserData><WindowName value=\"\" /></UserData>", Save(*link));
    link->SetWindow(main);
    // The wide character U+00E9 is saved as the two UTF-8 bytes C3 A9.
    EXPECT_EQ("<UserData><WindowName value=\"Main \xC3\xA9\" /></UserData>", Save(*link));

    // The second link gets a listener of its own, so that the count for m_Listener on the same
    // window stays at one.
    Listener other;
    auto loaded = MakeLink(&other);
    Load(*loaded, Save(*link));
    EXPECT_EQ(main, loaded->GetWindow());

    // The empty name reads as no window and lets go of the one held.
    Load(*loaded, "<UserData><WindowName value=\"\" /></UserData>");
    EXPECT_EQ(nullptr, loaded->GetWindow());
    EXPECT_EQ("<UserData><WindowName value=\"\" /></UserData>", Save(*loaded));
    ExpectListedOnce(main); // the first link's entries only
}

TEST_F(RenderWindowLinkTest, AttachingTwiceListsOnce)
{
    RenderWindow* window = AddWindow(L"Main");
    auto link = MakeLink();
    link->SetWindow(window);
    link->SetWindow(window);
    // Setting by name and taking the first window both lead to the window already held, and
    // neither may enter the listeners again.
    link->SetWindowName("Main");
    link->TakeFirstWindowIfNone();
    ExpectListedOnce(window);
    // The observer list holds base pointers, so the link is cast to that base before the
    // comparison.
    EXPECT_EQ(1u, std::count(window->GetObservers().begin(), window->GetObservers().end(),
                             static_cast<Ulvo::GFX::RenderWindowObserver*>(link.get())));

    window->FireMouseEvent(&Ulvo::GFX::RenderWindowMouseListener::OnLeftDown, Ulvo::GFX::RenderWindowMouseEvent());
    window->FireKeyEvent(&Ulvo::GFX::RenderWindowKeyboardListener::OnKeyDown, Ulvo::GFX::RenderWindowKeyEvent());
    // A second entry in the list would have delivered the event twice and given 2 here.
    EXPECT_EQ(1, m_Listener.m_iMouse);
    EXPECT_EQ(1, m_Listener.m_iKeys);
}

TEST_F(RenderWindowLinkTest, ChangingTheWindowMovesTheListeners)
{
    RenderWindow* first = AddWindow(L"First");
    RenderWindow* second = AddWindow(L"Second");
    auto link = MakeLink();
    link->SetWindow(first);
    // The move is made by name alone: the link finds the second window in the configuration,
    // leaves the first and enters its listeners in the new one.
    link->SetWindowName("Second");
    ExpectNoSlotFilled(first);
    ExpectListedOnce(second);
    EXPECT_EQ(second, link->GetWindow());

    // A window of another configuration, or none, counts as none and forgets the name.
    UlvoTest::StubWindow stranger(m_Log, UlvoTest::MakeDesc(L"Stranger"));
    // The stranger was not added to m_Configuration, so the link drops the second window without
    // entering its listeners in this one.
    link->SetWindow(&stranger);
    EXPECT_EQ(nullptr, link->GetWindow());
    EXPECT_EQ("", link->GetWindowName());
    ExpectNoSlotFilled(second);
    ExpectNoSlotFilled(&stranger);

    link->SetWindow(first);
    link->SetWindow(nullptr);
    EXPECT_EQ("", link->GetWindowName());
    ExpectNoSlotFilled(first);

    // The first window of the configuration when none is held.
    link->TakeFirstWindowIfNone();
    EXPECT_EQ(m_Configuration.GetRenderWindows()[0], link->GetWindow());
}

TEST_F(RenderWindowLinkTest, NameOfNoWindowIsKeptAndTakesTheWindowAddedLater)
{
    // A window of another name is present, so a link that took just any window would fail the null
    // check below.
    AddWindow(L"Other");
    auto link = MakeLink();
    Load(*link, "<UserData><WindowName value=\"Later\" /></UserData>");
    EXPECT_EQ(nullptr, link->GetWindow());
    EXPECT_EQ("<UserData><WindowName value=\"Later\" /></UserData>", Save(*link));

    // The link observes the configuration, so adding the window is enough to attach it; no further
    // call on the link is made.
    RenderWindow* later = AddWindow(L"Later");
    EXPECT_EQ(later, link->GetWindow());
    ExpectListedOnce(later);
    // A second window of that name does not take over.
    RenderWindow* twin = AddWindow(L"Later");
    EXPECT_EQ(later, link->GetWindow());
    ExpectNoSlotFilled(twin);
}

// Every way a window can go while a link holds it: the link lets go, keeps the name and
// takes a window of that name added later.
TEST_F(RenderWindowLinkTest, WindowThatGoesIsLetGo)
{
    struct Case
    {
        const char* what;
        std::function<void(RenderWindow*)> remove;
        // Tells whether the window may still be looked at after the removal. It is false for the
        // deleted one, whose pointer is dangling by then.
        bool windowStaysAlive;
    };
    const Case cases[] = {
        {"Destroy", [](RenderWindow* window) { window->Destroy(); }, true},
        {"configuration cleared", [this](RenderWindow*) { m_Configuration.Clear(); }, true},
        {"window deleted",
         [this](RenderWindow* window) {
             // The owner is found by comparing raw pointers; erasing it from m_Windows runs the
             // window's destructor.
             auto owned = std::find_if(m_Windows.begin(), m_Windows.end(),
                                       [window](const std::unique_ptr<UlvoTest::StubWindow>& w) { return w.get() == window; });
             m_Windows.erase(owned);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        RenderWindow* window = AddWindow(L"Main");
        auto link = MakeLink();
        link->SetWindow(window);
        c.remove(window);
        EXPECT_EQ(nullptr, link->GetWindow());
        // The name is kept although the window is gone, which is what lets the window added below
        // be taken.
        EXPECT_EQ("Main", link->GetWindowName());
        if (c.windowStaysAlive)
        {
            ExpectNoSlotFilled(window);
            EXPECT_FALSE(window->IsObserverRegistered(link.get()));
        }
        RenderWindow* again = AddWindow(L"Main");
        EXPECT_EQ(again, link->GetWindow());
        link.reset();
        ExpectNoSlotFilled(again);
        // Empties the configuration, so the window of this round is not there under the same name
        // when the next case starts.
        m_Configuration.Clear();
    }
}

TEST_F(RenderWindowLinkTest, ConfigurationDestroyedFirst)
{
    RenderWindow* window = AddWindow(L"Main");
    auto link = MakeLink();
    link->SetWindow(window);
    m_pObserver.reset();
    // Ends the configuration while the link still exists. From here on the test must not use
    // m_Configuration, which refers to the destroyed object.
    Ulvo::DependentSingletonBase::ReleaseInstances(m_Core);
    EXPECT_EQ(nullptr, link->GetWindow());
    EXPECT_EQ("Main", link->GetWindowName());
    ExpectNoSlotFilled(window);
    EXPECT_FALSE(window->IsObserverRegistered(link.get()));
    // Nothing of the configuration is touched any more.
    link->SetWindowName("Main");
    link->TakeFirstWindowIfNone();
    // The window is still alive, but with no configuration to belong to it counts as none.
    link->SetWindow(window);
    EXPECT_EQ(nullptr, link->GetWindow());
    link.reset();
}

TEST_F(RenderWindowLinkTest, LinkDestroyedFirst)
{
    RenderWindow* window = AddWindow(L"Main");
    auto link = MakeLink();
    link->SetWindow(window);
    // The address is kept just for comparing with observer entries and is not dereferenced after
    // the reset.
    const Ulvo::GFX::RenderWindowLink* gone = link.get();
    link.reset();
    ExpectNoSlotFilled(window);
    EXPECT_FALSE(window->IsObserverRegistered(gone));
    EXPECT_FALSE(m_Configuration.IsObserverRegistered(gone));
    // Events, removal and new windows reach no destroyed link.
    window->FireMouseEvent(&Ulvo::GFX::RenderWindowMouseListener::OnLeftDown, Ulvo::GFX::RenderWindowMouseEvent());
    // This window bears the name the link held, so a link still observing the configuration would
    // be called here.
    AddWindow(L"Main");
    window->Destroy();
    EXPECT_EQ(0, m_Listener.m_iMouse);
}

TEST_F(RenderWindowLinkTest, LinkWithoutListenersOnlyFollowsTheWindow)
{
    RenderWindow* window = AddWindow(L"Main");
    Ulvo::GFX::RenderWindowLink link(m_Configuration, nullptr, nullptr);
    link.SetWindowName("Main");
    EXPECT_EQ(window, link.GetWindow());
    // With null for both listeners nothing is entered in the lists, yet the link still hears of
    // the window's end below, because it observes the window separately.
    ExpectNoSlotFilled(window);
    window->Destroy();
    EXPECT_EQ(nullptr, link.GetWindow());
}
} // namespace
