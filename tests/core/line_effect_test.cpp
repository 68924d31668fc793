/*
 * Checks that the Init function of each line effect record restores every default, whatever the
 * record held before. The records share the fields of TLineEffectParams, so one helper spoils that
 * common part and another checks it, while the test handles the fields each record adds. The order
 * is spoil, Init, compare; without the first step a field that Init misses could pass by chance.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "core/raster/line_effect.h"

namespace {

void ExpectHeadDefaults(const TLineEffectParams& p)
{
    EXPECT_TRUE(p.area.IsEmpty());
    EXPECT_EQ(p.drawAsLines, 0);
    EXPECT_EQ(p.highQuality, 0);
    EXPECT_EQ(p.target32, nullptr);
    EXPECT_EQ(p.target8, nullptr);
    EXPECT_EQ(p.target1, nullptr);
    // Zero until a target is attached.
    EXPECT_EQ(p.colour32, 0);
    EXPECT_EQ(p.value8, 0);
    EXPECT_EQ(p.bit1, 0);
    EXPECT_EQ(p.selection, nullptr);
    EXPECT_EQ(p.offsetX, 0);
    EXPECT_EQ(p.offsetY, 0);
    EXPECT_EQ(p.progress, nullptr);
    EXPECT_EQ(p.antialias, 1);
    EXPECT_EQ(p.length, 0.5);
    EXPECT_EQ(p.spacing, 10.0);
    EXPECT_EQ(p.density, 0.5);
    EXPECT_EQ(p.lengthRandom, 0.1);
    EXPECT_EQ(p.positionRandom, 0.2);
    EXPECT_EQ(p.widthRandom, 0.0);
    EXPECT_EQ(p.waveCount, 0);
    EXPECT_EQ(p.waveAmplitude, 0.1);
    EXPECT_EQ(p.wavePhase, 0.0);
}

// Changes every head field, so that an Init that misses one shows.
void Scribble(TLineEffectParams& p)
{
    p.area.Set(1, 2, 3, 4);
    p.drawAsLines = p.highQuality = 1;
    // The address only has to be non-null; it is compared and never followed.
    p.target32 = reinterpret_cast<koru::CImageTile32*>(&p);
    p.target8 = reinterpret_cast<koru::CImageTile8*>(&p);
    p.target1 = reinterpret_cast<koru::CImageTile1*>(&p);
    p.selection = p.target8;
    p.colour32 = -1;
    p.value8 = p.bit1 = 7;
    p.offsetX = p.offsetY = 9;
    p.progress = [](TProgressInfo*) { return true; };
    p.antialias = 0;
    // 3.0 is the default of none of these fields.
    p.length = p.spacing = p.density = p.lengthRandom = p.positionRandom = p.widthRandom = 3.0;
    p.waveCount = 4;
    p.waveAmplitude = p.wavePhase = 3.0;
}

TEST(LineEffectParams, DefaultsPerRecord)
{
    // Sized and aligned for the urchin record; the other two built here must fit in it as well.
    alignas(TLineUrchinParams) unsigned char storage[sizeof(TLineUrchinParams)];

    TLineEffectParams head;
    Scribble(head);
    InitLineEffectParams(&head);
    ExpectHeadDefaults(head);

    // In memory full of garbage, as a dialog's stack may be.
    std::memset(storage, 0xA5, sizeof storage);
    // Without parentheses, new leaves a record that has no constructor or initialisers as the
    // memory was.
    auto* ryusen = new (storage) TLineRyusenParams;
    Scribble(*ryusen);
    ryusen->tapered = 0;
    ryusen->angle = 2.0;
    InitLineRyusenParams(ryusen);
    ExpectHeadDefaults(*ryusen);
    EXPECT_EQ(ryusen->tapered, 1);
    EXPECT_EQ(ryusen->angle, 0.0);

    // Reusing the storage ends the life of the previous record, so ryusen must not be used from
    // here on.
    auto* concent = new (storage) TLineConcentParams;
    Scribble(*concent);
    concent->spread = -0.4;
    InitLineConcentParams(concent);
    ExpectHeadDefaults(*concent);
    EXPECT_EQ(concent->spread, 0.0);

    auto* urchin = new (storage) TLineUrchinParams;
    Scribble(*urchin);
    urchin->spikeShapeA = urchin->spikeShapeB = 0;
    urchin->spikeFactor = urchin->innerRadiusRandom = 0.9;
    InitLineUrchinParams(urchin);
    ExpectHeadDefaults(*urchin);
    EXPECT_EQ(urchin->spikeShapeA, 1);
    EXPECT_EQ(urchin->spikeShapeB, 1);
    EXPECT_EQ(urchin->spikeFactor, 0.5);
    EXPECT_EQ(urchin->innerRadiusRandom, 0.0);
}

}  // namespace
