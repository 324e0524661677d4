// The parameter interface's defaults: widgets are made only by the editor's panels.
#include "DiveDedav/Instrumenter.h"

namespace Ulvo
{
Instrumenter::~Instrumenter() {}

void Instrumenter::InstrumentObject(Instrumentable& /*object*/)
{
}

Instrumenter::Handle Instrumenter::AddCallback(const std::string& /*name*/, Callback /*action*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddString(const std::string& /*name*/, std::wstring* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddString(const std::string& /*name*/, std::string* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddMatrix(const std::string& /*name*/, MatrixT<float, 4, 4>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddMatrix(const std::string& /*name*/, MatrixT<float, 3, 3>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddVector(const std::string& /*name*/, VectorT<double, 4>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddVector(const std::string& /*name*/, VectorT<double, 3>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddVector(const std::string& /*name*/, VectorT<double, 2>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddVector(const std::string& /*name*/, VectorT<int, 4>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddVector(const std::string& /*name*/, VectorT<int, 3>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddVector(const std::string& /*name*/, VectorT<int, 2>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddVector(const std::string& /*name*/, VectorT<float, 4>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddVector(const std::string& /*name*/, VectorT<float, 3>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddVector(const std::string& /*name*/, VectorT<float, 2>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddValue(const std::string& /*name*/, double* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddValue(const std::string& /*name*/, float* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddValue(const std::string& /*name*/, unsigned int* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddValue(const std::string& /*name*/, int* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddBool(const std::string& /*name*/, bool* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddRangedValue(const std::string& /*name*/, unsigned int* /*value*/, unsigned int /*minimum*/, unsigned int /*maximum*/, unsigned int /*step*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddRangedValue(const std::string& /*name*/, float* /*value*/, float /*minimum*/, float /*maximum*/, float /*step*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddRangedValue(const std::string& /*name*/, int* /*value*/, int /*minimum*/, int /*maximum*/, int /*step*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddColor(const std::string& /*name*/, VectorT<int, 4>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddColor(const std::string& /*name*/, VectorT<float, 4>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddColor(const std::string& /*name*/, VectorT<int, 3>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddColor(const std::string& /*name*/, VectorT<float, 3>* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddOption(const std::string& /*name*/, const std::vector<std::string>& /*options*/, int /*selected*/, std::function<void(int)> /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddOptionAlternative(const std::string& /*name*/, const std::vector<std::string>& /*options*/, int /*selected*/, std::function<void(int)> /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddMultiOption(const std::string& /*name*/, const std::vector<std::string>& /*options*/, std::vector<unsigned int>* /*selected*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddDictionary(const std::string& /*name*/, Dictionary* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddFile(const std::string& /*name*/, std::wstring* /*fileName*/, std::wstring /*wildcard*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddOpenButton(const std::string& /*name*/, std::wstring /*target*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddInfoText(const std::string& /*text*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddLabel(const std::string& /*name*/, const std::string& /*text*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddMultiLineText(const std::string& /*name*/, std::wstring* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddMultiLineText(const std::string& /*name*/, std::string* /*value*/, Callback /*callback*/)
{
    return nullptr;
}

Instrumenter::Handle Instrumenter::AddWindow(const std::string& /*name*/, void* /*nativeWindow*/)
{
    return nullptr;
}

void* Instrumenter::GetWindow()
{
    return nullptr;
}

void Instrumenter::HideInstrument(Handle /*handle*/)
{
}

void Instrumenter::ShowInstrument(Handle /*handle*/)
{
}

bool Instrumenter::IsInstrumentHidden(Handle /*handle*/)
{
    return false;
}

void Instrumenter::RemoveInstrument(Handle /*handle*/)
{
}

void Instrumenter::Refresh()
{
}

} // namespace Ulvo
