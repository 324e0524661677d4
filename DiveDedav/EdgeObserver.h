// What an edge could tell its observers; edges never change, so nothing is sent yet.
#pragma once

namespace Ulvo
{
namespace DiveDedav
{
class EdgeObserver
{
public:
    virtual ~EdgeObserver() {}
};
} // namespace DiveDedav
} // namespace Ulvo
