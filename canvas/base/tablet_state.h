#pragma once
// What the canvas knows of the tablet pen: set from the tablet's proximity events.

struct CTabletState {
    bool penSeen = false;      // a pen entered proximity once; never cleared
    bool inProximity = false;  // the pen is in range now
};
