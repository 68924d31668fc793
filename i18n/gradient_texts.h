#pragma once
// The names of the built-in gradients, looked up by their English text.

#include <QString>

// The name in the interface language; the English text while no translation holds it.
QString trGradientName(const char* english);
