#pragma once
// The application's current-tool record; every document keeps a pointer to it.

struct TToolState {
};
