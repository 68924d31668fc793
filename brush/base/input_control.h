#pragma once
// The pen inputs (pressure, speed, altitude, azimuth) that drive one brush parameter through editable
// curves, with the 65,536-entry tables that turn a curve into one look-up while a stroke is drawn.

#include <string>
#include <vector>

#include "filters/base/edit_curve.h"

enum : int {
    kInputPressure = 0,
    kInputSpeed = 1,
    kInputAltitude = 2,
    kInputAzimuth = 3,
    kInputSourceCount = 4
};

struct TInputControl {
    bool enabled[kInputSourceCount] = {false, false, false, false};
    CEditCurve curves[kInputSourceCount];
    std::vector<double> tables[kInputSourceCount];  // empty, or 65,536 entries 0..65535

    // Every source off, every curve the identity.
    void Reset();
    // Every source off, every curve the falling line (0, 1), (1, 0).
    void ResetDescending();
    // Every source off but pressure, identity curves.
    void ResetPressure();
    bool AnyEnabled() const;
    // The tables of the enabled sources; the others are emptied.
    void BuildTables();
    void RebuildTables() { BuildTables(); }
    void ReleaseTables();
};

// The control's factor at the given inputs: 1 times the curve value of each enabled source with a table
// and an input in 0..1. An enabled pressure source without a table gives the pressure itself.
double EvaluateControl(const TInputControl& control, double pressure, double speed);

std::string InputTypeName(int source);  // "pressure", "speed", "altitude", "azimuth"; else ""
int InputTypeFromName(const std::string& text);  // 0 for unknown text
