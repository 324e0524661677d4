// The engine core: the identity under which per-core singletons are kept.
#pragma once

namespace Ulvo
{
// Carries no data; every plug-in callback, filter and render device receives it by reference.
class Core
{
};
} // namespace Ulvo
