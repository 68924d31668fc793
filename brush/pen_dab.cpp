#include "brush/brush_engine.h"
#include "brush/dab_routines.h"

void PenDab(CBrush& /*engine*/, TDabSample& /*sample*/, bool& drew)
{
    drew = false;
}
