// A library that uses one per-core singleton, as a plug-in does. It is built twice, so
// each copy compiles DependentSingleton<SharedWidget> for itself, hidden from the other.
#include "Singleton/DependentSingleton.h"

#define CLIENT_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
using DeleterFunction = void (*)(Ulvo::DependentSingletonBase*);
int g_iDestroyedHere = 0;
} // namespace

class SharedWidget : public Ulvo::DependentSingleton<SharedWidget>
{
public:
    explicit SharedWidget(Ulvo::Core& core) : DependentSingleton(core) {}
    ~SharedWidget() override { ++g_iDestroyedHere; }

    static const std::string ms_sSingletonName;
    static DeleterFunction OwnDeleter() { return &DestroyInstance; }
};

const std::string SharedWidget::ms_sSingletonName = "Ulvo::Test::SharedWidget";

CLIENT_EXPORT void* ClientGetInstance(Ulvo::Core* core)
{
    return &SharedWidget::GetInstance(*core);
}

// How many instances this library's code destroyed.
CLIENT_EXPORT int ClientDestroyedCount()
{
    return g_iDestroyedHere;
}

// The deleter this library stores with the instances it creates.
CLIENT_EXPORT DeleterFunction ClientDeleter()
{
    return SharedWidget::OwnDeleter();
}
