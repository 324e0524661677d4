// Default of the parameter interface: no parameters.
#include "DiveDedav/Instrumentable.h"

namespace Ulvo
{
Instrumentable::~Instrumentable() {}

void Instrumentable::Instrument(Instrumenter& /*instrumenter*/) {}
} // namespace Ulvo
