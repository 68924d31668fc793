/*
 * Multiplies the curve values of enabled pen inputs into one factor for a brush parameter.
 * BuildTables samples the curves beforehand and has to run again after a curve or a switch
 * changes, because EvaluateControl works from the tables. Pressure and speed enter the result;
 * altitude and azimuth can have tables but are not evaluated here.
 */
#include "brush/base/input_control.h"

void TInputControl::Reset()
{
    for (int i = 0; i < kInputSourceCount; ++i) {
        enabled[i] = false;
        curves[i].Reset();
        tables[i].clear();
    }
}

namespace {

// The falling line, sampled once: every brush holds several controls that start on it.
const CEditCurve& DescendingCurve()
{
    static const CEditCurve curve = [] {
        CEditCurve c;
        c.Invert();
        return c;
    }();
    return curve;
}

}  // namespace

void TInputControl::ResetDescending()
{
    Reset();
    for (CEditCurve& c : curves)
        c = DescendingCurve();
}

void TInputControl::ResetPressure()
{
    Reset();
    enabled[kInputPressure] = true;
}

bool TInputControl::AnyEnabled() const
{
    for (bool e : enabled)
        if (e)
            return true;
    return false;
}

void TInputControl::BuildTables()
{
    for (int i = 0; i < kInputSourceCount; ++i) {
        if (enabled[i])
            curves[i].BuildTable65536(tables[i]);
        else
            std::vector<double>().swap(tables[i]);
    }
}

void TInputControl::ReleaseTables()
{
    // Swapping with an empty vector gives the memory back, 512 KiB per table, where clear() would
    // keep it.
    for (std::vector<double>& t : tables)
        std::vector<double>().swap(t);
}

namespace {

// One source's factor; inputs outside 0..1 (NaN included) leave the result alone.
inline double SourceFactor(const TInputControl& c, int source, double input)
{
    // Negated so that NaN, for which both comparisons are false, also returns here.
    if (!(input >= 0.0 && input <= 1.0))
        return 1.0;
    if (c.curves[source].IsIdentity())
        return input;
    // The index truncates: 0.5 reads entry 32767 and 1.0 the last one, 65535.
    return c.tables[source][size_t(input * 65535.0)] / 65535.0;
}

}  // namespace

double EvaluateControl(const TInputControl& control, double pressure, double speed)
{
    double result = 1.0;
    if (control.enabled[kInputPressure]) {
        // Without a pressure table the function ends here, so an enabled speed source is not
        // applied either.
        if (control.tables[kInputPressure].empty())
            return pressure;
        result *= SourceFactor(control, kInputPressure, pressure);
    }
    if (control.enabled[kInputSpeed] && !control.tables[kInputSpeed].empty())
        result *= SourceFactor(control, kInputSpeed, speed);
    return result;
}

std::string InputTypeName(int source)
{
    static const char* const kNames[kInputSourceCount] = {"pressure", "speed", "altitude", "azimuth"};
    return (source >= 0 && source < kInputSourceCount) ? kNames[source] : "";
}

int InputTypeFromName(const std::string& text)
{
    for (int i = 0; i < kInputSourceCount; ++i)
        if (text == InputTypeName(i))
            return i;
    return kInputPressure;
}
