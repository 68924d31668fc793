#pragma once
// The pointer sources of the canvas window on Qt: touch contacts of a QTouchEvent (each point's id is its
// pointer id, source 0), Qt tablet events as the Qt pen (pointer id -1, source 3), and the native pen path,
// where tablet samples go through the pressure edge detector below (source 1). Every event reaches the
// canvas through its input thread's front end.

#include <cstdint>

class QTabletEvent;
class QTouchEvent;

namespace koru {
class TamrelCanvasThread;
}

// The pressure edge detector of the native pen path: fed one pressure at a time, p > 0 out of contact
// gives kContactBegan and enters contact, p <= 0 (or not a number) in contact gives kContactEnded and
// leaves it, anything else kContactUnchanged. The states select press, move and release.
struct TPenContactState;
// The pen-input handler's name of the contact record.
using TPenContactTracker = TPenContactState;

struct TPenContactState {
    enum : int { kContactBegan = 0, kContactUnchanged = 1, kContactEnded = 2 };
    bool inContact = false;

    int Feed(double pressure)
    {
        if (pressure > 0.0 && !inContact) {
            inContact = true;
            return kContactBegan;
        }
        if (!(pressure > 0.0) && inContact) {
            inContact = false;
            return kContactEnded;
        }
        return kContactUnchanged;
    }
};

// Pointer id of the native pen path's samples.
constexpr int32_t kNativePenPointerId = 1;

// One native pen sample (viewport pixels) through the detector: press, move or release with source 1.
int PostNativePenSample(koru::TamrelCanvasThread& input, TPenContactState& contact, double x, double y,
                        double pressure);
// Every changed touch point of the event: pressed, moved or released. Stationary points are skipped.
int PostTouchEvent(koru::TamrelCanvasThread& input, const QTouchEvent& event);
// A tablet press, move or release as the Qt pen; with a detector, as the native pen path instead. Other
// event types are ignored.
int PostTabletEvent(koru::TamrelCanvasThread& input, const QTabletEvent& event, TPenContactState* nativePath);
