#pragma once
// The built-in gradients: 16 built from stops here and 93 stored as ".kvg" resources under ":/grads/",
// installed when the gradient set is empty after "grad.xml" was read. Every preset starts committed.

#include <QString>

#include <vector>

#include "tools/base/gradient.h"

CGradient MakePresetForeToBack();
CGradient MakePresetForeToBack2();
CGradient MakePresetBackToFore();
CGradient MakePresetBackToFore2();
CGradient MakePresetBarberPole();
CGradient MakePresetBarberPole2();
CGradient MakePresetStripe50();
CGradient MakePresetStripe34();
CGradient MakePresetStripe25();
CGradient MakePresetStripe10();
CGradient MakePresetStripeClear50();
CGradient MakePresetStripeClear34();
CGradient MakePresetStripeClear25();
CGradient MakePresetStripeClear10();
CGradient MakePresetSpectrum();
CGradient MakePresetSpectrum2();

// A resource preset: its name under ":/grads/" (without ".kvg") and its display name in the interface
// language.
struct TBuiltinGradientResource {
    QString resource;
    QString displayName;
};
// The 93 resource presets in set order: the twelve "Z0_" ones, then the other 81.
std::vector<TBuiltinGradientResource> BuiltinGradientResources();

// Imports ":/grads/" + resource + ".kvg" from memory at the end of the set, with import file name
// resource + ".kvg", and names it (current and saved name) displayName. False, nothing added, when the
// resource is missing or unreadable.
bool LoadBuiltinGradientResource(const QString& resource, const QString& displayName, std::vector<CGradient>& set);
// Appends the built-in gradients in their order: the four fore/bg ramps, the resource presets, then the
// barber poles, stripes and spectra.
void builtinGradients(std::vector<CGradient>& set);
