// Defaults of the line-effect parameter records.

#include "core/raster/line_effect.h"

// The whole head is replaced, so targets, selection and progress must be attached after this call.
void InitLineEffectParams(TLineEffectParams* params)
{
    *params = TLineEffectParams();
}

void InitLineRyusenParams(TLineRyusenParams* params)
{
    // Resets only the shared head; the effect's own fields are not touched by it and need setting
    // here.
    InitLineEffectParams(params);
    params->tapered = 1;
    params->angle = 0.0;
}

void InitLineConcentParams(TLineConcentParams* params)
{
    InitLineEffectParams(params);
    params->spread = 0.0;
}

void InitLineUrchinParams(TLineUrchinParams* params)
{
    InitLineEffectParams(params);
    params->spikeShapeA = 1;
    params->spikeShapeB = 1;
    params->spikeFactor = 0.5;
    params->innerRadiusRandom = 0.0;
}
