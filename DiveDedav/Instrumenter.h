// The interface of a parameter pane: one add operation per kind of parameter.
#pragma once

#include "DiveDedav/Dictionary.h"
#include "DiveDedav/MatrixT.h"
#include "DiveDedav/TemporaryInstrumentData.h"
#include "DiveDedav/VectorT.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Ulvo
{
// Lets an object describe its parameters without knowing the toolkit: it passes the addresses of
// its members to the add operations and uses the returned handles later. The function name selects
// the kind of widget, the pointer type the overload. Whatever a derived pane does not override
// falls back to a default without effect, so callers must be ready for a null handle.
class Instrumentable;

// Every add operation returns the created widget as an opaque handle (the address of
// its toolkit window), which objects only store and hand back to hide, show, test or
// remove it. The widgets write into the given members, which must outlive the pane.
// The defaults here create nothing: they drop the callback and return a null handle.
class Instrumenter
{
public:
    using Handle = void*;
    using Callback = std::function<void()>;

    // Pure, so the class cannot be instantiated although its other functions have bodies. The
    // destructor still needs its own body in the source file, because every derived destructor
    // calls it.
    virtual ~Instrumenter() = 0;

    virtual void InstrumentObject(Instrumentable& object);
    virtual Handle AddCallback(const std::string& name, Callback action);
    // Overriding one overload in a derived class hides the others of that name for calls through
    // the derived type, unless it adds a using declaration. Calls through an Instrumenter
    // reference still find them all.
    virtual Handle AddString(const std::string& name, std::wstring* value, Callback callback);
    virtual Handle AddString(const std::string& name, std::string* value, Callback callback);
    virtual Handle AddMatrix(const std::string& name, MatrixT<float, 4, 4>* value, Callback callback);
    virtual Handle AddMatrix(const std::string& name, MatrixT<float, 3, 3>* value, Callback callback);
    virtual Handle AddVector(const std::string& name, VectorT<double, 4>* value, Callback callback);
    virtual Handle AddVector(const std::string& name, VectorT<double, 3>* value, Callback callback);
    virtual Handle AddVector(const std::string& name, VectorT<double, 2>* value, Callback callback);
    virtual Handle AddVector(const std::string& name, VectorT<int, 4>* value, Callback callback);
    virtual Handle AddVector(const std::string& name, VectorT<int, 3>* value, Callback callback);
    virtual Handle AddVector(const std::string& name, VectorT<int, 2>* value, Callback callback);
    virtual Handle AddVector(const std::string& name, VectorT<float, 4>* value, Callback callback);
    virtual Handle AddVector(const std::string& name, VectorT<float, 3>* value, Callback callback);
    virtual Handle AddVector(const std::string& name, VectorT<float, 2>* value, Callback callback);
    virtual Handle AddValue(const std::string& name, double* value, Callback callback);
    virtual Handle AddValue(const std::string& name, float* value, Callback callback);
    virtual Handle AddValue(const std::string& name, unsigned int* value, Callback callback);
    virtual Handle AddValue(const std::string& name, int* value, Callback callback);
    virtual Handle AddBool(const std::string& name, bool* value, Callback callback);
    // Bounds and step are copied, so a later change of the object's limits does not reach the
    // widget. They convert to the type of the chosen overload: a minimum of -1 passed with an
    // unsigned int member arrives as 4294967295.
    virtual Handle AddRangedValue(const std::string& name, unsigned int* value, unsigned int minimum,
                                  unsigned int maximum, unsigned int step, Callback callback);
    virtual Handle AddRangedValue(const std::string& name, float* value, float minimum, float maximum, float step,
                                  Callback callback);
    virtual Handle AddRangedValue(const std::string& name, int* value, int minimum, int maximum, int step,
                                  Callback callback);
    // The pointer types are the same as for AddVector, so only the function name tells a colour
    // from a plain vector.
    virtual Handle AddColor(const std::string& name, VectorT<int, 4>* value, Callback callback);
    virtual Handle AddColor(const std::string& name, VectorT<float, 4>* value, Callback callback);
    virtual Handle AddColor(const std::string& name, VectorT<int, 3>* value, Callback callback);
    virtual Handle AddColor(const std::string& name, VectorT<float, 3>* value, Callback callback);
    // No member is bound here: the selection goes in by value, and a new choice comes back only as
    // the callback's int, which the object has to store itself.
    virtual Handle AddOption(const std::string& name, const std::vector<std::string>& options, int selected,
                             std::function<void(int)> callback);
    virtual Handle AddOptionAlternative(const std::string& name, const std::vector<std::string>& options,
                                        int selected, std::function<void(int)> callback);
    // Here the selection is bound to a vector and the callback has no argument, so the object
    // reads the new choice from its own vector.
    virtual Handle AddMultiOption(const std::string& name, const std::vector<std::string>& options,
                                  std::vector<unsigned int>* selected, Callback callback);
    virtual Handle AddDictionary(const std::string& name, Dictionary* value, Callback callback);
    virtual Handle AddFile(const std::string& name, std::wstring* fileName, std::wstring wildcard,
                           Callback callback);
    // Takes neither a member to write nor a callback, so the object hears nothing back through
    // this call.
    virtual Handle AddOpenButton(const std::string& name, std::wstring target);
    virtual Handle AddInfoText(const std::string& text);
    virtual Handle AddLabel(const std::string& name, const std::string& text);
    virtual Handle AddMultiLineText(const std::string& name, std::wstring* value, Callback callback);
    virtual Handle AddMultiLineText(const std::string& name, std::string* value, Callback callback);
    virtual Handle AddWindow(const std::string& name, void* nativeWindow);
    // Null by default, so test the result before using it as a window.
    virtual void* GetWindow();
    virtual void HideInstrument(Handle handle);
    virtual void ShowInstrument(Handle handle);
    // The defaults keep no state: this answers false for a null handle and even after
    // HideInstrument was called.
    virtual bool IsInstrumentHidden(Handle handle);
    virtual void RemoveInstrument(Handle handle);
    virtual void Refresh();

    // Values that instrumented objects hand over so that they live as long as the pane.
    std::vector<std::unique_ptr<TemporaryInstrumentData>> m_TemporaryData;
};
} // namespace Ulvo
