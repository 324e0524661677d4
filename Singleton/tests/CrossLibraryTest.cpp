// Two libraries that each compile DependentSingleton<T> for the same T share one instance,
// and it is destroyed by the library that created it.
#include "RegistryAccess.h"

#include "Platform/Library.h"
#include "Platform/Process.h"
#include "Platform/Utf8.h"

#include <gtest/gtest.h>

namespace
{
// Loads two client libraries from the test program's own folder and talks to each through three
// exported C functions. One test compares their deleters; the other lets one library create an
// instance, has both fetch it, releases the core and checks whose destruction count rose. This
// name must equal SharedWidget's, because the stored deleter is looked up by it.
const std::string g_sWidgetName = "Ulvo::Test::SharedWidget";

struct Client
{
    explicit Client(const std::wstring& file)
    {
        const std::wstring directory = Ulvo::Platform::WideFromPath(
            Ulvo::Platform::PathFromWide(Ulvo::Platform::GetProgramPath()).parent_path());
        handle = Ulvo::Platform::LoadLibraryFile(directory + L"/" + file);
        EXPECT_NE(nullptr, handle) << Ulvo::Platform::GetLastLibraryError();
        // The casts are unchecked, so these pointer types must match the signatures exported by
        // SingletonClient.cpp.
        getInstance = reinterpret_cast<void* (*)(Ulvo::Core*)>(Ulvo::Platform::GetLibrarySymbol(handle, "ClientGetInstance"));
        destroyedCount = reinterpret_cast<int (*)()>(Ulvo::Platform::GetLibrarySymbol(handle, "ClientDestroyedCount"));
        deleter = reinterpret_cast<UlvoTest::DeleterFunction (*)()>(Ulvo::Platform::GetLibrarySymbol(handle, "ClientDeleter"));
    }

    Ulvo::Platform::LibraryHandle handle = nullptr;
    void* (*getInstance)(Ulvo::Core*) = nullptr;
    int (*destroyedCount)() = nullptr;
    UlvoTest::DeleterFunction (*deleter)() = nullptr;
};

// Both stay loaded for the whole program: the registry may hold their instances.
Client& LibraryA()
{
    static Client client(L"SingletonClientA.so");
    return client;
}
Client& LibraryB()
{
    static Client client(L"SingletonClientB.so");
    return client;
}
} // namespace

TEST(CrossLibrary, EachLibraryHasItsOwnHiddenDeleter)
{
    // The constructor's expectation records a failure but does not stop, so null pointers are
    // ruled out here before any call.
    ASSERT_TRUE(LibraryA().getInstance && LibraryA().destroyedCount && LibraryA().deleter);
    ASSERT_TRUE(LibraryB().getInstance && LibraryB().destroyedCount && LibraryB().deleter);
    EXPECT_NE(LibraryA().deleter(), LibraryB().deleter());
}

TEST(CrossLibrary, OneInstanceDestroyedByTheLibraryThatCreatedIt)
{
    ASSERT_TRUE(LibraryA().getInstance && LibraryB().getInstance);
    const struct
    {
        Client& creator;
        Client& user;
    } cases[] = {{LibraryA(), LibraryB()}, {LibraryB(), LibraryA()}};
    for (const auto& c : cases)
    {
        Ulvo::Core core;
        // The counts last as long as the loaded library. In the second case A, now the user, still
        // has the destruction from the first, so only differences mean anything.
        const int creatorBefore = c.creator.destroyedCount();
        const int userBefore = c.user.destroyedCount();

        void* created = c.creator.getInstance(&core);
        ASSERT_NE(nullptr, created);
        EXPECT_EQ(created, c.user.getInstance(&core));
        EXPECT_EQ(created, c.creator.getInstance(&core));
        // Checked after the other library's fetch, which must not have replaced the creator's
        // deleter.
        EXPECT_EQ(c.creator.deleter(), UlvoTest::StoredDeleter(core, g_sWidgetName));

        Ulvo::DependentSingletonBase::ReleaseInstances(core);
        EXPECT_EQ(creatorBefore + 1, c.creator.destroyedCount());
        EXPECT_EQ(userBefore, c.user.destroyedCount());
    }
}
